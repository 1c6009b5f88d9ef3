/*
 * Implements the amount keypad. AmountEntry keeps the typed text and turns it into Money.
 * Tfrm_anadido shows that text in a read-only box fed by its own buttons and by the keyboard.
 * Every key, on screen or physical, goes through typed(), which lets AmountEntry::type apply the
 * rules and then copies the text back to the box. ask() clears both, runs the dialog modally and
 * reads the amount once it closes, whichever way it closed.
 */
#include "tfrm_anadido.h"

#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::sales {

// Keys run through these rules in order: '.' becomes ',' first, so both decimal keys behave alike,
// and backspace removes only the last character. For example, typing 0, 0, 5 gives "0", then "0"
// again (a key on a lone "0" replaces it), then "5".
void AmountEntry::type(QChar c) {
    if (c == QLatin1Char('.')) c = QLatin1Char(',');
    if (c == QLatin1Char('\b')) {
        text_.chop(1);
        return;
    }
    const bool afterComma = text_.contains(QLatin1Char(','));
    // Minus discards whatever was typed, so "12" then '-' gives "-", and later digits build a
    // negative number.
    if (c == QLatin1Char('-')) {
        text_ = QStringLiteral("-");
        return;
    }
    if (c == QLatin1Char(',')) {
        if (afterComma) return;
        if (text_ == QStringLiteral("0")) text_.clear();
        text_ += c;
        return;
    }
    if (!c.isDigit()) return;
    if (text_ == QStringLiteral("0")) text_.clear();
    text_ += c;
}

// Empty text and a lone "-" both give a default Money. Otherwise the comma goes back to a point
// for parsing, so "-3,5" parses as -3.5 and is rounded to four decimals.
data::Money AmountEntry::amount() const {
    QString t = text_.trimmed();
    if (t.isEmpty() || t == QStringLiteral("-")) return data::Money();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return data::Money::parse(t.toStdString()).rounded(4);
}

Tfrm_anadido::Tfrm_anadido(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("Tfrm_anadido");
    const QString title = caption.isEmpty() ? QStringLiteral("Artículos de Venta Libre") : caption;
    setWindowTitle(title);
    setAccessibleName(title);
    ui::frameWindow(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("Edit1");
    edit_->setAccessibleName(QStringLiteral("Importe"));
    edit_->setAlignment(Qt::AlignRight);
    edit_->setProperty(ui::kEnterAccepts, true);
    QFont big = edit_->font();
    big.setPointSize(24);
    big.setBold(true);
    edit_->setFont(big);
    edit_->setMinimumHeight(60);
    // Read-only, so the keyboard reaches keyPressEvent and every character passes the AmountEntry
    // rules instead of going straight into the box.
    edit_->setReadOnly(true);

    auto* keys = new QGridLayout;
    const char* const layout[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {",", "0", "-"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString k = QString::fromLatin1(layout[r][c]);
            auto* b = new ui::TouchButton(k, this);
            b->setObjectName(QStringLiteral("btn_") + (k == QStringLiteral(",") ? QStringLiteral("coma")
                                                       : k == QStringLiteral("-") ? QStringLiteral("menos")
                                                                                  : k));
            b->setMinimumSize(72, 60);
            connect(b, &QPushButton::clicked, this, [this, k] { typed(k.at(0)); });
            keys->addWidget(b, r, c);
        }
    auto* del = new ui::TouchButton(QStringLiteral("del"), this);
    del->setObjectName("btn_del");
    del->setAccessibleName(QStringLiteral("Borrar"));
    // Unlike backspace, this key empties the whole entry at once.
    connect(del, &QPushButton::clicked, this, [this] {
        entry_.clear();
        edit_->setText(entry_.text());
    });
    auto* exit = new ui::TouchButton(QStringLiteral("Salir"), this);
    exit->setObjectName("btn_salir");
    exit->setMinimumHeight(60);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    keys->addWidget(del, 4, 0);
    keys->addWidget(exit, 4, 1, 1, 2);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 10, 12, 12);
    content->addWidget(edit_);
    content->addLayout(keys);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(2, 2, 2, 2);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(ui::makeTitleBand(title.trimmed(), this));
    layoutBox->addLayout(content, 1);
    resize(340, 470);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

void Tfrm_anadido::typed(QChar c) {
    entry_.type(c);
    edit_->setText(entry_.text());
}

data::Money Tfrm_anadido::ask() {
    entry_.clear();
    edit_->clear();
    edit_->setFocus();
    exec();
    return entry_.amount();
}

// Escape and both Enter keys accept, so ask() returns whatever was typed. Any other key producing
// exactly one character is typed, and the rules drop what they do not allow.
void Tfrm_anadido::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        typed(QLatin1Char('\b'));
        return;
    }
    const QString t = event->text();
    if (t.size() == 1) typed(t.at(0));
}

}  // namespace korban::sales
