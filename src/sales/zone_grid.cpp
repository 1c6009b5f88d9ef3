/*
 * Draws a zone's tables as a grid of buttons, each painted as a table seen from above with its
 * number and a note, coloured by the table's state letter. ZoneGrid keeps the buttons in a list
 * and reuses them whenever setTables gives a new list. It places them row by row in the columns of
 * the zone's layout and scales their fonts by its scale factor. A click reports, through touched,
 * the zone and the number the button shows at that moment.
 */
#include "zone_grid.h"

#include "terminal_model.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace korban::sales {

namespace {

// The state's colour: open red, being opened or served green, free the normal text colour.
QColor numberColor(const std::string& letter) {
    if (letter == "S") return QColor(200, 0, 0);
    if (letter == "A" || letter == "I") return QColor(0, 140, 0);
    return QColor(20, 20, 20);
}

// The table picture's tint follows the same colours, so the state reads from across the bar.
QColor tableColor(const std::string& letter) {
    if (letter == "S") return QColor(232, 150, 140);
    if (letter == "A" || letter == "I") return QColor(150, 210, 150);
    return QColor(205, 178, 138);
}

}  // namespace

TableButtonWidget::TableButtonWidget(QWidget* parent) : QAbstractButton(parent) {
    // Buttons never take focus, so touching one leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(48, 48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString TableButtonWidget::stateName(const std::string& letter) {
    if (letter == "S") return QStringLiteral("abierta");
    if (letter == "A" || letter == "I") return QStringLiteral("en uso");
    return QStringLiteral("libre");
}

void TableButtonWidget::setTable(int number, const QString& note, const std::string& letter, bool reserved) {
    number_ = number;
    note_ = note;
    letter_ = letter;
    reserved_ = reserved;
    setText(QString::number(number));
    setObjectName(QStringLiteral("mesa_%1").arg(number));
    // The accessible name gives the number, state and reservation, e.g. "Mesa 5, abierta,
    // reservada" for a reserved table with letter "S".
    QString name = QStringLiteral("Mesa %1, %2").arg(number).arg(stateName(letter));
    if (reserved) name += QStringLiteral(", reservada");
    setAccessibleName(name);
    update();
}

void TableButtonWidget::setFonts(int numberPixels, int notePixels) {
    numberPixels_ = numberPixels;
    notePixels_ = notePixels;
    update();
}

void TableButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(isDown() ? QColor(250, 226, 150) : QColor(224, 224, 224));
    p.drawRoundedRect(r, 6, 6);

    // The table seen from above, with its four chairs, in the top part of the button.
    const qreal noteHeight = notePixels_ + 4;
    // Worked geometry for a 100 x 100 button with 12-pixel notes: r is 96 x 96 and the note band
    // is 16 high. That makes area 84 x 74, so side is 74, the table top 62.16 x 47.36 and each
    // chair 11.84 square.
    const QRectF area = r.adjusted(6, 6, -6, -noteHeight);
    const qreal side = std::min(area.width(), area.height());
    const QRectF top(area.center().x() - side * 0.42, area.center().y() - side * 0.32, side * 0.84, side * 0.64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    const qreal chair = side * 0.16;
    // Chairs sit at 30 % and 70 % of the top's width, centred 0.6 of a chair above and below its
    // edges.
    for (const QPointF& c : {QPointF(top.left() + top.width() * 0.3, top.top() - chair * 0.6),
                             QPointF(top.left() + top.width() * 0.7, top.top() - chair * 0.6),
                             QPointF(top.left() + top.width() * 0.3, top.bottom() + chair * 0.6),
                             QPointF(top.left() + top.width() * 0.7, top.bottom() + chair * 0.6)})
        p.drawRoundedRect(QRectF(c.x() - chair / 2, c.y() - chair / 2, chair, chair), 3, 3);
    p.setBrush(tableColor(letter_));
    p.setPen(QPen(tableColor(letter_).darker(140), 1.5));
    p.drawRoundedRect(top, 6, 6);

    QFont numberFont(QStringLiteral("Arial Black"));
    numberFont.setBold(true);
    // The number's pixel size is the requested one, capped at the drawing area's height and never
    // below 8.
    numberFont.setPixelSize(std::max(8, std::min<int>(numberPixels_, static_cast<int>(area.height()))));
    p.setFont(numberFont);
    p.setPen(numberColor(letter_));
    p.drawText(area, Qt::AlignCenter, QString::number(number_));

    QFont noteFont = font();
    noteFont.setPixelSize(notePixels_);
    p.setFont(noteFont);
    p.setPen(reserved_ ? QColor(200, 0, 0) : QColor(30, 30, 30));
    // The note takes the band under the table, red when reserved, and is cut with an ellipsis to
    // fit the width.
    p.drawText(QRectF(r.left() + 2, r.bottom() - noteHeight, r.width() - 4, noteHeight), Qt::AlignCenter,
               QFontMetrics(noteFont).elidedText(note_, Qt::ElideRight, static_cast<int>(r.width() - 4)));
}

ZoneGrid::ZoneGrid(int zone, double scale, QWidget* parent) : QWidget(parent), zone_(zone), scale_(scale) {
    setObjectName(QStringLiteral("DBCtrlGrid_z%1").arg(zone));
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
}

// Linear search that gives the first button with that number, or null when none shows it.
TableButtonWidget* ZoneGrid::button(int number) const {
    for (TableButtonWidget* b : buttons_)
        if (b->number() == number) return b;
    return nullptr;
}

// The table list decides which numbers appear; the layout, where. A list longer than the
// layout's cells gets more rows, so no table is ever out of reach.
void ZoneGrid::setTables(int count, const std::vector<TableButton>& tables) {
    const ZoneLayout layout = zoneLayout(count);
    auto* grid = static_cast<QGridLayout*>(this->layout());
    // Surplus buttons are deleted and missing ones created, so existing buttons are reused and
    // keep their connection.
    while (buttons_.size() > tables.size()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (buttons_.size() < tables.size()) {
        auto* b = new TableButtonWidget(this);
        // The lambda reads the number at click time, so a reused button reports the table it now
        // shows.
        connect(b, &QAbstractButton::clicked, this, [this, b] { emit touched(zone_, b->number()); });
        buttons_.push_back(b);
    }
    // Rows grow past the layout when needed: 14 tables in 4 columns need (14 + 3) / 4 = 4 rows,
    // even if the layout has 3.
    const int rows = std::max(layout.rows, (static_cast<int>(tables.size()) + layout.columns - 1) / layout.columns);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        TableButtonWidget* b = buttons_[i];
        const TableButton& t = tables[i];
        b->setTable(t.number, QString::fromStdString(t.note), t.letter, t.reserved);
        // Fonts are the layout's sizes times scale, rounded, e.g. 30 pixels at scale 1.5 become
        // 45.
        b->setFonts(static_cast<int>(std::lround(layout.numberPixels * scale_)),
                    static_cast<int>(std::lround(layout.notePixels * scale_)));
        // Item i goes to row i / columns and column i % columns.
        grid->addWidget(b, static_cast<int>(i) / layout.columns, static_cast<int>(i) % layout.columns);
    }
    for (int c = 0; c < layout.columns; ++c) grid->setColumnStretch(c, 1);
    for (int r = 0; r < rows; ++r) grid->setRowStretch(r, 1);
}

}  // namespace korban::sales
