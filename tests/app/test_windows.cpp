// The wiring of the shell's windows, off screen: the menu shows what its model says and sends
// touches to it, every control can be found by name, the login's keys reach the password box,
// the date form refuses a bad date and keeps a touched shift.
#include "app/clock.h"
#include "app/control_record.h"
#include "app/tf_clave.h"
#include "app/tf_menu.h"
#include "app/tfident.h"
#include "common/test_files.h"

#include <gtest/gtest.h>
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace korban;
using namespace korban::app;
using korban::store::Date;
using korban::testing::TempFolder;

namespace {

int argc = 1;
char name[] = "app_windows_test";
char* argv[] = {name, nullptr};

class WindowsTest : public ::testing::Test {
protected:
    // Never destroyed: a QApplication torn down among the static destructors crashes at exit.
    static void SetUpTestSuite() {
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        store::setErrorMode(store::ErrorMode::Catch);
        store::setTodaySource([this] { return clock.today(); });
    }
    void TearDown() override { store::setTodaySource(nullptr); }

    std::unique_ptr<TfMenu> startMenu() {
        auto menu = std::make_unique<TfMenu>(ShellSetup{folder.folder(), {}, "test", "0.1.0.0"}, clock, messages, nullptr, 0);
        menu->startUp();
        menu->show();
        return menu;
    }
    ui::TouchButton* button(QWidget* parent, const char* objectName) {
        return parent->findChild<ui::TouchButton*>(objectName);
    }

    TempFolder folder;
    FixedClock clock{Date::fromYmd(2026, 3, 1)};
    ui::RecordingMessageService messages;
};

}  // namespace

TEST_F(WindowsTest, MenuShowsTheModelAndForwardsTouches) {
    auto menu = startMenu();
    EXPECT_EQ(menu->findChild<QLabel*>("lb_turno")->text(), QStringLiteral("Turno Único"));
    EXPECT_EQ(menu->findChild<QLabel*>("statusp_0")->text(), QStringLiteral("Operador Actual : 1-S"));
    EXPECT_TRUE(menu->findChild<QWidget*>("CP_NO")->isVisibleTo(menu.get()));
    EXPECT_FALSE(menu->findChild<QWidget*>("CP_SI")->isVisibleTo(menu.get()));

    QTest::mouseClick(menu->groupButton(9), Qt::LeftButton);
    EXPECT_EQ(menu->subButton(6)->text(), QStringLiteral("Borrar Diarias"));
    EXPECT_TRUE(menu->subButton(6)->isVisibleTo(menu.get()));
    EXPECT_FALSE(menu->subButton(7)->isVisibleTo(menu.get()));
    EXPECT_TRUE(menu->groupButton(9)->isChecked());

    messages.clear();
    QTest::mouseClick(menu->subButton(2), Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, QStringLiteral("Seguridad"));

    QTest::mouseClick(menu->groupButton(10), Qt::LeftButton);
    EXPECT_TRUE(menu->informationPanel()->isVisibleTo(menu.get()));
    EXPECT_EQ(menu->findChild<QLabel*>("lb_version")->text(), QStringLiteral("Versión : 0.1.0.0"));
    QTest::mouseClick(menu->informationPanel(), Qt::LeftButton);
    EXPECT_FALSE(menu->informationPanel()->isVisibleTo(menu.get()));

    menu->model().editState().restricted_user = true;
    QTest::mouseClick(menu->groupButton(1), Qt::LeftButton);
    QTest::mouseClick(menu->subButton(2), Qt::LeftButton);
    EXPECT_TRUE(menu->notAllowedPanel()->isVisibleTo(menu.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->notAllowedPanel()->isVisibleTo(menu.get()), 3000);
}

TEST_F(WindowsTest, EveryControlHasANameForScreenReaders) {
    auto menu = startMenu();
    for (QAbstractButton* b : menu->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(b->objectName().isEmpty()) << b->text().toStdString();
        if (!b->isVisibleTo(menu.get())) continue;
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
        EXPECT_GE(b->height(), ui::kMinTouchSize) << b->objectName().toStdString();
        EXPECT_GE(b->width(), ui::kMinTouchSize) << b->objectName().toStdString();
    }
    EXPECT_EQ(menu->groupButton(11)->accessibleName(), QStringLiteral("Cajón"));
}

TEST_F(WindowsTest, LoginKeysTypeAndClosingApplies) {
    auto menu = startMenu();
    DbfControlRecordStore store(menu->model().state().data_folder);
    TF_Clave login(menu->model(), store, messages);
    login.show();
    EXPECT_EQ(login.passwordBox()->maxLength(), 12);
    EXPECT_EQ(login.passwordBox()->echoMode(), QLineEdit::Password);
    for (const char* k : {"1", "2"})
        for (ui::TouchButton* b : login.keyboard()->findChildren<ui::TouchButton*>())
            if (b->text() == k) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(login.passwordBox()->text(), QStringLiteral("12"));
    QTest::keyClick(login.passwordBox(), Qt::Key_Escape);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(menu->model().state().restricted_user) << "a wrong password closes into a restricted user";
}

TEST_F(WindowsTest, DateFormRefusesABadDateAndKeepsTheTouchedShift) {
    auto menu = startMenu();
    messages.clear();
    TFident form(menu->model(), messages, menu.get());
    form.show();
    EXPECT_EQ(form.dateBox()->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(form.shiftLabel()->text(), QStringLiteral("Turno Ünico"));
    QTest::mouseClick(form.shiftButton("N"), Qt::LeftButton);
    EXPECT_EQ(form.shiftLabel()->text(), QStringLiteral("Noche"));
    EXPECT_EQ(menu->model().state().shift_code, "N");

    form.dateBox()->setText(QStringLiteral("31/02/2026"));
    EXPECT_FALSE(form.acceptDate());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().title, QStringLiteral("Fecha Trabajo"));
    EXPECT_TRUE(form.isVisible());

    form.showCalendar();
    EXPECT_EQ(form.calendar()->selectedDate(), QDate(2026, 3, 1));
    form.dateBox()->setText(QStringLiteral("02/03/2026"));
    EXPECT_TRUE(form.acceptDate());
    EXPECT_EQ(menu->model().state().work_date, Date::fromYmd(2026, 3, 2));
}
