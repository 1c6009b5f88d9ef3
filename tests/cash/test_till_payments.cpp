// Till movements: the amount as stored by mode, new or modified record and what was typed;
// the dates and shifts a movement may carry; the listing's selection and its PDF; and the form
// TF_Pcaja from its three openings (captions, defaults of a new movement at 00:30 of a night
// shift, the cash-in sign, refusals, a movement another workstation holds).
#include "cash_test_util.h"

#include "cash/till_payments_form.h"
#include "cash/till_payments_listing.h"
#include "cash/till_payments_rules.h"

#include "reports/report_output.h"
#include "reports/report_test_util.h"
#include "ui/db_edit.h"

#include <gmock/gmock.h>

#include <QLabel>

using namespace korban;
using cash::MovementMode;
using cash::Money;
using korban::testing::m;
using ::testing::HasSubstr;

namespace {

// One case of StoredMovementAmount: the form's mode, whether the record is new, what was typed,
// and in stored either the amount as it must be kept (two decimals, a dot) or a piece of the
// refusal message.
struct AmountCase {
    const char* name;
    MovementMode mode;
    bool isNew;
    const char* before;   // stored amount of a modified record
    const char* typed;
    const char* stored;   // or the refusal's words
};

class StoredAmount : public ::testing::TestWithParam<AmountCase> {};

// ok() picks the branch, so a case written as a refusal fails if the amount is accepted, and the
// other way round. Refusal words are matched as a substring of the error.
TEST_P(StoredAmount, IsWhatTheModeAndTheRecordMake) {
    const AmountCase& c = GetParam();
    // before is parsed even for new records; every new case passes "0".
    const cash::TypedAmount a = cash::StoredMovementAmount(c.mode, c.typed, c.isNew, m(c.before));
    if (a.ok()) EXPECT_EQ(a.value->text(2), c.stored);
    else EXPECT_THAT(a.error, HasSubstr(c.stored));
}

constexpr auto Out = MovementMode::PaymentOut;
constexpr auto In = MovementMode::CashIn;

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredAmount,
    ::testing::Values(AmountCase{"OutNew", Out, true, "0", "25", "25.00"},
                      AmountCase{"OutNegativeTyped", Out, true, "0", "-50", "-50.00"},
                      AmountCase{"InNew", In, true, "0", "100", "-100.00"},
                      AmountCase{"InNewNegativeTyped", In, true, "0", "-100", "-100.00"},
                      AmountCase{"InNewZero", In, true, "0", "0", "0.00"},
                      AmountCase{"InModifiesCashIn", In, false, "-100", "80", "-80.00"},
                      AmountCase{"InModifiesPaymentOutKeepsItsSign", In, false, "25", "25", "25.00"},
                      AmountCase{"OutModifiesCashInAsTyped", Out, false, "-100", "100", "100.00"},
                      AmountCase{"InLargestCashIn", In, true, "0", "99999,99", "-99999.99"},
                      AmountCase{"InTooLargeForTheField", In, true, "0", "100000", "99.999,99"},
                      AmountCase{"OutTooLarge", Out, true, "0", "1000000", "supera el máximo"},
                      AmountCase{"ThreeDecimals", Out, true, "0", "1,234", "no es un importe válido"},
                      AmountCase{"NotAnAmount", In, true, "0", "12a", "no es un importe válido"}),
    [](const auto& info) { return std::string(info.param.name); });

