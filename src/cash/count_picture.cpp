/*
 * Paints euro notes and coins for the till count and builds the count panel, which pairs each
 * denomination's entry box with a picture and a worth label. DenominationPicture draws from kNotes
 * for box indexes below 7 and from kCoins for indexes from 7 up to kDenominationCount. CountPanel
 * places the notes and the voucher box in the left grid and the coins in the right one. It
 * re-emits each box's text change, leave and focus signals with the box index, and it refreshes
 * the worth label, pieces times face value, on every text change.
 */
#include "count_picture.h"

#include "till_boxes.h"
#include "till_count.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace korban::cash {
namespace {

// scale multiplies the note's width fully but its height only through 0.8 + 0.2 × scale.
struct NoteLook {
    const char* value;
    QColor colour;
    double scale;   // the note's size among the others, as on real notes
};

// 500 € down to 5 €, in the colours of the euro notes.
const NoteLook kNotes[7] = {
    {"500", QColor(128, 92, 162), 1.00},  {"200", QColor(214, 168, 52), 0.97}, {"100", QColor(74, 150, 72), 0.94},
    {"50", QColor(232, 124, 40), 0.91},   {"20", QColor(66, 116, 186), 0.88},  {"10", QColor(196, 70, 66), 0.85},
    {"5", QColor(132, 138, 140), 0.82},
};

struct CoinLook {
    const char* value;
    const char* unit;
    double diameterMm;
    QColor ring, centre;
};

const QColor kSilver(198, 200, 204);
const QColor kGold(214, 178, 76);
const QColor kCopper(184, 112, 58);

// 2 € down to 1 cent: sizes in millimetres and metals as minted.
const CoinLook kCoins[8] = {
    {"2", "€", 25.75, kSilver, kGold},    {"1", "€", 23.25, kGold, kSilver},  {"50", "cent", 24.25, kGold, kGold},
    {"20", "cent", 22.25, kGold, kGold},  {"10", "cent", 19.75, kGold, kGold}, {"5", "cent", 21.25, kCopper, kCopper},
    {"2", "cent", 18.75, kCopper, kCopper}, {"1", "cent", 16.25, kCopper, kCopper},
};

void drawNote(QPainter& p, const QRectF& area, const NoteLook& note) {
    // In a 100×50 area the 500 € note (scale 1.00) fills 100×50. The 5 € note (0.82) is 82 wide
    // and 50 × 0.964 = 48.2 high, and each note is centred.
    const QSizeF size(area.width() * note.scale, area.height() * (0.8 + 0.2 * note.scale));
    const QRectF r(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height());
    p.setPen(QPen(note.colour.darker(150), 1.5));
    p.setBrush(note.colour);
    p.drawRoundedRect(r, 4, 4);
    // The lighter strip and the circle of stars of the real notes, drawn simply.
    p.setPen(Qt::NoPen);
    p.setBrush(note.colour.lighter(135));
    p.drawRect(QRectF(r.left() + r.width() * 0.3, r.top() + 2, r.width() * 0.08, r.height() - 4));
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.42), r.height() * 0.24, r.height() * 0.24);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(static_cast<int>(r.height() * 0.2));
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(r.adjusted(3, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("EURO"));
    f.setPixelSize(static_cast<int>(r.height() * 0.52));
    p.setFont(f);
    p.setPen(Qt::white);
    const QRectF value = r.adjusted(r.width() * 0.38, 0, -r.width() * 0.04, 0);
    p.drawText(value, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(note.value) + QStringLiteral("€"));
}

void drawCoin(QPainter& p, const QRectF& area, const CoinLook& coin) {
    // Diameters are relative to the 2 € coin, which fills the area's height; 1 cent comes out at
    // 16.25 / 25.75, about 0.63 of it.
    const double largest = 25.75;
    const double d = area.height() * coin.diameterMm / largest;
    const QPointF c = area.center();
    p.setPen(QPen(coin.ring.darker(160), 1.2));
    p.setBrush(coin.ring);
    p.drawEllipse(c, d / 2, d / 2);
    // Two-metal coins get a centre disc of the other metal; one-metal coins get a thin darker
    // inner ring instead.
    if (coin.centre != coin.ring) {
        p.setBrush(coin.centre);
        p.drawEllipse(c, d * 0.34, d * 0.34);
    } else {
        p.setPen(QPen(coin.ring.darker(130), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, d * 0.42, d * 0.42);
    }
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(static_cast<int>(d * 0.42));
    p.setFont(f);
    p.setPen(QColor(40, 30, 20));
    // The value is bottom-aligned in the coin's upper 72%, and the unit sits in a band just below
    // the centre.
    const QRectF face(c.x() - d / 2, c.y() - d / 2, d, d * 0.72);
    p.drawText(face, Qt::AlignHCenter | Qt::AlignBottom, QString::fromLatin1(coin.value));
    f.setBold(false);
    f.setPixelSize(static_cast<int>(d * 0.2));
    p.setFont(f);
    p.drawText(QRectF(c.x() - d / 2, c.y() + d * 0.2, d, d * 0.25), Qt::AlignCenter, QString::fromUtf8(coin.unit));
}

}  // namespace

