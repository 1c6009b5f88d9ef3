// Tests of the xBase expression language: results on hand-made records, the static widths that
// index keys take as key length, and the expressions that must be refused.
#include "store/expression.h"

#include "store/codepage.h"
#include "store/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korban::store {
namespace {

using Values = std::map<std::string, std::string>;

// A field list laid out as in a .dbf, and records filled from UTF-8 texts per field name.
class Layout {
public:
    Layout() {
        add("TIPO", FieldType::Character, 1);
        add("N_ALBARAN", FieldType::Numeric, 10);
        add("FECHA", FieldType::Date, 8);
        add("TIENDA_O", FieldType::Character, 3);
        add("TIENDA_D", FieldType::Character, 3);
        add("NOMBRE", FieldType::Character, 10);
        add("IMPORTE", FieldType::Numeric, 10, 2);
        add("PAGADO", FieldType::Logical, 1);
        add("NOTAS", FieldType::Memo, 10);
        add("CODIGO", FieldType::Character, 6);
    }

    const std::vector<FieldDef>& fields() const { return fields_; }

    // The base record, with `changes` replacing some of its fields.
    std::string record(const Values& changes = {}, bool deleted = false) const {
        Values values = {{"TIPO", "A"},         {"N_ALBARAN", "1234"}, {"FECHA", "20260115"},
                         {"TIENDA_O", "001"},   {"TIENDA_D", "002"},   {"NOMBRE", "Peña"},
                         {"IMPORTE", "12.50"},  {"PAGADO", "T"},       {"NOTAS", "         7"},
                         {"CODIGO", "AB12"}};
        for (const auto& [name, text] : changes) values[name] = text;
        std::string rec(1 + length_, ' ');
        rec[0] = deleted ? '*' : ' ';
        for (const FieldDef& f : fields_) {
            std::string text = toFileText(values[f.name], TableLanguage::tlOem);
            if (text.size() < f.width) {
                bool right = f.type == FieldType::Numeric;
                text = right ? std::string(f.width - text.size(), ' ') + text
                             : text + std::string(f.width - text.size(), ' ');
            }
            rec.replace(1 + f.offset, f.width, text, 0, f.width);
        }
        return rec;
    }

private:
    void add(const char* name, FieldType type, int width, int decimals = 0) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.width = static_cast<std::uint8_t>(width);
        f.decimals = static_cast<std::uint8_t>(decimals);
        f.offset = static_cast<std::uint16_t>(length_);
        length_ += width;
        fields_.push_back(f);
    }

    std::vector<FieldDef> fields_;
    int length_ = 0;
};

Value L(bool b) { return Value::boolean(b); }
Value N(double n) { return Value::numeric(n); }
Value C(const std::string& utf8) { return Value::character(toFileText(utf8, TableLanguage::tlOem)); }
Value D(int y, int m, int d) { return Value::ofDate(Date::fromYmd(y, m, d)); }

std::string show(const Value& v) {
    switch (v.type) {
        case ValueType::Character: return "C[" + fromFileText(v.text, TableLanguage::tlOem) + "]";
        case ValueType::Numeric: return "N[" + std::to_string(v.number) + "]";
        case ValueType::Date: return "D[" + v.date.dtos() + "]";
        case ValueType::Logical: return v.logical ? "L[.T.]" : "L[.F.]";
    }
    return "?";
}

bool same(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case ValueType::Character: return a.text == b.text;
        case ValueType::Numeric: return std::abs(a.number - b.number) < 1e-9;
        case ValueType::Date: return a.date == b.date;
        case ValueType::Logical: return a.logical == b.logical;
    }
    return false;
}

struct Case {
    const char* text;
    Values changes;
    Value expected;
};

void runCases(const std::vector<Case>& cases) {
    Layout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string rec = layout.record(c.changes);
        Expression e = Expression::compile(c.text, layout.fields());
        Value got = e.evaluate(RecordContext{rec.data(), 7});
        EXPECT_TRUE(same(got, c.expected)) << "got " << show(got) << ", expected " << show(c.expected);
        EXPECT_EQ(e.resultType(), c.expected.type);
    }
}