// CheckMovementDate returns an empty string when the date passes and a message otherwise. The
// blank mask counts as no date, 31/02 does not exist, and a date outside the work year names that
// year. Only the four single capital letters are shifts: empty, lowercase and two-letter codes are
// refused.
TEST(MovementRules, DatesShiftsAndCaptions) {
    EXPECT_EQ(cash::CheckMovementDate("10/03/2014", 2014), "");
    EXPECT_THAT(cash::CheckMovementDate("  /  /    ", 2014), HasSubstr("Escriba la fecha"));
    EXPECT_THAT(cash::CheckMovementDate("31/02/2014", 2014), HasSubstr("no existe"));
    EXPECT_THAT(cash::CheckMovementDate("01/01/2015", 2014), HasSubstr("no es del año de trabajo (2014)"));
    for (const char* s : {"U", "M", "T", "N"}) EXPECT_TRUE(cash::ValidMovementShift(s)) << s;
    for (const char* s : {"", "X", "m", "MT"}) EXPECT_FALSE(cash::ValidMovementShift(s)) << s;
    // The menu caption starts with a blank, and the comparison is exact.
    EXPECT_EQ(cash::MovementCaption(cash::MovementOpening::Menu), " Pagos por Caja");
    EXPECT_EQ(cash::MovementCaption(cash::MovementOpening::TerminalOut), "Movimiento CAJA (Salida de Efectivo) - PAGOS");
    EXPECT_EQ(cash::MovementCaption(cash::MovementOpening::TerminalIn),
              "Movimiento CAJA (Entrada de Efectivo) - INGRESO");
    // ModeOf ties the cash-in opening to CashIn and the payments opening to PaymentOut.
    EXPECT_EQ(cash::ModeOf(cash::MovementOpening::TerminalIn), MovementMode::CashIn);
    EXPECT_EQ(cash::ModeOf(cash::MovementOpening::TerminalOut), MovementMode::PaymentOut);
}

// Empty provider bounds widen to every provider, 0 to 9999999. Blank dates, empty or a single
// space, become today on both ends. Reversed bounds and an impossible day give a message instead
// of a selection.
TEST(MovementRules, ListingSelection) {
    const store::Date today = store::Date::fromYmd(2014, 3, 10);
    auto provider = cash::CheckListing(cash::ListingBy::Provider, "", "", today);
    ASSERT_TRUE(provider.selection);
    EXPECT_EQ(provider.selection->firstProvider, 0);
    EXPECT_EQ(provider.selection->lastProvider, 9999999);
    EXPECT_EQ(cash::CheckListing(cash::ListingBy::Provider, "5", "2", today).message,
              "Proveedor Inicial no puede ser mayor que el final");
    auto dates = cash::CheckListing(cash::ListingBy::Date, "", " ", today);
    ASSERT_TRUE(dates.selection);
    EXPECT_EQ(dates.selection->firstDate, today);
    EXPECT_EQ(dates.selection->lastDate, today);
    EXPECT_EQ(cash::CheckListing(cash::ListingBy::Date, "10/03/2014", "09/03/2014", today).message,
              "La Fecha Inicial no puede ser mayor que la Final");
    EXPECT_THAT(cash::CheckListing(cash::ListingBy::Date, "32/01/2014", "", today).message.toStdString(),
                HasSubstr("no existe"));
}

// Fixture that writes providers and movements straight into the tables and builds the form. The
// GUI application is ensured because the form is a widget with labels.
class Movements : public korban::testing::CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        korban::testing::ensureGuiApp();
    }
    // Appends a provider record. The ASSERT inside ends only this helper, so a failed post is
    // reported but the test goes on.
    void provider(int code, const std::string& name) {
        store::TTzDbf& p = open(dm->TB_PROVEEDORES);
        p.Append();
        p.FieldByName("CODIGO").SetAsInteger(code);
        p.FieldByName("NOMBRE").SetAsString(name);
        ASSERT_TRUE(p.Post());
    }
    // Writes IMPORTE_EU as given, without StoredMovementAmount, so the sign is whatever the caller
    // passes: "-50.00" stands for a cash in already stored negative.
    void movement(store::Date date, const std::string& shift, int prov, const std::string& text,
                  const std::string& amount) {
        store::TTzDbf& p = open(dm->TB_PAGOS);
        p.Append();
        p.FieldByName("FECHA").SetAsDate(date);
        p.FieldByName("TURNO").SetAsString(shift);
        p.FieldByName("PROVEEDOR").SetAsInteger(prov);
        p.FieldByName("CONCEPTO").SetAsString(text);
        p.FieldByName("IMPORTE_EU").SetAsString(amount);
        ASSERT_TRUE(p.Post());
    }
    // Closes the fixture's tables before the form is built. It hands the form the data module, the
    // station and the scripted message boxes that the tests later read through boxes.last().
    std::unique_ptr<cash::TF_Pcaja> form(cash::MovementOpening opening) {
        closeAll();
        return std::make_unique<cash::TF_Pcaja>(*dm, station, boxes, opening);
    }
    // The test and the form share this handle, so after a key press its fields show the record the
    // form is on.
    store::TTzDbf& pagos() { return dm->TB_PAGOS; }
};

