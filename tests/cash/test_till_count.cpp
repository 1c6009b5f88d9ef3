// The count and the amounts typed into the till's boxes: totals of both windows, the boxes that
// print, half-typed entries that keep the last total, everything that is refused (and why),
// the "%8.2n" and shortest forms, and the float calculator's arithmetic.
#include "cash_values.h"

#include "cash/amount_text.h"
#include "cash/calculator_tape.h"
#include "cash/till_count.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace korban::cash;
using korban::testing::box;
using korban::testing::m;

namespace {

// One parameterised count: each pair is a box letter and the text typed into it, followed by the
// waiter's expected total (cash only), the manager's expected total (which also adds the vouchers
// box P) and the waiter's label in shortest form.
struct CountCase {
    const char* name;
    std::vector<std::pair<char, const char*>> boxes;
    const char* waiterTotal;    // cash only
    const char* managerTotal;   // cash and vouchers
    const char* label;          // the waiter's total label
};

// In the first case K is the 20 € notes box and F the 0,50 € coins box, so 3 × 20 + 7 × 0,50 =
// 63,50. Adding 45,00 in P raises only the manager's total, to 108,50, and a negative P lowers
// only the manager's total, 200 − 12,50 = 187,50.
const CountCase kCounts[] = {
    {"ThreeTwentiesAndSevenHalves", {{'K', "3"}, {'F', "7"}}, "63.50", "63.50", "63,5 €"},
    {"VouchersOnlyInTheManagersTotal", {{'K', "3"}, {'F', "7"}, {'P', "45,00"}}, "63.50", "108.50", "63,5 €"},
    {"TwentyInNotesFifteenInVouchers", {{'J', "2"}, {'P', "15"}}, "20", "35", "20 €"},
    {"EveryDenominationOnce",
     {{'O', "1"}, {'N', "1"}, {'M', "1"}, {'L', "1"}, {'K', "1"}, {'J', "1"}, {'I', "1"}, {'H', "1"}, {'G', "1"},
      {'F', "1"}, {'E', "1"}, {'D', "1"}, {'C', "1"}, {'B', "1"}, {'A', "1"}},
     "888.88", "888.88", "888,88 €"},
    {"CentsAddExactly", {{'A', "333"}, {'B', "33"}, {'C', "3"}}, "4.14", "4.14", "4,14 €"},
    {"ZeroAndBlankBoxes", {{'K', "0"}, {'L', ""}, {'P', "0"}}, "0", "0", "0 €"},
    {"NegativeVoucherCorrection", {{'M', "2"}, {'P', "-12,5"}}, "200", "187.50", "200 €"},
};

class Count : public ::testing::TestWithParam<CountCase> {};

// Both windows get the same texts. An empty check() means no box is refused, and manager.cash()
// must equal the waiter's total because both leave the vouchers out.
TEST_P(Count, TotalsOfBothWindows) {
    TillCount waiter(false), manager(true);
    for (auto [letter, text] : GetParam().boxes) {
        waiter.setText(box(letter), text);
        manager.setText(box(letter), text);
    }
    EXPECT_FALSE(waiter.check());
    EXPECT_EQ(waiter.total(), m(GetParam().waiterTotal));
    EXPECT_EQ(manager.total(), m(GetParam().managerTotal));
    EXPECT_EQ(manager.cash(), m(GetParam().waiterTotal));
    EXPECT_EQ(FormatShortest(waiter.total()) + " €", GetParam().label);
    EXPECT_TRUE(waiter.touched());
}

INSTANTIATE_TEST_SUITE_P(Cases, Count, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// A box prints only when its text is neither blank nor zero. touched() stays true once anything
// was typed, even after the only non-zero box is blanked and the total falls back to zero.
TEST(CountBoxes, PrintedWhenNeitherBlankNorZeroAndTouchedEvenWhenBlankAgain) {
    TillCount count;
    EXPECT_FALSE(count.touched());
    count.setText(box('K'), "0");
    count.setText(box('L'), " ");
    count.setText(box('M'), "2");
    EXPECT_FALSE(count.printed(box('K')));
    EXPECT_FALSE(count.printed(box('L')));
    EXPECT_TRUE(count.printed(box('M')));
    count.setText(box('M'), "");
    EXPECT_TRUE(count.touched());
    EXPECT_TRUE(count.total().isZero());
}

// The count starts at 3 × 20 = 60. Each refused text must leave the total at that last good value,
// with check() and checkBox() giving the same reason naming the box. The old text is put back
// after each case, so the next one also starts from 60.
TEST(CountBoxes, AHalfTypedOrWrongBoxKeepsTheLastTotalAndNamesItself) {
    TillCount count(true);
    count.setText(box('K'), "3");
    const struct {
        char letter;
        const char* text;
        const char* reason;
    } refused[] = {
        {'K', "3a", "Billetes 20 €: '3a' no es un número de piezas válido."},
        {'F', "-1", "Monedas 0,50 €: '-1' no es un número de piezas válido."},
        {'P', "12,345", "Tarjetas: '12,345' no es un importe válido."},
        {'P', "-", "Tarjetas: '-' no es un importe válido."},
        {'P', "1.000.000", "Tarjetas: '1.000.000' no es un importe válido."},
        {'P', "1000000", "Tarjetas: El importe 1.000.000,00 supera el máximo de 999.999,99."},
        {'O', "2000", "Billetes 500 €: 2000 piezas superan el máximo de la caja (999.999,99)."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        const std::string before = count.text(box(r.letter));
        count.setText(box(r.letter), r.text);
        EXPECT_EQ(count.total(), m("60"));
        const auto problem = count.check();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->text, r.reason);
        EXPECT_EQ(count.checkBox(box(r.letter))->text, r.reason);
        count.setText(box(r.letter), before);
    }
    // Each box within limits, the sum above them.
    count.setText(box('O'), "1999");
    count.setText(box('N'), "100");
    ASSERT_TRUE(count.check());
    EXPECT_EQ(count.check()->text, "El recuento 1.019.560,00 supera el máximo de la caja (999.999,99).");
    count.setText(box('N'), "");
    EXPECT_FALSE(count.check());
    EXPECT_EQ(count.total(), m("999560"));
}

// A comma or a dot marks the decimals, surrounding spaces are trimmed and blank reads as zero.
// More than two decimals, thousands dots, stray signs or commas, and values above 999.999,99 or
// below −99.999,99 are refused with a non-empty error.
TEST(Amounts, ReadAsTypedWithAComma) {
    const struct {
        const char* text;
        const char* value;   // nullptr: refused
    } cases[] = {
        {"150", "150"},    {"150,00", "150"},    {"150.5", "150.50"}, {" 0,05 ", "0.05"},  {"", "0"},
        {"-12,5", "-12.50"}, {"999999,99", "999999.99"}, {"-99999,99", "-99999.99"},
        {"1,234", nullptr}, {"12a", nullptr},   {",", nullptr},      {"1,2,3", nullptr}, {"--1", nullptr},
        {"1000000", nullptr}, {"-100000", nullptr}, {"1.234,50", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TypedAmount read = ReadAmount(c.text);
        if (!c.value) {
            EXPECT_FALSE(read.ok());
            EXPECT_FALSE(read.error.empty());
        } else {
            ASSERT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(*read.value, m(c.value));
        }
    }
}

// FormatN pads to eight characters with thousands dots and two decimals, rounding 0,005 up to 0,01
// and growing wider when the value needs it. FormatShortest keeps every digit, with a comma but no
// grouping and no trailing zeros.
TEST(Amounts, ShownAsTheWindowsAndPrintoutsShowThem) {
    const struct {
        const char* value;
        const char* n82;
        const char* shortest;
    } cases[] = {
        {"0", "    0,00", "0"},          {"1234.5", "1.234,50", "1234,5"}, {"-3", "   -3,00", "-3"},
        {"999999.99", "999.999,99", "999999,99"}, {"0.005", "    0,01", "0,005"}, {"-1234567.891", "-1.234.567,89", "-1234567,891"},
        {"125.5", "  125,50", "125,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatN(m(c.value)), c.n82) << c.value;
        EXPECT_EQ(FormatShortest(m(c.value)), c.shortest) << c.value;
    }
    EXPECT_EQ(FormatEuros(m("150")), "  150,00 €");
    EXPECT_EQ(FormatTrimmed(m("150")), "150,00");
}

// Keys apply left to right with no precedence, so 2,5 * 4 − 1 is (2,5 × 4) − 1 = 9. A pending
// operation is finished by result() (50 − 60 = −10), < drops the last digit (99 becomes 9, plus 1
// is 10) and C clears the entry.
TEST(Calculator, WorksLeftToRightExactly) {
    const struct {
        std::vector<const char*> keys;
        const char* result;
    } cases[] = {
        {{"1", "2", "0", "+", "3", "0", "="}, "150"},
        {{"1", "0", "0", "/", "3", "="}, "33.3333"},
        {{"2", ",", "5", "*", "4", "-", "1", "="}, "9"},
        {{"5", "0", "-", "6", "0"}, "-10"},          // a pending operation is finished
        {{"9", "9", "<", "+", "1"}, "10"},
        {{"7", "C", "2"}, "2"},
    };
    for (const auto& c : cases) {
        CalculatorTape tape;
        for (const char* key : c.keys) tape.press(QString::fromLatin1(key));
        EXPECT_EQ(tape.result(), m(c.result));
        EXPECT_FALSE(tape.failed());
    }
    // Dividing by zero must mark the tape as failed instead of yielding a result.
    CalculatorTape byZero;
    for (const char* key : {"5", "/", "0", "="}) byZero.press(QString::fromLatin1(key));
    EXPECT_TRUE(byZero.failed());
}

}  // namespace