TEST(Expression, CharacterEqualityIsPrefixAndDoubleEqualIsExact) {
    runCases({
        {"NOMBRE = 'Pe'", {}, L(true)},
        {"NOMBRE == 'Pe'", {}, L(false)},
        {"NOMBRE == 'Peña      '", {}, L(true)},
        {"NOMBRE == 'Peña'", {}, L(false)},
        {"NOMBRE = ''", {}, L(true)},
        {"'' = NOMBRE", {}, L(false)},
        {"NOMBRE <> 'Pe'", {}, L(false)},
        {"NOMBRE # 'Px'", {}, L(true)},
        {"NOMBRE != 'Peña      x'", {}, L(true)},
        {"TIPO ='A'", {}, L(true)},
        {"TIPO ='A'", {{"TIPO", "B"}}, L(false)},
        {"tipo = \"A\" .and. [A] = TIPO", {}, L(true)},
    });
}

TEST(Expression, CharacterOrderComparesUnsignedBytesOverTheShorterLength) {
    runCases({
        {"'ab' < 'abc'", {}, L(true)},
        {"'abc' < 'ab'", {}, L(false)},
        {"'abc' > 'ab'", {}, L(false)},
        {"'abc' >= 'ab'", {}, L(true)},
        {"'b' > 'abc'", {}, L(true)},
        {"'ñ' > 'z'", {}, L(true)},   // 0xA4 in CP850: above every ASCII letter
        {"MAX('ab', 'b')", {}, C("b")},
    });
}

TEST(Expression, NumbersAndDatesCompareWithTextByConvertingTheText) {
    runCases({
        {"N_albaran==\"      1234\"", {}, L(true)},
        {"N_albaran==\"      1235\"", {}, L(false)},
        {"'1234' == N_ALBARAN", {}, L(true)},
        {"N_ALBARAN = CODIGO", {{"CODIGO", " 1234"}}, L(true)},
        {"IMPORTE == '12.5'", {}, L(true)},
        {"IMPORTE > '  12.49'", {}, L(true)},
        {"FECHA = '20260115'", {}, L(true)},
        {"FECHA = '15/01/2026'", {}, L(true)},
        {"FECHA < '16/01/2026'", {}, L(true)},
        {"FECHA = {15/01/2026}", {}, L(true)},
        {"0.1 + 0.2 = 0.3", {}, L(true)},
    });
}

TEST(Expression, DateRangeFilter) {
    const char* range = "FECHA >= CTOD('01/01/2026') .and. FECHA <= CTOD('31/01/2026')";
    runCases({
        {range, {}, L(true)},
        {range, {{"FECHA", "20260101"}}, L(true)},
        {range, {{"FECHA", "20260131"}}, L(true)},
        {range, {{"FECHA", "20251231"}}, L(false)},
        {range, {{"FECHA", "20260201"}}, L(false)},
        {range, {{"FECHA", ""}}, L(false)},
    });
}

TEST(Expression, LogicalOperatorsAndPrecedence) {
    runCases({
        {".T. .OR. .T. .AND. .F.", {}, L(true)},
        {".NOT. .T. .AND. .F.", {}, L(false)},
        {"! .F. .and. .t.", {}, L(true)},
        {".NOT. TIPO = 'B' .OR. TIPO = 'C' .AND. .F.", {{"TIPO", "B"}}, L(false)},
        {".NOT. TIPO = 'B' .OR. TIPO = 'C' .AND. .F.", {{"TIPO", "A"}}, L(true)},
        {"PAGADO", {}, L(true)},
        {"PAGADO", {{"PAGADO", "n"}}, L(false)},
        {"PAGADO = .T.", {{"PAGADO", "?"}}, L(false)},
        {"N_ALBARAN = 1234.AND.TIPO='A'", {}, L(true)},
        {"'ña' $ NOMBRE", {}, L(true)},
        {"'x' $ NOMBRE .or. '' $ NOMBRE", {}, L(false)},
    });
}

TEST(Expression, Arithmetic) {
    runCases({
        {"2 + 3 * 4", {}, N(14)},
        {"(1 + 2) * 3", {}, N(9)},
        {"-2 * 3 + 10 % 4", {}, N(-4)},
        {".5 + 1", {}, N(1.5)},
        {"IMPORTE * 2 - N_ALBARAN", {}, N(-1209)},
        {"IMPORTE / 0", {}, N(0)},
        {"MOD(-7, 3)", {}, N(2)},
        {"'ab  ' - 'cd'", {}, C("abcd  ")},
        {"TIENDA_O + TIENDA_D", {}, C("001002")},
        {"FECHA + 20", {}, D(2026, 2, 4)},
        {"20 + FECHA", {}, D(2026, 2, 4)},
        {"FECHA - CTOD('01/01/2026')", {}, N(14)},
        {"DTOC(FECHA - 15)", {}, C("31/12/2025")},
        {"FECHA + 1", {{"FECHA", ""}}, Value::ofDate(Date())},
    });
}