DenominationPicture::DenominationPicture(int box, QWidget* parent) : QWidget(parent), box_(box) {
    // Both names come from the denomination table entry at `box`, so `box` must index
    // Denominations().
    setObjectName(QStringLiteral("imagen_%1").arg(QChar::fromLatin1(Denominations()[static_cast<std::size_t>(box)].box)));
    setAccessibleName(QString::fromUtf8(Denominations()[static_cast<std::size_t>(box)].name));
    setMinimumSize(sizeHint());
}

void DenominationPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    // An index of kDenominationCount or more paints only the cleared background.
    if (box_ < 7) drawNote(p, area, kNotes[box_]);
    else if (box_ < kDenominationCount) drawCoin(p, area, kCoins[box_ - 7]);
}

// A linear search over the boxes; -1 for a widget that is not one of them.
int CountPanel::indexOf(const QWidget* widget) const {
    for (int i = 0; i < kCountBoxes; ++i)
        if (boxes_[static_cast<std::size_t>(i)] == widget) return i;
    return -1;
}

bool CountPanel::onTheLeft(int index) { return Denominations()[static_cast<std::size_t>(index)].note; }

CountPanel::CountPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CuadreCaja"));
    // Notes (and the vouchers under them) on the left half, coins on the right half.
    auto* notes = new QGridLayout;
    auto* coins = new QGridLayout;
    for (QGridLayout* half : {notes, coins}) {
        half->setHorizontalSpacing(8);
        half->setVerticalSpacing(0);
        half->setColumnStretch(2, 1);
    }
    QFont worthFont = font();
    worthFont.setPointSize(10);
    // Notes use their index as the row and coins use index minus 7, so both halves start at row 0.
    // The voucher box goes on row 7 of the half its note flag picks, with its caption in column 0
    // and the box spanning columns 1 and 2, without a picture or a worth label.
    for (int i = 0; i < kCountBoxes; ++i) {
        const Denomination& d = Denominations()[static_cast<std::size_t>(i)];
        const bool vouchers = i == kVoucherBox;
        QGridLayout* half = d.note ? notes : coins;
        const int row = d.note ? i : i - 7;
        auto* box = new TillBox(vouchers, this);
        box->setObjectName(QString(QChar::fromLatin1(d.box)));
        box->setAccessibleName(QString::fromUtf8(d.name));
        box->setFixedWidth(vouchers ? 130 : 84);
        box->setMinimumHeight(46);
        boxes_[static_cast<std::size_t>(i)] = box;
        if (vouchers) {
            auto* caption = new QLabel(QStringLiteral("Tarjetas"), this);
            caption->setObjectName(QStringLiteral("lb_tarjetas"));
            caption->setAlignment(Qt::AlignCenter);
            QFont bold = font();
            bold.setBold(true);
            caption->setFont(bold);
            half->addWidget(caption, 7, 0);
            half->addWidget(box, 7, 1, 1, 2, Qt::AlignLeft);
        } else {
            half->addWidget(new DenominationPicture(i, this), row, 0);
            half->addWidget(box, row, 1);
            auto* worth = new QLabel(this);
            worth->setObjectName(QStringLiteral("valor_%1").arg(QChar::fromLatin1(d.box)));
            worth->setFont(worthFont);
            worth->setMinimumWidth(90);
            worth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            worth_[static_cast<std::size_t>(i)] = worth;
            half->addWidget(worth, row, 2);
        }
        // The worth label is updated before `changed` is emitted, so a listener already sees the
        // new worth.
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            showWorth(i);
            emit changed(i, text);
        });
        connect(box, &TillBox::left, this, [this, i] { emit left(i); });
        connect(box, &TillBox::focused, this, [this, i] { emit focused(i); });
    }
    auto* split = new QFrame(this);
    split->setFrameShape(QFrame::VLine);
    split->setStyleSheet(QStringLiteral("color: #a0acc0;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(12);
    layout->addLayout(notes, 1);
    layout->addWidget(split);
    layout->addLayout(coins, 1);
}

void CountPanel::showWorth(int box) {
    if (box >= kDenominationCount) return;
    QLabel* worth = worth_[static_cast<std::size_t>(box)];
    const std::optional<long long> pieces = ReadPieces(boxes_[static_cast<std::size_t>(box)]->text().toStdString());
    const Money face = Denominations()[static_cast<std::size_t>(box)].face;
    // Blank for an unreadable, zero or too large count. The largest count allowed is
    // kTillFieldMax's units divided by the face's units, so the product never exceeds the field
    // maximum.
    if (!pieces || *pieces == 0 || *pieces > kTillFieldMax.units() / face.units()) {
        worth->clear();
        return;
    }
    // For example, 3 pieces in the 20 € box show the 60 € worth formatted by FormatTrimmed
    // followed by " €".
    worth->setText(QString::fromStdString(FormatTrimmed(face.scaled(*pieces, 1)) + " €"));
}

}  // namespace korban::cash
