#include "touch_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace korban::ui {

namespace {

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override {
        if (!button()->isCheckable()) return QAccessible::Button;
        return qobject_cast<QRadioButton*>(button()) ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        s.pressed = button()->isDown();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && value.isEmpty()) value = QString(button()->text()).remove(QLatin1Char('&'));
        return value;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled()) names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isEnabled()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* touchButtonFactory(const QString& className, QObject* object) {
    static const QStringList handled = {QStringLiteral("korban::ui::TouchButton"),
                                        QStringLiteral("korban::ui::PictureButton"), QStringLiteral("QCheckBox"),
                                        QStringLiteral("QRadioButton")};
    if (!handled.contains(className)) return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button ? new ButtonAccessible(button) : nullptr;
}

}  // namespace

void installTouchAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(touchButtonFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace korban::ui