TEST(Expression, Functions) {
    runCases({
        {"DTOS (FECHA)+tienda_o+ TIENDA_D", {}, C("20260115001002")},
        {"DTOC(FECHA)", {}, C("15/01/2026")},
        {"DTOC(FECHA)", {{"FECHA", ""}}, C("  /  /    ")},
        {"AT('ña', NOMBRE)", {}, N(3)},
        {"AT('x', NOMBRE) + AT('', NOMBRE)", {}, N(0)},
        {"STR(N_ALBARAN)", {}, C("      1234")},
        {"STR(IMPORTE, 8, 2)", {}, C("   12.50")},
        {"STR(2.675, 6, 2)", {}, C("  2.68")},
        {"STR(1.5)", {}, C("         2")},
        {"STR(-0.004, 5, 2)", {}, C(" 0.00")},
        {"STR(123456, 3)", {}, C("***")},
        {"UPPER(NOMBRE)", {}, C("PEÑA      ")},
        {"LOWER('ÑANDÚ Á')", {}, C("ñandú á")},
        {"SUBSTR(CODIGO, 2, 2)", {}, C("B1")},
        {"SUBSTR(CODIGO, 3)", {}, C("12  ")},
        {"SUBSTR(CODIGO, 9, 2)", {}, C("")},
        {"subs(codigo, 1, 2)", {}, C("AB")},
        {"LEFT(CODIGO, 3) + RIGHT(TRIM(CODIGO), 1)", {}, C("AB12")},
        {"LTRIM('  a ') + RTRIM(' b  ') + '|'", {}, C("a  b|")},
        {"IIF(PAGADO, 'si', 'no')", {}, C("si")},
        {"IIF(PAGADO, 'si', 'no')", {{"PAGADO", " "}}, C("no")},
        {"IIF(IMPORTE > 10, IMPORTE * 2, 0)", {}, N(25)},
        {"CHR(65) + SPACE(2) + REPLICATE('ab', 3)", {}, C("A  ababab")},
        {"STUFF('abcdef', 2, 3, 'XY')", {}, C("aXYef")},
        {"SOUNDEX('Robert') + SOUNDEX('Tymczak') + SOUNDEX('Ashcraft') + SOUNDEX('1a')", {},
         C("R163T522A2610000")},
        {"CDOW(FECHA) + CMONTH(FECHA)", {}, C("ThursdayJanuary")},
        {"DAY(FECHA) * 1000000 + DOW(FECHA) * 10000 + MONTH(FECHA) * 1000 + YEAR(FECHA)", {},
         N(15053026)},
        {"ASC('A') + LEN(NOMBRE) + ABS(-3) + INT(-3.7)", {}, N(75)},
        {"MAX(1, 2) * 10 + MIN(1, 2)", {}, N(21)},
        {"MIN(FECHA, CTOD('01/01/2026'))", {}, D(2026, 1, 1)},
        {"ROUND(2.675, 2) + ROUND(1234.5, -2)", {}, N(1202.68)},
        {"VAL('  12.5abc') + VAL('-3') + VAL('abc')", {}, N(9.5)},
        {"EMPTY(NOMBRE)", {}, L(false)},
        {"EMPTY(NOMBRE) .and. EMPTY(0) .and. EMPTY(CTOD('')) .and. EMPTY(.F.)", {{"NOMBRE", ""}},
         L(true)},
        {"RECNO()", {}, N(7)},
        {"NOTAS", {}, C("")},
    });
}

TEST(Expression, DeletedReadsTheDeletionFlag) {
    Layout layout;
    Expression e = Expression::compile("DELETED() .AND. TIPO = 'A'", layout.fields());
    std::string live = layout.record();
    std::string dead = layout.record({}, true);
    EXPECT_FALSE(e.test(RecordContext{live.data(), 1}));
    EXPECT_TRUE(e.test(RecordContext{dead.data(), 1}));
}

