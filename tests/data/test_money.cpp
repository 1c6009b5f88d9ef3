// Exact amounts: parsing the text of numeric fields, rounding half away from zero at each
// step, and the tax shares of ticket and budget totals.
#include "data/money.h"

#include <gtest/gtest.h>

using korban::data::Money;
using korban::data::taxInGross;
using korban::data::taxOnNet;

namespace {

TEST(Money, ParsesFieldTextExactly) {
    struct Case {
        const char* text;
        std::int64_t units;
    } cases[] = {
        {"", 0},           {"   ", 0},        {"12", 120000},      {"  1.80", 18000},  {"-0.05", -500},
        {"0.1", 1000},     {"+3.25", 32500},  {"1.23456", 12346},  {"1.23454", 12345}, {"-1.23455", -12346},
        {"2,5", 25000},    {"abc", 0},        {"99999.99", 999999900},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::parse(c.text).units(), c.units) << c.text;
}

TEST(Money, RoundsHalfAwayFromZeroWhenStored) {
    struct Case {
        std::int64_t units;
        int decimals;
        const char* text;
    } cases[] = {
        {12345, 2, "1.23"},  {12350, 2, "1.24"},  {-12350, 2, "-1.24"}, {12349, 2, "1.23"},
        {-49, 2, "0.00"},    {-50, 2, "-0.01"},   {5000, 0, "1"},       {-5000, 0, "-1"},
        {12345, 4, "1.2345"}, {7, 3, "0.001"},    {0, 2, "0.00"},       {1000000000, 2, "100000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromUnits(c.units).text(c.decimals), c.text) << c.units << " @" << c.decimals;
}

TEST(Money, ProductsAndQuotientsRoundToTenThousandthsAtEachStep) {
    // Line amount: (price - discount) x quantity.
    EXPECT_EQ((Money::parse("1.80") - Money::parse("0.05")).times(Money::parse("3")).text(), "5.25");
    EXPECT_EQ(Money::parse("0.33").times(Money::parse("0.33")).units(), 1089);
    EXPECT_EQ(Money::parse("-2.50").times(Money::parse("1.5")).text(), "-3.75");
    // A third of a cent rounds to the nearest ten-thousandth, halves away from zero.
    EXPECT_EQ(Money::parse("0.01").scaled(1, 3).units(), 33);
    EXPECT_EQ(Money::parse("0.0001").scaled(1, 2).units(), 1);
    EXPECT_EQ(Money::parse("-0.0001").scaled(1, 2).units(), -1);
    EXPECT_EQ(Money::parse("1.00").ratioRounded(Money::parse("0.40")), 3);   // 2.5 -> 3
    EXPECT_EQ(Money::parse("7.00").ratioRounded(Money()), 0);
}

TEST(Money, TaxSharesOfTicketTotals) {
    struct Case {
        const char* amount;
        int rate;
        bool gross;
        const char* stored;   // the tax as the header stores it
    } cases[] = {
        {"11.00", 10, true, "1.00"},   // prices with tax: 11.00 at 10 % holds 1.00
        {"12.10", 21, true, "2.10"},
        {"10.00", 21, true, "1.74"},   // 10 - 8.2645 = 1.7355 -> 1.74
        {"1.00", 7, true, "0.07"},     // 1 - 0.9346 = 0.0654
        {"0.00", 21, true, "0.00"},
        {"5.00", 0, true, "0.00"},
        {"-11.00", 10, true, "-1.00"}, // returns are negative amounts
        {"10.00", 21, false, "2.10"},  // net prices: the rate of the net amount
        {"0.05", 10, false, "0.01"},   // 0.005 rounds away from zero
        {"-0.05", 10, false, "-0.01"},
        {"33.33", 7, false, "2.33"},   // 2.3331
    };
    for (const auto& c : cases) {
        const Money amount = Money::parse(c.amount);
        const Money tax = c.gross ? taxInGross(amount, c.rate) : taxOnNet(amount, c.rate);
        EXPECT_EQ(tax.text(), c.stored) << c.amount << " at " << c.rate;
    }
}

TEST(Money, RoundingAtEachStepDiffersFromOneRoundingOfTheExactValue) {
    // 0.72 at 21 % holds 0.124958... of tax: rounded once it would store 0.12, but the net
    // share is rounded to ten-thousandths first (0.5950), leaving 0.1250, which stores 0.13.
    struct Case {
        const char* gross;
        int rate;
        std::int64_t units;
        const char* stored;
    } cases[] = {{"0.72", 21, 1250, "0.13"}, {"1.93", 21, 3350, "0.34"}, {"0.84", 7, 550, "0.06"}};
    for (const auto& c : cases) {
        const Money tax = taxInGross(Money::parse(c.gross), c.rate);
        EXPECT_EQ(tax.units(), c.units) << c.gross;
        EXPECT_EQ(tax.text(), c.stored) << c.gross;
    }
}

}  // namespace
