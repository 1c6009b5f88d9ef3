// The shared input widgets the forms build on: boxes that take only what their field allows
// and say so, the letter toggle, the spin box, the keyboard panel picking the keypad for a
// numeric box, the touch folder chooser, and buttons whose accessible action is a touch.
#include "common/test_files.h"
#include "ui/folder_chooser.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"
#include "ui/touch_spin.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

using namespace korban::ui;
using korban::testing::TempFolder;

namespace {

// Exercises the shared input widgets without any table. Simulated keys, clicks on on-screen keys
// and accessibility actions go in. The tests then check the text each box keeps, how many times it
// emits its refusal signal, and the state of panels, toggles, spin boxes and choosers. On-screen
// keys are found by their caption, or by object name for the named ones. Every test calls app()
// first, because widgets cannot be built before the application exists.
int argc = 1;
char name[] = "ui_input_widgets_test";
char* argv[] = {name, nullptr};
QApplication& app() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Searches all descendants, not only direct children, and returns the first TouchButton whose
// caption matches, or null if none does.
TouchButton* key(QWidget* keys, const QString& caption) {
    for (TouchButton* b : keys->findChildren<TouchButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

TEST(InputWidgets, NumericBoxesTakeOnlyWhatTheirFieldHolds) {
    app();
    // Each case gives how many refusals it expects. In "08a001x" the letters a and x are refused,
    // leaving "08001" with two refusals. In a 2-digit box the "3" of "123" is refused. A third
    // decimal is refused, while "1.5" passes whole. A second minus is refused, and so is any minus
    // in a box without negatives.
    struct Case {
        int digits, decimals;
        bool negative;
        const char* typed;
        const char* kept;
        int refused;
    } cases[] = {
        {5, 0, false, "08a001x", "08001", 2},   {2, 0, false, "123", "12", 1},
        {4, 2, false, "12,345", "12,34", 1},    {4, 2, false, "1.5", "1.5", 0},
        {3, 0, true, "-12-3", "-123", 1},       {3, 0, false, "-7", "7", 1},
    };
    for (const Case& c : cases) {
        NumericBox box(c.digits, c.decimals, c.negative);
        QSignalSpy refused(&box, &RestrictedEdit::refused);
        QTest::keyClicks(&box, c.typed);
        EXPECT_EQ(box.text().toStdString(), c.kept) << c.typed;
        EXPECT_EQ(refused.count(), c.refused) << c.typed;
    }
    // "12,5" reads as the number 12.5, but it has decimals, so integer() gives no value.
    NumericBox money(6, 2);
    QTest::keyClicks(&money, "12,5");
    EXPECT_DOUBLE_EQ(*money.number(), 12.5);
    EXPECT_EQ(money.integer(), std::nullopt);
    EXPECT_EQ(money.hint(), QStringLiteral("Solo un número con 6 cifras y 2 decimales como máximo."));
    NumericBox one(1);
    EXPECT_EQ(one.hint(), QStringLiteral("Solo una cifra."));

    NumericKeypad pad(nullptr, true);
    NumericBox target(3);
    QSignalSpy refused(&target, &RestrictedEdit::refused);
    pad.setTarget(&target);
    // Keypad clicks go to the box the keypad targets; the box applies its own limits of three
    // digits and no decimals.
    for (const char* k : {"1", ",", "2", "3", "4"}) QTest::mouseClick(key(&pad, k), Qt::LeftButton);
    EXPECT_EQ(target.text(), QStringLiteral("123"));
    EXPECT_EQ(refused.count(), 2) << "the comma and the fourth digit are refused, with the hint";

    // Keys reach any box as key presses: its own validator or key filter decides.
    QLineEdit digitsOnly;
    digitsOnly.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &digitsOnly));
    TouchKeyboard keyboard;
    keyboard.setTarget(&digitsOnly);
    // The validator drops "q", then the erase key, found by its object name, removes the "2",
    // leaving "4".
    for (const char* k : {"4", "q", "2"}) QTest::mouseClick(key(&keyboard, k), Qt::LeftButton);
    QTest::mouseClick(keyboard.findChild<TouchButton*>(QStringLiteral("key_Borrar carácter")), Qt::LeftButton);
    EXPECT_EQ(digitsOnly.text(), QStringLiteral("4"));
}

TEST(InputWidgets, TextBoxesAndTheirEmptyValue) {
    app();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    // With upper-casing on, "ab" shows as "AB".
    auto* code = new TextBox(4, true, &form);
    auto* other = new TextBox(10, false, &form);
    layout->addWidget(code);
    layout->addWidget(other);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Focus changes below only take effect in the active window.
    QApplication::setActiveWindow(&form);
    QSignalSpy refused(code, &RestrictedEdit::refused);
    QTest::keyClicks(code, "ab");
    // "ñ" is sent as a raw event carrying only its text, with no key code of its own. Then "d"
    // fills the fourth place and "e" is the one refused.
    QKeyEvent enye(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ñ"));
    QApplication::sendEvent(code, &enye);
    QTest::keyClicks(code, "de");
    EXPECT_EQ(code->text(), QStringLiteral("ABÑD"));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(code->hint(), QStringLiteral("Como máximo 4 caracteres."));

    // Focusing in and then out of the empty box makes it take its empty value.
    code->clear();
    code->setEmptyValue(QStringLiteral("N"));
    code->setFocus();
    other->setFocus();
    EXPECT_EQ(code->text(), QStringLiteral("N")) << "left empty, it takes its empty value";
}

TEST(InputWidgets, LetterToggleGoesThroughItsLetters) {
    app();
    // The toggle starts empty, and each click moves to the next of "S" and "N", wrapping back to
    // the first.
    LetterToggle toggle(QStringLiteral("SN"));
    QSignalSpy changed(&toggle, &LetterToggle::valueChanged);
    EXPECT_EQ(toggle.value(), QString());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.value(), QStringLiteral("S"));
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.value(), QStringLiteral("N"));
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.value(), QStringLiteral("S"));
    // After a value that is not among its letters, the next click restarts at "S".
    toggle.setValue(QStringLiteral("X"));
    EXPECT_EQ(toggle.value(), QStringLiteral("X")) << "a foreign value is shown as it is";
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.value(), QStringLiteral("S"));
    QTest::keyClick(&toggle, Qt::Key_N);
    EXPECT_EQ(toggle.value(), QStringLiteral("N"));
    // Only letters of the toggle are taken by key, so Q is ignored. The six changes are S, N, S,
    // X, S, N.
    QTest::keyClick(&toggle, Qt::Key_Q);
    EXPECT_EQ(toggle.value(), QStringLiteral("N"));
    EXPECT_EQ(changed.count(), 6);
    EXPECT_GE(toggle.minimumHeight(), kMinTouchSize);
}

