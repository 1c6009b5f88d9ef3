#include "till_boxes.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace korban::cash {

TillBox::TillBox(bool amount, QWidget* parent) : QLineEdit(parent), amount_(amount) {
    // What a box may hold at any moment: a half-typed amount ("-", "12,") is let through and
    // checked when the box is left.
    const QString pattern = amount ? QStringLiteral("-?[0-9]{0,9}(,[0-9]{0,2})?") : QStringLiteral("[0-9]{0,6}");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumHeight(44);
}

void TillBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (amount_ && text == QStringLiteral(".")) {
        insert(QStringLiteral(","));
        return;
    }
    if (text.size() == 1 && text.at(0).isPrint()) {
        const QChar c = text.at(0);
        const bool allowed = c.isDigit() || (amount_ && (c == ',' || c == '-'));
        if (!allowed) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TillBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focused();
}

void TillBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A message box or a popup taking the focus for a moment is not leaving the box: the
    // check that showed the message would otherwise run again.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit left();
}

}  // namespace korban::cash
