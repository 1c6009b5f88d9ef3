// The login at start-up and the working date and shift form, through their sessions on a
// started shell: who ends up restricted and which operator, what is written, what the menu
// shows afterwards, and the year change.
#include "app/date_shift.h"
#include "app/ini_file.h"
#include "app/login.h"
#include "shell_fixture.h"

using namespace korban;
using namespace korban::app;
using korban::store::Date;
using korban::testing::writeAll;

namespace fs = std::filesystem;

namespace {

class FailingStore : public ControlRecordStore {
public:
    void open() override { throw std::runtime_error("cannot open"); }
    void close() override {}
    std::optional<ControlRecord> find(int) override { return std::nullopt; }
    std::optional<ControlRecord> last() override { return std::nullopt; }
    void append(const ControlRecord&) override {}
};

}  // namespace

class LoginTest : public korban::testing::ShellTest {
protected:
    std::unique_ptr<ShellModel> shellWithPasswords() {
        fs::create_directories(data("2026"));
        ControlRecord r = FirstYearControlRecord(2026);
        r["ACCESO"] = "Jefe";
        r["ACCESO03"] = "333";
        r["ACCESO05"] = "555";
        r["ACCESO07"] = "555";
        addControlRecord(r);
        auto shell = makeShell();
        forms.actions[FormId::Login] = [&] {
            DbfControlRecordStore store(shell->state().data_folder);
            LoginSession login(*shell, store, messages);
            login.activate();
            login.check(typed);
        };
        shell->start();
        return shell;
    }
    std::string typed;
};

TEST_F(LoginTest, TypedPasswordDecidesUserAndOperator) {
    struct Case {
        const char* typed;
        bool restricted;
        int operatorNumber;
    } cases[] = {
        {"Jefe", false, 1},     {" Jefe ", false, 1},   // trimmed
        {"jefe", true, 1},                              // compared exactly
        {"333", true, 3},       {"555", true, 7},       // a shared password: the higher operator
        {"", true, 1},          {"999", true, 1},
    };
    for (const Case& c : cases) {
        typed = c.typed;
        auto shell = shellWithPasswords();
        EXPECT_EQ(shell->state().restricted_user, c.restricted) << c.typed;
        EXPECT_EQ(shell->state().operator_number, c.operatorNumber) << c.typed;
        EXPECT_EQ(shell->status().statusp_0, "Operador Actual : " + std::to_string(c.operatorNumber) + "-S");
        std::filesystem::remove_all(data());
        messages.clear();
    }
}

TEST_F(LoginTest, RestrictedUserSeesTheReducedTillAndIsRefusedTheGuarded) {
    typed = "333";
    auto shell = shellWithPasswords();
    shell->chooseGroup(7);
    EXPECT_EQ(shell->menu().captions[0], "Inicio/Cierre Caja");
    shell->chooseGroup(1);
    messages.clear();
    EXPECT_EQ(shell->touchSubButton(2), TouchResult::NotAllowed);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LoginTest, ControlTableThatCannotBeOpened) {
    auto shell = startShell();
    FailingStore store;
    {
        LoginSession login(*shell, store, messages);
        login.activate();
        login.check("333");
    }
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Control");
    EXPECT_TRUE(shell->state().restricted_user);
    EXPECT_EQ(shell->state().operator_number, 1);
}

class DateShiftTest : public korban::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell = startShell();
        messages.clear();
    }
    // Opens the date form from the menu and lets body act on it.
    void useDateForm(const std::function<void(DateShiftSession&)>& body) {
        forms.actions[FormId::DateShift] = [&] {
            DateShiftSession session(*shell, messages);
            body(session);
        };
        shell->openDateShift();
    }
    std::unique_ptr<ShellModel> shell;
};

TEST_F(DateShiftTest, ShiftButtonHoldsEvenWithoutAccepting) {
    std::string labelBefore, labelAfter;
    useDateForm([&](DateShiftSession& form) {
        labelBefore = form.shiftLabel();
        form.chooseShift("N");
        labelAfter = form.shiftLabel();
    });
    EXPECT_EQ(labelBefore, "Turno Ünico");
    EXPECT_EQ(labelAfter, "Noche");
    EXPECT_EQ(shell->state().shift_code, "N");
    EXPECT_EQ(shell->status().lb_turno, "Turno de Noche");
    EXPECT_EQ(shell->status().statusp_1, "domingo, 1 de marzo de 2026           /      Turno de Noche");
    EXPECT_EQ(IniFile(ini()).read("Operativa", "Turno", "-"), "-") << "written only on accepting";
}

TEST_F(DateShiftTest, SameYearKeepsTheControlRecord) {
    useDateForm([&](DateShiftSession& form) {
        EXPECT_EQ(form.shownDate(), Date::fromYmd(2026, 3, 1));
        form.chooseShift("T");
        EXPECT_TRUE(form.accept(Date::fromYmd(2026, 2, 28)));
    });
    EXPECT_EQ(IniFile(ini()).read("Operativa", "Fecha", ""), "28/02/2026");
    EXPECT_EQ(IniFile(ini()).read("Operativa", "Turno", ""), "T");
    EXPECT_EQ(shell->state().work_date, Date::fromYmd(2026, 2, 28));
    EXPECT_EQ(shell->state().work_month, 2);
    EXPECT_EQ(shell->status().statusp_1, "sábado, 28 de febrero de 2026           /      Turno de Tarde");
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(forms.opened, std::vector<FormId>{FormId::DateShift});
    EXPECT_TRUE(messages.shown().empty());

    // The next start-up comes back with today's date and the last accepted shift.
    clock.set(Date::fromYmd(2026, 3, 2));
    auto next = startShell();
    EXPECT_EQ(next->state().work_date, Date::fromYmd(2026, 3, 2));
    EXPECT_EQ(next->state().shift_code, "T");
}

TEST_F(DateShiftTest, YearWithoutRecordIsCreatedFromTheLatest) {
    useDateForm([&](DateShiftSession& form) { EXPECT_TRUE(form.accept(Date::fromYmd(2027, 1, 5))); });
    EXPECT_TRUE(fs::is_directory(data("2027")));
    EXPECT_TRUE(controlRecord(2027));
    EXPECT_EQ(probe.calls, 1) << "the guarded entry to the parameters editor";
    EXPECT_EQ(forms.opened, (std::vector<FormId>{FormId::DateShift, FormId::Parametros}));
    EXPECT_EQ(shell->state().work_year, 2027);
    EXPECT_EQ(shell->state().zone_tables[0], "0");
}

TEST_F(DateShiftTest, FolderThatCannotBeMadeKeepsTheFormOpen) {
    writeAll(data("2030"), "a file in the way");
    bool accepted = true;
    useDateForm([&](DateShiftSession& form) { accepted = form.accept(Date::fromYmd(2030, 6, 1)); });
    EXPECT_FALSE(accepted);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().front().title, "Error de Entrada/Salida");
}