TEST(InputWidgets, SpinBoxKeepsWithinItsLimits) {
    app();
    // At 0 the down button is disabled, since the value cannot go lower.
    TouchSpinBox spin(0, 9);
    QSignalSpy changed(&spin, &TouchSpinBox::valueChanged);
    EXPECT_FALSE(spin.downButton()->isEnabled());
    QTest::mouseClick(spin.upButton(), Qt::LeftButton);
    EXPECT_EQ(spin.value(), 1);
    // 42 is clamped to the upper limit 9, which disables the up button.
    spin.setValue(42);
    EXPECT_EQ(spin.value(), 9);
    EXPECT_FALSE(spin.upButton()->isEnabled());
    spin.box()->setText(QStringLiteral("3"));
    // Typed text is taken on editingFinished. The three changes are 1, 9 and 3.
    emit spin.box()->editingFinished();
    EXPECT_EQ(spin.value(), 3);
    EXPECT_EQ(changed.count(), 3);
}

TEST(InputWidgets, KeyboardPanelFollowsTheFocusedBox) {
    app();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* text = new TextBox(20, false, &form);
    auto* amount = new NumericBox(5, 2, true, &form);
    auto* panel = new KeyboardPanel(&form);
    layout->addWidget(text);
    layout->addWidget(amount);
    layout->addWidget(panel);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    QSignalSpy shown(panel, &KeyboardPanel::shownChanged);
    text->setFocus();
    // Toggling shows the panel, and with a text box focused it shows the full keyboard, not the
    // keypad.
    panel->toggle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(panel->numericShown());
    QTest::mouseClick(key(panel->keyboard(), QStringLiteral("a")), Qt::LeftButton);
    EXPECT_EQ(text->text(), QStringLiteral("a"));

    // Focusing the numeric box switches the panel to the keypad.
    amount->setFocus();
    EXPECT_TRUE(panel->numericShown());
    // The box allows negatives and 2 decimals, so "-1,5" is kept whole and the comma key stays
    // enabled.
    for (const char* k : {"-", "1", ",", "5"}) QTest::mouseClick(key(panel->keypad(), QString::fromLatin1(k)), Qt::LeftButton);
    EXPECT_EQ(amount->text(), QStringLiteral("-1,5"));
    EXPECT_TRUE(key(panel->keypad(), QStringLiteral(","))->isEnabled());
    QTest::mouseClick(panel->findChild<TouchButton*>("btn_ocultar_teclado"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(shown.count(), 2);
    // The height is pinned to kMinTouchSize, so changing that constant changes the panel five
    // times over.
    EXPECT_EQ(panel->height(), 5 * kMinTouchSize + 4 * 4 + 12);
}

TEST(InputWidgets, FolderChooserWalksFoldersByTouch) {
    app();
    TempFolder root;
    for (const char* f : {"servidor/korban/Datos", "servidor/Copias", "servidor/.oculta", "servidor/aplicaciones"})
        std::filesystem::create_directories(root.file(f));
    FolderChooser chooser(QStringLiteral("Localización de la Carpeta Remota"), QString::fromStdString(root.file("servidor")));
    chooser.show();
    // Sorting ignores case, placing "Copias" between "aplicaciones" and "korban", and the dot
    // folder is left out.
    EXPECT_EQ(chooser.subfolders(), (QStringList{"aplicaciones", "Copias", "korban"})) << "sorted, hidden ones left out";
    QListWidget* list = chooser.list();
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // The check waits up to 2000 ms rather than assuming the click opens the folder at once.
    QTRY_VERIFY_WITH_TIMEOUT(chooser.folder().toStdString() == root.file("servidor/korban"), 2000);
    EXPECT_EQ(chooser.subfolders(), QStringList{"Datos"});
    // A name that climbs out of the current folder is refused.
    EXPECT_FALSE(chooser.openSubfolder(QStringLiteral("../..")));
    // Two steps up from korban go past the start folder to the temporary root, which is allowed.
    chooser.goUp();
    chooser.goUp();
    EXPECT_EQ(chooser.folder().toStdString(), root.path().string());
    chooser.goToStart();
    EXPECT_EQ(chooser.folder().toStdString(), root.file("servidor"));

    FolderChooser missing(QStringLiteral("Carpeta"), QString::fromStdString(root.file("servidor/no/existe")));
    // A missing start path falls back to its nearest existing ancestor.
    EXPECT_EQ(missing.folder().toStdString(), root.file("servidor")) << "starts at the nearest folder that exists";
}

// What assistive technology does with a button is what a touch does: the click handlers run.
TEST(InputWidgets, AccessibleActionsClickAsATouch) {
    app();
    TouchButton plain(QStringLiteral("Aceptar"));
    TouchButton sticky(QStringLiteral("Mayús"));
    sticky.setCheckable(true);
    PictureButton picture(QPixmap(), QStringLiteral("Artículos"));
    picture.setCheckable(true);
    QCheckBox check(QStringLiteral("Nombre Empresa"));
    // Plain buttons are expected to show as Button with "Press". Checkable ones, and the check
    // box, show as CheckBox with "Toggle".
    struct Case {
        QAbstractButton* button;
        QAccessible::Role role;
        const char* action;
    } cases[] = {{&plain, QAccessible::Button, "Press"},
                 {&sticky, QAccessible::CheckBox, "Toggle"},
                 {&picture, QAccessible::CheckBox, "Toggle"},
                 {&check, QAccessible::CheckBox, "Toggle"}};
    for (const Case& c : cases) {
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_TRUE(a && a->actionInterface()) << c.button->text().toStdString();
        EXPECT_EQ(a->role(), c.role) << c.button->text().toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), c.button->text());
        ASSERT_EQ(a->actionInterface()->actionNames().value(0).toStdString(), c.action);
        // Running the first offered action must click once and, on checkable buttons, leave them
        // checked.
        a->actionInterface()->doAction(a->actionInterface()->actionNames().first());
        EXPECT_EQ(clicked.count(), 1) << c.button->text().toStdString();
        if (c.button->isCheckable()) {
            EXPECT_TRUE(c.button->isChecked());
            EXPECT_TRUE(a->state().checked);
        }
        // Once disabled, "Press" is no longer offered, and forcing it must not click.
        c.button->setEnabled(false);
        EXPECT_TRUE(a->actionInterface()->actionNames().filter(QStringLiteral("Press")).isEmpty());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicked.count(), 1) << "a disabled button does nothing";
    }
}

}  // namespace