TEST(Expression, StaticWidthOfCharacterResults) {
    struct WidthCase {
        const char* text;
        ValueType type;
        int width;
    };
    const WidthCase cases[] = {
        {"DTOS (FECHA)+tienda_o+ TIENDA_D", ValueType::Character, 14},
        {"NOMBRE", ValueType::Character, 10},
        {"STR(N_ALBARAN)", ValueType::Character, 10},
        {"STR(IMPORTE, 8, 2)", ValueType::Character, 8},
        {"STR(IMPORTE, N_ALBARAN)", ValueType::Character, 10},
        {"SUBSTR(NOMBRE, 3, 4)", ValueType::Character, 4},
        {"SUBSTR(NOMBRE, 8, 5)", ValueType::Character, 3},
        {"SUBSTR(NOMBRE, N_ALBARAN)", ValueType::Character, 10},
        {"LEFT(NOMBRE, 3) + RIGHT(CODIGO, 2)", ValueType::Character, 5},
        {"UPPER(TRIM(NOMBRE))", ValueType::Character, 10},
        {"IIF(PAGADO, TIPO, NOMBRE)", ValueType::Character, 10},
        {"DTOC(FECHA) + CDOW(FECHA) + SOUNDEX(NOMBRE)", ValueType::Character, 23},
        {"SPACE(4) + TIPO + REPLICATE(TIPO, 3)", ValueType::Character, 8},
        {"NOMBRE - TIPO", ValueType::Character, 11},
        {"STUFF(NOMBRE, 2, 3, 'XY')", ValueType::Character, 9},
        {"N_ALBARAN", ValueType::Numeric, 0},
        {"FECHA", ValueType::Date, 0},
    };
    Layout layout;
    std::string rec = layout.record();
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.text);
        Expression e = Expression::compile(c.text, layout.fields());
        EXPECT_EQ(e.resultType(), c.type);
        EXPECT_EQ(e.resultWidth(), c.width);
        EXPECT_EQ(e.text(), c.text);
    }
    // A key expression made of fixed-width parts yields exactly its width on every record.
    Expression key = Expression::compile("DTOS (FECHA)+tienda_o+ TIENDA_D", layout.fields());
    EXPECT_EQ(key.evaluate(RecordContext{rec.data(), 1}).text.size(), 14u);
}

TEST(Expression, UnreadableExpressionsAreSyntaxErrors) {
    const char* cases[] = {
        "", "   ", "TIPO =", "(TIPO = 'A'", "TIPO = 'A')", "TIPO = 'A' TIPO", "1 2", "TIPO, TIPO",
        "XYZ", "XYZ(1)", "STR()", "STR(1, 2, 3, 4)", "SUBSTR(NOMBRE)", "DELETED(1)", "'abc",
        "{31/02/2026}", "TIPO .XOR. TIPO", "TIPO->X", "@", "'a' + 1", "FECHA + FECHA",
        "NOMBRE * 2", "-TIPO", ".NOT. 1", "1 .AND. .T.", "IIF(.T., 1, 'a')", "IIF(1, 2, 3)",
        "UPPER(1)", "DTOS(NOMBRE)", "1 $ 'a'", ".T. < .F.", "FECHA = 1", "PAGADO = 'T'",
        "MAX(.T., .F.)", "MIN(1, 'a')",
    };
    Layout layout;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            Expression::compile(text, layout.fields());
            ADD_FAILURE() << "compiled";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.code(), ErrorCode::SyntaxError);
            EXPECT_NE(e.context().find("[" + std::string(text) + "]"), std::string::npos)
                << e.context();
        }
    }
}

TEST(Expression, ConditionsMustBeLogicalAndNeedARecord) {
    Layout layout;
    std::string rec = layout.record();
    Expression number = Expression::compile("N_ALBARAN + 1", layout.fields());
    try {
        number.test(RecordContext{rec.data(), 1});
        ADD_FAILURE() << "a number passed as a condition";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TypeMismatch);
    }
    EXPECT_THROW(number.evaluate(RecordContext{}), DbfError);
    // An expression that reads no field needs no record.
    EXPECT_TRUE(Expression::compile("CTOD('01/01/2026') < {02/01/2026}", layout.fields())
                    .test(RecordContext{}));
}

TEST(Expression, EvaluatingIntoAValueReusesItForEveryRecord) {
    Layout layout;
    Expression key = Expression::compile("UPPER(NOMBRE) + STR(N_ALBARAN, 6)", layout.fields());
    Value out;
    for (const char* name : {"ana", "Íñigo"}) {
        std::string rec = layout.record({{"NOMBRE", name}});
        key.evaluate(RecordContext{rec.data(), 1}, out);
        EXPECT_EQ(out.text.size(), 16u);
    }
    EXPECT_EQ(fromFileText(out.text, TableLanguage::tlOem), "ÍÑIGO       1234");
}

}  // namespace
}  // namespace korban::store