// Four movements fall on days 9, 10, 10 and 11. The range 9 to 10 leaves out day 11. Provider 7
// has no record and is named PROVEEDOR INEXISTENTE. Providers 1 to 5 match only the two movements
// of provider 3.
TEST_F(Movements, ListingReadsTheSelectionWithNamesAndSumsOnPaper) {
    provider(3, "BEBIDAS DEL SUR");
    movement(day(9), "M", 3, "REFRESCOS", "25.00");
    movement(day(10), "T", 7, "PAN", "4.56");
    movement(day(10), "T", 0, "CAMBIO DEL BANCO", "-50.00");
    movement(day(11), "M", 3, "HIELO", "10.00");
    const auto byDate = cash::CheckListing(cash::ListingBy::Date, "09/03/2014", "10/03/2014", station.work_date);
    std::vector<cash::MovementRow> rows = cash::ReadMovements(*dm, *byDate.selection);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].N_proveedor, "BEBIDAS DEL SUR");
    EXPECT_EQ(rows[1].N_proveedor, "PROVEEDOR INEXISTENTE");
    const auto byProvider = cash::CheckListing(cash::ListingBy::Provider, "1", "5", station.work_date);
    EXPECT_EQ(cash::ReadMovements(*dm, *byProvider.selection).size(), 2u);

    // The selection checks above run even when pdftotext is missing; only the PDF part is skipped.
    int status = 0;
    korban::testing::run("pdftotext -v 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "pdftotext is not installed";
    // The rows are moved into the report and not read again.
    cash::Tprn_r_Caja report(std::move(rows));
    const std::string pdf = folder.file("pagos.pdf");
    ASSERT_TRUE(reports::WriteReportPdf(report, QString::fromStdString(pdf)));
    const std::string text = korban::testing::run("pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_THAT(text, HasSubstr("Relación de Pagos por Caja"));
    EXPECT_THAT(text, ::testing::ContainsRegex("09/03/2014 +3 +BEBIDAS DEL SUR +REFRESCOS +25,00"));
    EXPECT_THAT(text, ::testing::ContainsRegex("10/03/2014 +7 +PROVEEDOR INEXISTENTE +PAN +4,56"));
    EXPECT_THAT(text, ::testing::ContainsRegex("CAMBIO DEL BANCO +-50,00"));
    // The total is the three selected amounts, 25,00 + 4,56 - 50,00 = -20,44, printed with a
    // decimal comma.
    EXPECT_THAT(text, ::testing::ContainsRegex("Total : +-20,44"));
    EXPECT_EQ(text.find("HIELO"), std::string::npos);
}

TEST_F(Movements, CashInFromTheTerminalAtHalfPastMidnightOfANightShift) {
    // The night shift of the 10th goes on after midnight: the working date stays the 10th.
    station.shift_code = "N";
    // Opened as a terminal cash in, the form shows its cash-in label. F2 starts a new movement
    // dated the 10th with the station's shift "N".
    auto f = form(cash::MovementOpening::TerminalIn);
    EXPECT_EQ(f->windowTitle(), "Movimiento CAJA (Entrada de Efectivo) - INGRESO");
    EXPECT_FALSE(f->cashInLabel()->isHidden());
    f->pressKey(Qt::Key_F2);
    EXPECT_EQ(pagos().FieldByName("FECHA").AsDate(), day(10));
    EXPECT_EQ(pagos().FieldByName("TURNO").AsString(), "N");
    EXPECT_EQ(f->shiftLabel()->text(), "Turno de Noche");
    pagos().FieldByName("CONCEPTO").SetAsString("CAMBIO");
    pagos().FieldByName("IMPORTE_EU").SetAsString("100");
    // F5 accepts: editing ends and the typed 100 is stored as -100, the sign of a cash in.
    f->pressKey(Qt::Key_F5);
    EXPECT_FALSE(f->model().editing());
    EXPECT_EQ(Money::parse(pagos().FieldByName("IMPORTE_EU").AsString()), m("-100"));

    // Modified in the same mode and accepted unchanged, a cash in stays -100,00.
    f->pressKey(Qt::Key_F4);
    // F4 modifies the same record; typing 100 again gives -100 once more, not +100.
    pagos().FieldByName("IMPORTE_EU").SetAsString("100");
    f->pressKey(Qt::Key_F5);
    EXPECT_EQ(Money::parse(pagos().FieldByName("IMPORTE_EU").AsString()), m("-100"));
}

TEST_F(Movements, MenuFormRefusesBadDatesAndShiftsAndLockedRecords) {
    movement(day(10), "M", 0, "PROVEEDOR", "25.00");
    // Opened from the menu, the form has the plain caption and hides the cash-in label.
    auto f = form(cash::MovementOpening::Menu);
    EXPECT_EQ(f->windowTitle(), " Pagos por Caja");
    EXPECT_TRUE(f->cashInLabel()->isHidden());
    EXPECT_EQ(f->shiftLabel()->text(), "Turno de Mañana");

    f->pressKey(Qt::Key_F2);
    // A date in 2015 is refused on F5: the form stays in editing and the message names the work
    // year. A bad shift is then refused with its own title.
    pagos().FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2015, 1, 2));
    f->pressKey(Qt::Key_F5);
    EXPECT_TRUE(f->model().editing());
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("no es del año de trabajo"));
    pagos().FieldByName("FECHA").SetAsDate(day(10));
    pagos().FieldByName("TURNO").SetAsString("X");
    f->pressKey(Qt::Key_F5);
    EXPECT_TRUE(f->model().editing());
    EXPECT_EQ(boxes.last().title, "Turno incorrecto.");
    // F6 ends the refused new record, so the table still holds one movement when RecordCount is
    // read below.
    f->pressKey(Qt::Key_F6);

    // Another workstation is modifying the movement: neither modify nor delete touch it.
    store::TTzDbf other("otro");
    // A second handle on the same file locks the first and only record, as another workstation
    // would.
    other.DbfFileName = pagos().DbfFileName;
    other.Open();
    other.First();
    ASSERT_TRUE(other.RLock());
    // F4 on the locked record is refused without entering editing.
    f->pressKey(Qt::Key_F4);
    EXPECT_FALSE(f->model().editing());
    EXPECT_EQ(boxes.last().title, "Registro Bloqueado.");
    EXPECT_EQ(boxes.last().text, "Este Registro esta siendo editado por otro usuario.");
    // The Yes answers the delete question, yet the delete is still refused. Its lock message has
    // no final full stop, unlike the one for modify.
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    f->pressKey(Qt::Key_F3);
    EXPECT_EQ(boxes.last().text, "Este Registro esta siendo editado por otro usuario");
    other.UnLock();
    other.Close();
    // Once unlocked, the record is still there; a new Yes is scripted and this time F3 deletes it.
    EXPECT_EQ(pagos().RecordCount(), 1u);
    boxes.scriptAnswer(ui::MessageAnswer::Yes);
    f->pressKey(Qt::Key_F3);
    EXPECT_TRUE(pagos().IsEmpty());
}

}  // namespace
