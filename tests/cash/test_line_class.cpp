// The one rule that says what a sale line counts as in the summaries, over every combination
// of its marks that the terminal writes or that a foreign program could leave.
#include "cash/line_class.h"

#include <gtest/gtest.h>

namespace {

using korban::cash::ClassOfLine;
using korban::cash::LineClass;

// One row of the table: a name printed when the row fails, the three marks in the order
// ClassOfLine takes them, and the class that must come out.
struct Case {
    const char* name;
    const char* conPropio;
    const char* invitacion;
    const char* prestamo;
    LineClass expected;
};

// Read together, the rows fix the precedence: "S" in conPropio wins over any invitacion mark, an
// "S" loan mark gives None even with blanks around it, blank and "N" marks give Sale, and matching
// is case-sensitive. So a lower-case "s", an "A" or any other letter in invitacion falls to None.
const Case kCases[] = {
    {"plain sale", "", "", "", LineClass::Sale},
    {"sale with blank marks", " ", " ", " ", LineClass::Sale},
    {"sale marked N", "N", "", "N", LineClass::Sale},
    {"return (the marks of a sale)", "", "", "", LineClass::Sale},
    {"invitation", "", "S", "", LineClass::Invitation},
    {"invitation written lower case is no mark", "", "s", "", LineClass::None},
    {"internal consumption", "S", "", "", LineClass::InternalConsumption},
    {"internal consumption also invited counts once, as consumption", "S", "S", "", LineClass::InternalConsumption},
    {"internal consumption with an advance mark", "S", "A", "", LineClass::InternalConsumption},
    {"advance payment", "", "A", "", LineClass::None},
    {"any other invitation mark", "", "X", "", LineClass::None},
    {"cash loan: not a sale of article 1", "", "", "S", LineClass::None},
    {"cash loan with blanks around the mark", "", " ", "S ", LineClass::None},
    {"loan mark N is a sale", "", "", "N", LineClass::Sale},
    {"consumption mark N with invitation", "N", "S", "", LineClass::Invitation},
};

// A loop over one table rather than one test per row; streaming c.name into the failure message
// names the row that broke.
TEST(LineClass, EachCombinationOfMarks) {
    for (const Case& c : kCases)
        EXPECT_EQ(ClassOfLine(c.conPropio, c.invitacion, c.prestamo), c.expected) << c.name;
}

// LineClassName gives the summary column headings; None has an empty heading, so such lines get no
// column.
TEST(LineClass, ColumnNames) {
    EXPECT_STREQ(korban::cash::LineClassName(LineClass::Sale), "Ventas");
    EXPECT_STREQ(korban::cash::LineClassName(LineClass::InternalConsumption), "Consumo Interno");
    EXPECT_STREQ(korban::cash::LineClassName(LineClass::Invitation), "Invitaciones");
    EXPECT_STREQ(korban::cash::LineClassName(LineClass::None), "");
}

}  // namespace
