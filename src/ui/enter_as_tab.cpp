#include "enter_as_tab.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace korban::ui {

namespace {

bool takesEnterAsTab(QWidget* widget) {
    if (!widget || widget->property(kEnterAccepts).toBool()) return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) return true;
    return qobject_cast<QAbstractItemView*>(widget) != nullptr;
}

}  // namespace

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    QWidget* focused = QApplication::focusWidget();
    if (watched != focused || !takesEnterAsTab(focused)) return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(focused, &tab);
    return true;
}

}  // namespace korban::ui
