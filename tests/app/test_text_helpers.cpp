// The shared text helpers, case tables first: padding and cutting, searching, integer and
// digit tests, fixed-point rounding, the long date and the parallel-port status.
#include "app/text_helpers.h"

#include <gtest/gtest.h>
#include <linux/lp.h>

using namespace korban::app;
using korban::store::Date;

TEST(TextHelpers, PadAndCut) {
    struct Case {
        const char* text;
        int width;
        const char* pad;
        const char* left;
        const char* right;
    } cases[] = {
        {"12", 5, "0", "00012", "12000"},
        {"abc", 3, "*", "abc", "abc"},
        {"abcdef", 4, " ", "abcd", "abcd"},     // longer texts keep their first characters
        {"x", 3, "", "  x", "x  "},            // an empty pad is a blank
        {"Año", 5, ".", "..Año", "Año.."},     // widths count characters, not bytes
        {"Señor", 3, " ", "Señ", "Señ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadLeft(c.text, c.width, c.pad), c.left) << c.text;
        EXPECT_EQ(PadRight(c.text, c.width, c.pad), c.right) << c.text;
    }
    EXPECT_EQ(CharCount(PadRight("a", 0)), 80);
    EXPECT_EQ(CharCount(PadLeft("a", -3)), 80);
    EXPECT_EQ(PadLeft("a", 2, std::string_view("\0", 1)), " a");
}

TEST(TextHelpers, SearchAndClassify) {
    EXPECT_EQ(ContainsText("Cerveza Caña", "CAÑA"), 9);
    EXPECT_EQ(ContainsText("agua", "vino"), 0);
    EXPECT_EQ(ContainsText("agua", ""), 0);
    EXPECT_EQ(Upper("mañana ágil"), "MAÑANA ÁGIL");
    EXPECT_EQ(Trim("\t  mesa 3 \r\n"), "mesa 3");

    struct Case {
        const char* text;
        bool digit;
        bool integer;
    } cases[] = {
        {"12", true, true}, {"1a", true, false}, {"", false, false}, {" -3 ", false, true},
        {"+", false, true}, {"a1", false, false}, {"   ", false, false}, {"1.5", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDigitText(c.text), c.digit) << '"' << c.text << '"';
        EXPECT_EQ(IsIntegerText(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(TextHelpers, SubstringAndRepeat) {
    EXPECT_EQ(Substring("Terraza", 3, 3), "rra");
    EXPECT_EQ(Substring("Terraza", 5, 0), "aza");
    EXPECT_EQ(Substring("Terraza", 8, 2), "");
    EXPECT_EQ(Substring("Niño", 3, 1), "ñ");
    EXPECT_EQ(Repeat("-", 4), "----");
    EXPECT_EQ(Repeat("=", 0), "");
}

TEST(TextHelpers, FormatFixedRoundsTheDecimalForm) {
    struct Case {
        int width, decimals;
        double number;
        const char* text;
    } cases[] = {
        {8, 2, 2.675, "    2,68"},   // binary 2.67499... still rounds up
        {0, 2, 1.005, "1,01"},
        {6, 1, -0.04, "   0,0"},     // no negative zero
        {6, 2, -12.345, "-12,35"},
        {3, 0, 999.5, "1000"},       // wider than the width: not cut
        {7, 3, 0.0005, "  0,001"},
        {5, 2, 0, " 0,00"},
        {12, 2, 1234567.891, "  1234567,89"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.width, c.decimals, c.number), c.text) << c.number;
}

TEST(TextHelpers, LongDateInSpanish) {
    EXPECT_EQ(LongDate(Date::fromYmd(2026, 3, 1)), "domingo, 1 de marzo de 2026");
    EXPECT_EQ(LongDate(Date::fromYmd(2026, 11, 11)), "miércoles, 11 de noviembre de 2026");
    EXPECT_EQ(LongDate(Date()), "");
    EXPECT_EQ(MonthOf(Date::fromYmd(2026, 12, 31)), 12);
}

TEST(TextHelpers, ParallelPortStatus) {
    EXPECT_TRUE(LptStatusReady(LP_PBUSY | LP_PSELECD | LP_PERRORP));
    EXPECT_FALSE(LptStatusReady(LP_PSELECD | LP_PERRORP));                         // busy
    EXPECT_FALSE(LptStatusReady(LP_PBUSY | LP_PERRORP));                           // not selected
    EXPECT_FALSE(LptStatusReady(LP_PBUSY | LP_PSELECD | LP_PERRORP | LP_POUTPA));  // paper out
    EXPECT_FALSE(LptStatusReady(LP_PBUSY | LP_PSELECD));                           // fault
    // Ports that are not parallel ports, and devices that are not printers, pass.
    EXPECT_TRUE(LptReady("COM1", "/dev/null"));
    EXPECT_TRUE(LptReady("LPT1", "/dev/null"));
    EXPECT_TRUE(LptReady("LPT2", "/nonexistent/lp9"));
}

TEST(TextHelpers, OemConversion) {
    EXPECT_EQ(ToOemText("Ñ"), std::string("\xA5"));
    EXPECT_EQ(ToOemText("€"), "?");   // CP850 has no euro sign
}
