// The shared widgets: keyboards type into their target and give the focus back, a pinned
// window comes back when something else moves it, Enter moves to the next field except where a
// box accepts on Enter, and the message boxes answer with the button touched.
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace korban::ui;

namespace {

int argc = 1;
char name[] = "ui_widgets_test";
char* argv[] = {name, nullptr};
// Never destroyed: a QApplication torn down among the static destructors crashes at exit.
QApplication& app() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

TouchButton* key(QWidget* keyboard, const QString& accessible) {
    for (TouchButton* b : keyboard->findChildren<TouchButton*>())
        if (b->accessibleName() == accessible) return b;
    return nullptr;
}

}  // namespace

TEST(Widgets, FullKeyboardTypesIntoItsTarget) {
    app();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QLineEdit(&form);
    box->setMaxLength(5);
    auto* keyboard = new TouchKeyboard(&form);
    layout->addWidget(box);
    layout->addWidget(keyboard);
    keyboard->setTarget(box);
    form.show();

    for (const char* k : {"q", "ñ", "1"}) QTest::mouseClick(key(keyboard, k), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("qñ1"));
    QTest::mouseClick(key(keyboard, "Mayús"), Qt::LeftButton);
    ASSERT_TRUE(key(keyboard, "Ñ")) << "caps shows the capitals";
    QTest::mouseClick(key(keyboard, "Ñ"), Qt::LeftButton);
    QTest::mouseClick(key(keyboard, "Espacio"), Qt::LeftButton);
    QTest::mouseClick(key(keyboard, "A"), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("qñ1Ñ ")) << "the box's length limit holds";
    QTest::mouseClick(key(keyboard, "Borrar carácter"), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("qñ1Ñ"));
    EXPECT_TRUE(box->hasFocus() || !form.isActiveWindow()) << "focus goes back to the box";
    QTest::mouseClick(key(keyboard, "Borrar todo"), Qt::LeftButton);
    EXPECT_TRUE(box->text().isEmpty());
    for (TouchButton* b : keyboard->findChildren<TouchButton*>()) {
        EXPECT_GE(b->minimumHeight(), kMinTouchSize);
        EXPECT_FALSE(b->accessibleName().isEmpty());
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

TEST(Widgets, NumericKeypad) {
    app();
    QLineEdit box;
    NumericKeypad pad(nullptr, true);
    pad.setTarget(&box);
    for (const char* k : {"1", "0", ",", "5", "Borrar carácter", "7"}) QTest::mouseClick(key(&pad, k), Qt::LeftButton);
    EXPECT_EQ(box.text(), QStringLiteral("10,7"));
    NumericKeypad integers(nullptr, false);
    EXPECT_EQ(key(&integers, ","), nullptr);
}

TEST(Widgets, PinnedWindowComesBack) {
    app();
    QWidget window;
    window.resize(200, 100);
    WindowPin pin(&window);
    pin.moveTo(QPoint(40, 30));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint pinned = window.pos();
    window.move(pinned + QPoint(150, 80));
    QTRY_COMPARE(window.pos(), pinned);
    pin.moveTo(QPoint(60, 50));
    QTest::qWait(20);
    EXPECT_EQ(window.pos(), QPoint(60, 50)) << "the program itself may move it";
}

TEST(Widgets, EnterMovesToTheNextFieldUnlessTheBoxAccepts) {
    app();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* password = new QLineEdit(&form);
    password->setProperty(kEnterAccepts, true);
    for (QLineEdit* e : {first, second, password}) layout->addWidget(e);
    EnterAsTab filter;
    app().installEventFilter(&filter);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    bool accepted = false;
    QObject::connect(password, &QLineEdit::returnPressed, [&] { accepted = true; });
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(password->hasFocus());
    app().removeEventFilter(&filter);
}

TEST(Widgets, MessageBoxAnswersWithTheButtonTouched) {
    app();
    QtMessageService service;
    auto touch = [](const QString& caption) {
        QTimer::singleShot(50, [caption] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "message_box" && w->isVisible())
                    for (QPushButton* b : w->findChildren<QPushButton*>())
                        if (b->text() == caption) QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    touch(QStringLiteral("No"));
    EXPECT_FALSE(service.askYesNo(QStringLiteral("Borrar"), QStringLiteral("¿Seguro?")));
    touch(QStringLiteral("Sí"));
    EXPECT_TRUE(service.askYesNo(QStringLiteral("Borrar"), QStringLiteral("¿Seguro?")));

    RecordingMessageService recording;
    recording.scriptAnswer(MessageAnswer::No);
    EXPECT_FALSE(recording.askYesNo("a", "b"));
    EXPECT_TRUE(recording.askYesNo("c", "d")) << "an empty script answers the first button";
    recording.information("e", "f");
    EXPECT_EQ(recording.titles(), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(recording.last().buttons, MessageButtons::Ok);
}
