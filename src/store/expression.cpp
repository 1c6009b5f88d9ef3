#include "expression.h"

#include "errors.h"
#include "field_codec.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace korban::store {
namespace {

using Julian = std::int32_t;

// Longest text a function may build (SPACE, REPLICATE); keeps a stray count from eating memory.
constexpr int kMaxText = 65535;

// What a node reads while evaluating: the record, and one reusable text buffer for each node
// that builds text, so that character results need no allocation once the buffers have grown.
struct Ctx {
    const char* record;
    std::uint32_t recno;
    std::string* buffers;
};

// A compiled expression is a tree of typed nodes. The compiler checks every node's type, so a
// node is only ever asked for the kind of value it produces.
struct Node {
    ValueType type = ValueType::Logical;
    int width = 0;         // Character results: the width known when compiling
    bool varies = false;   // reads the record (fields, DELETED(), RECNO()); else it is folded
    virtual ~Node() = default;
    virtual double num(const Ctx&) const { return 0; }
    virtual Julian date(const Ctx&) const { return 0; }
    virtual bool logic(const Ctx&) const { return false; }
    virtual std::string_view str(const Ctx&) const { return {}; }
};
using NodePtr = std::unique_ptr<Node>;

// ---- value helpers -------------------------------------------------------------------------

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Numbers read from decimal text carry binary noise; two values that differ only by that noise
// are equal, as they are in dBase's decimal arithmetic.
int compareNumbers(double a, double b) {
    double tolerance = 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
    if (std::fabs(a - b) <= tolerance) return 0;
    return a < b ? -1 : 1;
}

// Character order with SET EXACT OFF: bytes compared as unsigned over the shorter length; when
// they agree, the left side equals the right side if it is at least as long (it begins with
// it), and is smaller if it is shorter.
int compareText(std::string_view l, std::string_view r) {
    size_t n = std::min(l.size(), r.size());
    int c = n == 0 ? 0 : std::memcmp(l.data(), r.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    return l.size() < r.size() ? -1 : 0;
}

template <typename T>
int compareOrdered(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// VAL(): leading blanks, an optional sign, digits and one decimal point; reading stops at the
// first other character, and text with no digits is 0.
double valueOfText(std::string_view s) {
    s = trimLeft(s);
    char buf[64];
    size_t n = 0;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') buf[n++] = '-';
        ++i;
    }
    bool point = false;
    bool digits = false;
    for (; i < s.size() && n < sizeof buf - 1; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        buf[n++] = c;
    }
    if (!digits) return 0;
    double value = 0;
    std::from_chars(buf, buf + n, value);
    return value;
}

// Rounds half away from zero at `decimals` places (negative: tens, hundreds...). The scaled
// value is nudged by a few units of its last place so that 2.675 rounds to 2.68 as written.
double roundDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    decimals = std::clamp(decimals, -15, 15);
    double power = std::pow(10.0, std::abs(decimals));
    double scaled = decimals >= 0 ? value * power : value / power;
    double magnitude = std::fabs(scaled);
    if (magnitude >= 1e15) return value;
    double rounded = std::floor(magnitude + 0.5 + magnitude * 8 * DBL_EPSILON);
    rounded = std::copysign(rounded, scaled);
    double result = decimals >= 0 ? rounded / power : rounded * power;
    return result == 0 ? 0.0 : result;   // no "-0"
}

int toCount(double v) {
    if (!(v > 0)) return 0;
    return v >= kMaxText ? kMaxText : static_cast<int>(v);
}

// STR(): right-aligned in `length`, rounded to `decimals`; a number that does not fit gives
// `length` asterisks.
void formatNumber(double value, int length, int decimals, std::string& out) {
    length = std::clamp(length, 1, 255);
    decimals = std::clamp(decimals, 0, std::max(0, length - 1));
    value = roundDecimals(value, decimals);
    char buf[320];
    const auto [end, ec] = std::isfinite(value)
                               ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals)
                               : std::to_chars_result{buf, std::errc::value_too_large};
    const auto n = static_cast<int>(end - buf);
    if (ec != std::errc() || n > length) {
        out.assign(length, '*');
        return;
    }
    out.assign(static_cast<std::size_t>(length - n), ' ');
    out.append(buf, end);
}

char soundexCode(char c) {
    switch (c) {
        case 'B': case 'F': case 'P': case 'V': return '1';
        case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
        case 'D': case 'T': return '3';
        case 'L': return '4';
        case 'M': case 'N': return '5';
        case 'R': return '6';
        default: return '0';
    }
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// American soundex: the first letter and three digits. Leading blanks are skipped, the word
// ends at the first character that is not a letter, H and W do not separate equal codes while
// vowels do; text that does not start with a letter gives "0000".
void soundex(std::string_view s, std::string& out) {
    s = trimLeft(s);
    out.assign("0000");
    if (s.empty() || !isAsciiLetter(s[0])) return;
    out[0] = asciiUpper(s[0]);
    char last = soundexCode(out[0]);
    size_t n = 1;
    for (size_t i = 1; i < s.size() && n < 4 && isAsciiLetter(s[i]); ++i) {
        char c = asciiUpper(s[i]);
        if (c == 'H' || c == 'W') continue;
        char code = soundexCode(c);
        if (code != '0' && code != last) out[n++] = code;
        last = code;
    }
}

std::string_view dayName(Julian j) {
    static constexpr std::string_view names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    int dow = Date::fromJulian(j).dayOfWeek();
    return dow == 0 ? std::string_view() : names[dow - 1];
}

std::string_view monthName(Julian j) {
    static constexpr std::string_view names[] = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
    int month = Date::fromJulian(j).month();
    return month == 0 ? std::string_view() : names[month - 1];
}

// Character text compared with a date: "dd/mm/yyyy" when it has slashes, else "YYYYMMDD".
Julian dateOfText(std::string_view s) {
    Date d = s.find('/') != std::string_view::npos ? Date::fromDmy(s) : Date::fromDtos(s);
    return d.julian();
}

// ---- leaves --------------------------------------------------------------------------------

struct ConstNode final : Node {
    Value value;
    explicit ConstNode(Value v) : value(std::move(v)) {
        type = value.type;
        width = type == ValueType::Character ? static_cast<int>(value.text.size()) : 0;
    }
    double num(const Ctx&) const override { return value.number; }
    Julian date(const Ctx&) const override { return value.date.julian(); }
    bool logic(const Ctx&) const override { return value.logical; }
    std::string_view str(const Ctx&) const override { return value.text; }
};

// Field nodes read their bytes straight from the record at the offset found when compiling.
struct FieldNode : Node {
    int at;   // index in the record (1 + field offset)
    FieldNode(ValueType t, int offset, int w) : at(1 + offset) {
        type = t;
        width = w;
        varies = true;
    }
    std::string_view raw(const Ctx& c) const { return {c.record + at, static_cast<size_t>(width)}; }
};

struct CharacterField final : FieldNode {
    using FieldNode::FieldNode;
    std::string_view str(const Ctx& c) const override { return raw(c); }
};

struct NumericField final : FieldNode {
    using FieldNode::FieldNode;
    double num(const Ctx& c) const override { return decodeNumeric(raw(c)); }
};

struct DateField final : FieldNode {
    using FieldNode::FieldNode;
    Julian date(const Ctx& c) const override { return decodeDate(raw(c)).julian(); }
};

struct LogicalField final : FieldNode {
    using FieldNode::FieldNode;
    bool logic(const Ctx& c) const override { return decodeLogical(c.record[at]).value_or(false); }
};

// ---- comparisons ---------------------------------------------------------------------------

enum class Relation : std::uint8_t { Equal, Exact, NotEqual, Less, LessEqual, Greater, GreaterEqual };

bool holds(Relation rel, int c) {
    switch (rel) {
        case Relation::Equal:
        case Relation::Exact: return c == 0;
        case Relation::NotEqual: return c != 0;
        case Relation::Less: return c < 0;
        case Relation::LessEqual: return c <= 0;
        case Relation::Greater: return c > 0;
        case Relation::GreaterEqual: return c >= 0;
    }
    return false;
}

// Both operands have the same type here; mixed comparisons got a conversion node on their
// character side when compiled.
struct CompareNode final : Node {
    Relation rel;
    ValueType operands;
    NodePtr l, r;
    CompareNode(Relation relation, NodePtr left, NodePtr right)
        : rel(relation), operands(left->type), l(std::move(left)), r(std::move(right)) {
        type = ValueType::Logical;
        varies = l->varies || r->varies;
    }
    bool logic(const Ctx& c) const override {
        switch (operands) {
            case ValueType::Numeric: return holds(rel, compareNumbers(l->num(c), r->num(c)));
            case ValueType::Date: return holds(rel, compareOrdered(l->date(c), r->date(c)));
            case ValueType::Logical: return holds(rel, compareOrdered(l->logic(c), r->logic(c)));
            case ValueType::Character: {
                std::string_view a = l->str(c);
                std::string_view b = r->str(c);
                if (rel == Relation::Exact) return a == b;
                return holds(rel, compareText(a, b));
            }
        }
        return false;
    }
};

// ---- operators and functions ---------------------------------------------------------------

enum class Op : std::uint8_t {
    Deleted, Recno,
    Neg, Not, And, Or,
    AddN, SubN, MulN, DivN, ModN, Concat, ConcatMove, AddDN, AddND, SubDN, SubDD,
    Contains, TextToDate,
    Abs, Asc, At, Cdow, Chr, Cmonth, Ctod, Day, Dow, Dtoc, Dtos, Empty, Iif, Int, Left, Len,
    Lower, Ltrim, Max, Min, Month, Replicate, Right, Round, Rtrim, Soundex, Space, Str, Stuff,
    Substr, Upper, Val, Year,
};

struct OpNode final : Node {
    Op op;
    TableLanguage language = TableLanguage::tlOem;
    int buffer = -1;   // index of this node's text buffer, when it builds text
    int argc = 0;
    std::array<NodePtr, 4> arg;

    OpNode(Op o, ValueType t, std::vector<NodePtr> args) : op(o) {
        type = t;
        argc = static_cast<int>(args.size());
        for (int i = 0; i < argc; ++i) {
            varies = varies || args[i]->varies;
            arg[i] = std::move(args[i]);
        }
        varies = varies || op == Op::Deleted || op == Op::Recno;
    }

    double num(const Ctx& c) const override;
    Julian date(const Ctx& c) const override;
    bool logic(const Ctx& c) const override;
    std::string_view str(const Ctx& c) const override;

    double n(int i, const Ctx& c) const { return arg[i]->num(c); }
    Julian d(int i, const Ctx& c) const { return arg[i]->date(c); }
    std::string_view s(int i, const Ctx& c) const { return arg[i]->str(c); }
};

double OpNode::num(const Ctx& c) const {
    switch (op) {
        case Op::Recno: return c.recno;
        case Op::Neg: return -n(0, c);
        case Op::AddN: return n(0, c) + n(1, c);
        case Op::SubN: return n(0, c) - n(1, c);
        case Op::MulN: return n(0, c) * n(1, c);
        case Op::DivN: {
            double divisor = n(1, c);
            return divisor == 0 ? 0 : n(0, c) / divisor;
        }
        case Op::ModN: {
            // xBase MOD takes the sign of the divisor; MOD(x, 0) is x.
            double a = n(0, c), b = n(1, c);
            return b == 0 ? a : a - b * std::floor(a / b);
        }
        case Op::SubDD: {
            Julian a = d(0, c), b = d(1, c);
            return a == 0 || b == 0 ? 0 : a - b;
        }
        case Op::Abs: return std::fabs(n(0, c));
        case Op::Asc: {
            std::string_view t = s(0, c);
            return t.empty() ? 0 : static_cast<unsigned char>(t[0]);
        }
        case Op::At: {
            std::string_view needle = s(0, c);
            std::string_view hay = s(1, c);
            size_t pos = needle.empty() ? std::string_view::npos : hay.find(needle);
            return pos == std::string_view::npos ? 0 : static_cast<double>(pos + 1);
        }
        case Op::Day: return Date::fromJulian(d(0, c)).day();
        case Op::Dow: return Date::fromJulian(d(0, c)).dayOfWeek();
        case Op::Month: return Date::fromJulian(d(0, c)).month();
        case Op::Year: return Date::fromJulian(d(0, c)).year();
        case Op::Iif: return arg[0]->logic(c) ? n(1, c) : n(2, c);
        case Op::Int: return std::trunc(n(0, c));
        case Op::Len: return static_cast<double>(s(0, c).size());
        case Op::Max: return std::max(n(0, c), n(1, c));
        case Op::Min: return std::min(n(0, c), n(1, c));
        case Op::Round: return roundDecimals(n(0, c), static_cast<int>(n(1, c)));
        case Op::Val: return valueOfText(s(0, c));
        default: return 0;
    }
}

Julian OpNode::date(const Ctx& c) const {
    switch (op) {
        case Op::AddDN:
        case Op::SubDN: {
            Julian j = d(0, c);
            auto days = static_cast<Julian>(std::trunc(n(1, c)));
            return j == 0 ? 0 : (op == Op::AddDN ? j + days : j - days);
        }
        case Op::AddND: {
            Julian j = d(1, c);
            return j == 0 ? 0 : j + static_cast<Julian>(std::trunc(n(0, c)));
        }
        case Op::TextToDate: return dateOfText(s(0, c));
        case Op::Ctod: return Date::fromDmy(s(0, c)).julian();
        case Op::Iif: return arg[0]->logic(c) ? d(1, c) : d(2, c);
        case Op::Max: return std::max(d(0, c), d(1, c));
        case Op::Min: return std::min(d(0, c), d(1, c));
        default: return 0;
    }
}

bool OpNode::logic(const Ctx& c) const {
    switch (op) {
        case Op::Deleted: return c.record[0] == '*';
        case Op::Not: return !arg[0]->logic(c);
        case Op::And: return arg[0]->logic(c) && arg[1]->logic(c);
        case Op::Or: return arg[0]->logic(c) || arg[1]->logic(c);
        case Op::Contains: {
            std::string_view needle = s(0, c);
            return !needle.empty() && s(1, c).find(needle) != std::string_view::npos;
        }
        case Op::Iif: return arg[0]->logic(c) ? arg[1]->logic(c) : arg[2]->logic(c);
        case Op::Empty:
            switch (arg[0]->type) {
                case ValueType::Character: return trimRight(s(0, c)).empty();
                case ValueType::Numeric: return n(0, c) == 0;
                case ValueType::Date: return d(0, c) == 0;
                case ValueType::Logical: return !arg[0]->logic(c);
            }
            return false;
        default: return false;
    }
}

std::string_view OpNode::str(const Ctx& c) const {
    switch (op) {
        case Op::Ltrim: return trimLeft(s(0, c));
        case Op::Rtrim: return trimRight(s(0, c));
        case Op::Cdow: return dayName(d(0, c));
        case Op::Cmonth: return monthName(d(0, c));
        case Op::Iif: return arg[0]->logic(c) ? s(1, c) : s(2, c);
        case Op::Max:
        case Op::Min: {
            std::string_view a = s(0, c), b = s(1, c);
            bool leftWins = op == Op::Max ? compareText(a, b) >= 0 : compareText(a, b) <= 0;
            return leftWins ? a : b;
        }
        case Op::Left: {
            std::string_view t = s(0, c);
            return t.substr(0, toCount(n(1, c)));
        }
        case Op::Right: {
            std::string_view t = s(0, c);
            size_t count = std::min<size_t>(toCount(n(1, c)), t.size());
            return t.substr(t.size() - count);
        }
        case Op::Substr: {
            std::string_view t = s(0, c);
            size_t start = std::max(toCount(n(1, c)), 1) - 1;
            if (start >= t.size()) return {};
            return argc == 3 ? t.substr(start, toCount(n(2, c))) : t.substr(start);
        }
        default: break;
    }
    std::string& out = c.buffers[buffer];
    switch (op) {
        case Op::Concat: {
            std::string_view a = s(0, c), b = s(1, c);
            out.assign(a);
            out.append(b);
            break;
        }
        case Op::ConcatMove: {
            // "-" joins the texts and moves the left side's trailing blanks to the end.
            std::string_view a = s(0, c), b = s(1, c);
            std::string_view kept = trimRight(a);
            out.assign(kept);
            out.append(b);
            out.append(a.size() - kept.size(), ' ');
            break;
        }
        case Op::Chr: out.assign(1, static_cast<char>(static_cast<unsigned>(toCount(n(0, c))) & 0xFF)); break;
        case Op::Dtoc: out = Date::fromJulian(d(0, c)).dmy(); break;
        case Op::Dtos: out = Date::fromJulian(d(0, c)).dtos(); break;
        case Op::Lower:
        case Op::Upper: {
            std::string_view t = s(0, c);
            out.resize(t.size());
            for (size_t i = 0; i < t.size(); ++i)
                out[i] = op == Op::Upper ? upperByte(t[i], language) : lowerByte(t[i], language);
            break;
        }
        case Op::Replicate: {
            std::string_view t = s(0, c);
            int times = toCount(n(1, c));
            out.clear();
            for (int i = 0; i < times && out.size() + t.size() <= kMaxText; ++i) out.append(t);
            break;
        }
        case Op::Soundex: soundex(s(0, c), out); break;
        case Op::Space: out.assign(toCount(n(0, c)), ' '); break;
        case Op::Str:
            formatNumber(n(0, c), argc > 1 ? static_cast<int>(n(1, c)) : 10,
                         argc > 2 ? static_cast<int>(n(2, c)) : 0, out);
            break;
        case Op::Stuff: {
            std::string_view t = s(0, c);
            size_t start = std::min<size_t>(std::max(toCount(n(1, c)), 1) - 1, t.size());
            size_t removed = std::min<size_t>(toCount(n(2, c)), t.size() - start);
            std::string_view insert = s(3, c);
            out.assign(t.substr(0, start));
            out.append(insert);
            out.append(t.substr(start + removed));
            break;
        }
        default: out.clear(); break;
    }
    return out;
}

void readValue(const Node& node, const Ctx& c, Value& out) {
    out.type = node.type;
    switch (node.type) {
        case ValueType::Character: {
            std::string_view t = node.str(c);
            out.text.assign(t.data(), t.size());
            break;
        }
        case ValueType::Numeric: out.number = node.num(c); break;
        case ValueType::Date: out.date = Date::fromJulian(node.date(c)); break;
        case ValueType::Logical: out.logical = node.logic(c); break;
    }
}

// One text buffer per node that builds text, shared by all expressions evaluated on a thread.
std::string* threadBuffers(int count) {
    thread_local std::vector<std::string> pool;
    if (static_cast<int>(pool.size()) < count) pool.resize(count);
    return pool.data();
}

// ---- compiler ------------------------------------------------------------------------------

enum class Tok : std::uint8_t {
    End, Number, String, DateLiteral, Name, LParen, RParen, Comma,
    Plus, Minus, Star, Slash, Percent,
    Equal, Exact, NotEqual, Less, LessEqual, Greater, GreaterEqual, Dollar,
    And, Or, Not, True, False,
};

struct Token {
    Tok kind = Tok::End;
    size_t pos = 0;            // 0-based offset in the text
    std::string_view lexeme;   // names, string and date literal contents
    double number = 0;
};

struct FunctionInfo {
    std::string_view name;
    Op op;
    int minArgs;
    int maxArgs;
};

constexpr FunctionInfo kFunctions[] = {
    {"ABS", Op::Abs, 1, 1},       {"ASC", Op::Asc, 1, 1},         {"AT", Op::At, 2, 2},
    {"CDOW", Op::Cdow, 1, 1},     {"CHR", Op::Chr, 1, 1},         {"CMONTH", Op::Cmonth, 1, 1},
    {"CTOD", Op::Ctod, 1, 1},     {"DAY", Op::Day, 1, 1},         {"DELETED", Op::Deleted, 0, 0},
    {"DOW", Op::Dow, 1, 1},       {"DTOC", Op::Dtoc, 1, 1},       {"DTOS", Op::Dtos, 1, 1},
    {"EMPTY", Op::Empty, 1, 1},   {"IIF", Op::Iif, 3, 3},         {"INT", Op::Int, 1, 1},
    {"LEFT", Op::Left, 2, 2},     {"LEN", Op::Len, 1, 1},         {"LOWER", Op::Lower, 1, 1},
    {"LTRIM", Op::Ltrim, 1, 1},   {"MAX", Op::Max, 2, 2},         {"MIN", Op::Min, 2, 2},
    {"MOD", Op::ModN, 2, 2},      {"MONTH", Op::Month, 1, 1},     {"RECNO", Op::Recno, 0, 0},
    {"REPLICATE", Op::Replicate, 2, 2}, {"RIGHT", Op::Right, 2, 2}, {"ROUND", Op::Round, 2, 2},
    {"RTRIM", Op::Rtrim, 1, 1},   {"SOUNDEX", Op::Soundex, 1, 1}, {"SPACE", Op::Space, 1, 1},
    {"STR", Op::Str, 1, 3},       {"STUFF", Op::Stuff, 4, 4},     {"SUBSTR", Op::Substr, 2, 3},
    {"TRIM", Op::Rtrim, 1, 1},    {"UPPER", Op::Upper, 1, 1},     {"VAL", Op::Val, 1, 1},
    {"YEAR", Op::Year, 1, 1},
};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// Function names match in full or, as in dBase, by their first four letters or more.
const FunctionInfo* findFunction(std::string_view name) {
    const FunctionInfo* found = nullptr;
    for (const FunctionInfo& f : kFunctions) {
        if (sameName(f.name, name)) return &f;
        if (name.size() >= 4 && name.size() < f.name.size() &&
            sameName(f.name.substr(0, name.size()), name)) {
            if (found) return nullptr;
            found = &f;
        }
    }
    return found;
}

std::string_view typeName(ValueType t) {
    switch (t) {
        case ValueType::Character: return "Character";
        case ValueType::Numeric: return "Numeric";
        case ValueType::Date: return "Date";
        case ValueType::Logical: return "Logical";
    }
    return "";
}

// Operators whose text result is built in a buffer; the others return a part of an argument.
bool buildsText(Op op) {
    switch (op) {
        case Op::Concat: case Op::ConcatMove: case Op::Chr: case Op::Dtoc: case Op::Dtos:
        case Op::Lower: case Op::Upper: case Op::Replicate: case Op::Soundex: case Op::Space:
        case Op::Str: case Op::Stuff:
            return true;
        default:
            return false;
    }
}

bool isNameStart(char c) { return isAsciiLetter(c) || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    Parser(std::string_view text, std::span<const FieldDef> fields, TableLanguage language)
        : text_(text), fields_(fields), language_(language) {
        advance();
    }

    NodePtr parse() {
        if (token_.kind == Tok::End) fail(0, "empty expression");
        NodePtr root = orExpr();
        if (token_.kind != Tok::End) fail(token_.pos, "unexpected text");
        return root;
    }

    int buffers() const { return buffers_; }

private:
    [[noreturn]] void fail(size_t pos, std::string_view reason) const {
        throw DbfError(ErrorCode::SyntaxError, "[" + std::string(text_) + "] " +
                                                   std::string(reason) + " at " +
                                                   std::to_string(pos + 1));
    }

    // ---- lexer ----

    void advance() { token_ = lex(); }

    Token lex() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        Token t;
        t.pos = pos_;
        if (pos_ >= text_.size()) return t;
        char c = text_[pos_];
        auto next = [&](size_t k) { return pos_ + k < text_.size() ? text_[pos_ + k] : '\0'; };
        auto simple = [&](Tok kind, size_t length) {
            t.kind = kind;
            pos_ += length;
            return t;
        };
        if (isDigit(c) || (c == '.' && isDigit(next(1)))) return lexNumber(t);
        if (c == '.') return lexDotted(t);
        if (isNameStart(c)) {
            size_t end = pos_;
            while (end < text_.size() && isNameChar(text_[end])) ++end;
            t.kind = Tok::Name;
            t.lexeme = text_.substr(pos_, end - pos_);
            pos_ = end;
            return t;
        }
        switch (c) {
            case '\'': return lexDelimited(t, '\'', Tok::String);
            case '"': return lexDelimited(t, '"', Tok::String);
            case '[': return lexDelimited(t, ']', Tok::String);
            case '{': return lexDelimited(t, '}', Tok::DateLiteral);
            case '(': return simple(Tok::LParen, 1);
            case ')': return simple(Tok::RParen, 1);
            case ',': return simple(Tok::Comma, 1);
            case '+': return simple(Tok::Plus, 1);
            case '-': return simple(Tok::Minus, 1);
            case '*': return simple(Tok::Star, 1);
            case '/': return simple(Tok::Slash, 1);
            case '%': return simple(Tok::Percent, 1);
            case '$': return simple(Tok::Dollar, 1);
            case '#': return simple(Tok::NotEqual, 1);
            case '=': return next(1) == '=' ? simple(Tok::Exact, 2) : simple(Tok::Equal, 1);
            case '!': return next(1) == '=' ? simple(Tok::NotEqual, 2) : simple(Tok::Not, 1);
            case '<':
                if (next(1) == '>') return simple(Tok::NotEqual, 2);
                return next(1) == '=' ? simple(Tok::LessEqual, 2) : simple(Tok::Less, 1);
            case '>': return next(1) == '=' ? simple(Tok::GreaterEqual, 2) : simple(Tok::Greater, 1);
            default: fail(pos_, "unexpected character");
        }
    }

    Token lexNumber(Token t) {
        size_t end = pos_;
        while (end < text_.size() && isDigit(text_[end])) ++end;
        // A point followed by a letter starts an operator ("1.AND.") and is not a decimal point.
        if (end < text_.size() && text_[end] == '.' &&
            !(end + 1 < text_.size() && isAsciiLetter(text_[end + 1]))) {
            ++end;
            while (end < text_.size() && isDigit(text_[end])) ++end;
        }
        t.number = valueOfText(text_.substr(pos_, end - pos_));
        t.kind = Tok::Number;
        pos_ = end;
        return t;
    }

    Token lexDotted(Token t) {
        size_t end = pos_ + 1;
        while (end < text_.size() && isAsciiLetter(text_[end])) ++end;
        if (end >= text_.size() || text_[end] != '.') fail(pos_, "unknown operator");
        std::string_view word = text_.substr(pos_ + 1, end - pos_ - 1);
        static constexpr std::pair<std::string_view, Tok> words[] = {
            {"AND", Tok::And},   {"OR", Tok::Or},         {"NOT", Tok::Not},
            {"T", Tok::True},    {"TRUE", Tok::True},     {"Y", Tok::True},
            {"F", Tok::False},   {"FALSE", Tok::False},   {"N", Tok::False},
        };
        for (const auto& [name, kind] : words) {
            if (sameName(name, word)) {
                t.kind = kind;
                pos_ = end + 1;
                return t;
            }
        }
        fail(pos_, "unknown operator");
    }

    Token lexDelimited(Token t, char close, Tok kind) {
        size_t end = text_.find(close, pos_ + 1);
        if (end == std::string_view::npos) fail(pos_, "unterminated literal");
        t.kind = kind;
        t.lexeme = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return t;
    }

    // ---- grammar: .OR. < .AND. < .NOT. < comparisons < + - < * / % < unary < primary ----

    NodePtr orExpr() {
        NodePtr left = andExpr();
        while (token_.kind == Tok::Or) {
            size_t at = token_.pos;
            advance();
            left = logical(Op::Or, std::move(left), andExpr(), at);
        }
        return left;
    }

    NodePtr andExpr() {
        NodePtr left = notExpr();
        while (token_.kind == Tok::And) {
            size_t at = token_.pos;
            advance();
            left = logical(Op::And, std::move(left), notExpr(), at);
        }
        return left;
    }

    NodePtr notExpr() {
        if (token_.kind != Tok::Not) return comparison();
        size_t at = token_.pos;
        advance();
        NodePtr operand = notExpr();
        require(*operand, ValueType::Logical, at);
        return make(Op::Not, ValueType::Logical, list(std::move(operand)));
    }

    NodePtr comparison() {
        NodePtr left = additive();
        for (;;) {
            Tok kind = token_.kind;
            size_t at = token_.pos;
            if (kind == Tok::Dollar) {
                advance();
                NodePtr right = additive();
                require(*left, ValueType::Character, at);
                require(*right, ValueType::Character, at);
                left = make(Op::Contains, ValueType::Logical, list(std::move(left), std::move(right)));
                continue;
            }
            std::optional<Relation> rel = relationOf(kind);
            if (!rel) return left;
            advance();
            left = compare(*rel, std::move(left), additive(), at);
        }
    }

    static std::optional<Relation> relationOf(Tok kind) {
        switch (kind) {
            case Tok::Equal: return Relation::Equal;
            case Tok::Exact: return Relation::Exact;
            case Tok::NotEqual: return Relation::NotEqual;
            case Tok::Less: return Relation::Less;
            case Tok::LessEqual: return Relation::LessEqual;
            case Tok::Greater: return Relation::Greater;
            case Tok::GreaterEqual: return Relation::GreaterEqual;
            default: return std::nullopt;
        }
    }

    NodePtr additive() {
        NodePtr left = multiplicative();
        while (token_.kind == Tok::Plus || token_.kind == Tok::Minus) {
            bool plus = token_.kind == Tok::Plus;
            size_t at = token_.pos;
            advance();
            NodePtr right = multiplicative();
            left = plus ? add(std::move(left), std::move(right), at)
                        : subtract(std::move(left), std::move(right), at);
        }
        return left;
    }

    NodePtr multiplicative() {
        NodePtr left = unary();
        for (;;) {
            Op op;
            switch (token_.kind) {
                case Tok::Star: op = Op::MulN; break;
                case Tok::Slash: op = Op::DivN; break;
                case Tok::Percent: op = Op::ModN; break;
                default: return left;
            }
            size_t at = token_.pos;
            advance();
            NodePtr right = unary();
            require(*left, ValueType::Numeric, at);
            require(*right, ValueType::Numeric, at);
            left = make(op, ValueType::Numeric, list(std::move(left), std::move(right)));
        }
    }

    NodePtr unary() {
        if (token_.kind != Tok::Minus && token_.kind != Tok::Plus) return primary();
        bool minus = token_.kind == Tok::Minus;
        size_t at = token_.pos;
        advance();
        NodePtr operand = unary();
        require(*operand, ValueType::Numeric, at);
        return minus ? make(Op::Neg, ValueType::Numeric, list(std::move(operand))) : std::move(operand);
    }

    NodePtr primary() {
        Token t = token_;
        switch (t.kind) {
            case Tok::Number: advance(); return constant(Value::numeric(t.number));
            case Tok::True: advance(); return constant(Value::boolean(true));
            case Tok::False: advance(); return constant(Value::boolean(false));
            case Tok::String:
                advance();
                return constant(Value::character(toFileText(t.lexeme, language_)));
            case Tok::DateLiteral: advance(); return dateLiteral(t);
            case Tok::LParen: {
                advance();
                NodePtr inner = orExpr();
                if (token_.kind != Tok::RParen) fail(token_.pos, "missing )");
                advance();
                return inner;
            }
            case Tok::Name: {
                advance();
                if (token_.kind == Tok::LParen) return call(t);
                return field(t);
            }
            case Tok::End: fail(t.pos, "incomplete expression");
            default: fail(t.pos, "unexpected operator");
        }
    }

    NodePtr dateLiteral(const Token& t) {
        Date d = Date::fromDmy(t.lexeme);
        bool blank = t.lexeme.find_first_not_of(" /") == std::string_view::npos;
        if (d.isBlank() && !blank) fail(t.pos, "invalid date");
        return constant(Value::ofDate(d));
    }

    NodePtr field(const Token& t) {
        for (const FieldDef& f : fields_) {
            if (!sameName(trimRight(f.name), t.lexeme)) continue;
            switch (f.type) {
                case FieldType::Character:
                    return std::make_unique<CharacterField>(ValueType::Character, f.offset, f.width);
                case FieldType::Numeric:
                case FieldType::Float:
                    return std::make_unique<NumericField>(ValueType::Numeric, f.offset, f.width);
                case FieldType::Date:
                    return std::make_unique<DateField>(ValueType::Date, f.offset, f.width);
                case FieldType::Logical:
                    return std::make_unique<LogicalField>(ValueType::Logical, f.offset, f.width);
                case FieldType::Memo:
                    // Memo contents live in another file; in an expression a memo is empty text.
                    return constant(Value::character(""));
            }
        }
        fail(t.pos, "unknown field " + std::string(t.lexeme));
    }

    NodePtr call(const Token& name) {
        const FunctionInfo* f = findFunction(name.lexeme);
        if (!f) fail(name.pos, "unknown function " + std::string(name.lexeme));
        advance();   // (
        std::vector<NodePtr> args;
        if (token_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(orExpr());
                if (token_.kind != Tok::Comma) break;
                advance();
            }
        }
        if (token_.kind != Tok::RParen) fail(token_.pos, "missing )");
        advance();
        int count = static_cast<int>(args.size());
        if (count < f->minArgs || count > f->maxArgs)
            fail(name.pos, "wrong number of arguments to " + std::string(f->name));
        return function(*f, std::move(args), name.pos);
    }

    // ---- typing ----

    void require(const Node& n, ValueType t, size_t at) const {
        if (n.type != t)
            fail(at, std::string(typeName(t)) + " expected, " + std::string(typeName(n.type)) +
                         " found");
    }

    static std::vector<NodePtr> list(NodePtr a) {
        std::vector<NodePtr> v;
        v.push_back(std::move(a));
        return v;
    }
    static std::vector<NodePtr> list(NodePtr a, NodePtr b) {
        std::vector<NodePtr> v = list(std::move(a));
        v.push_back(std::move(b));
        return v;
    }

    NodePtr constant(Value v) { return std::make_unique<ConstNode>(std::move(v)); }

    // Builds an operator node; one that reads nothing of the record is evaluated right away
    // and kept as a constant (CTOD('01/01/2026') costs nothing per record).
    NodePtr make(Op op, ValueType type, std::vector<NodePtr> args, int width = 0) {
        auto node = std::make_unique<OpNode>(op, type, std::move(args));
        node->width = type == ValueType::Character ? std::max(width, 0) : 0;
        node->language = language_;
        if (buildsText(op)) node->buffer = buffers_++;
        return fold(std::move(node));
    }

    NodePtr fold(NodePtr node) {
        if (node->varies) return node;
        std::vector<std::string> scratch(buffers_);
        Value v;
        readValue(*node, Ctx{nullptr, 0, scratch.data()}, v);
        return constant(std::move(v));
    }

    static std::optional<double> constantNumber(const Node& n) {
        auto* c = dynamic_cast<const ConstNode*>(&n);
        if (!c || c->type != ValueType::Numeric) return std::nullopt;
        return c->value.number;
    }

    NodePtr logical(Op op, NodePtr left, NodePtr right, size_t at) {
        require(*left, ValueType::Logical, at);
        require(*right, ValueType::Logical, at);
        return make(op, ValueType::Logical, list(std::move(left), std::move(right)));
    }

    NodePtr compare(Relation rel, NodePtr left, NodePtr right, size_t at) {
        // Numbers and dates compare with text by reading the text as a number or a date: scopes
        // are built from a numeric field's key text ("N_ALBARAN==\"      1234\"").
        auto convert = [&](NodePtr& side, ValueType other) {
            if (side->type != ValueType::Character) return;
            if (other == ValueType::Numeric)
                side = make(Op::Val, ValueType::Numeric, list(std::move(side)));
            else if (other == ValueType::Date)
                side = make(Op::TextToDate, ValueType::Date, list(std::move(side)));
        };
        convert(left, right->type);
        convert(right, left->type);
        if (left->type != right->type)
            fail(at, "cannot compare " + std::string(typeName(left->type)) + " with " +
                         std::string(typeName(right->type)));
        if (left->type == ValueType::Logical && rel != Relation::Equal &&
            rel != Relation::Exact && rel != Relation::NotEqual)
            fail(at, "logical values have no order");
        return fold(std::make_unique<CompareNode>(rel, std::move(left), std::move(right)));
    }

    NodePtr add(NodePtr left, NodePtr right, size_t at) {
        ValueType l = left->type, r = right->type;
        if (l == ValueType::Numeric && r == ValueType::Numeric)
            return make(Op::AddN, l, list(std::move(left), std::move(right)));
        if (l == ValueType::Character && r == ValueType::Character) {
            int width = left->width + right->width;
            return make(Op::Concat, l, list(std::move(left), std::move(right)), width);
        }
        if (l == ValueType::Date && r == ValueType::Numeric)
            return make(Op::AddDN, l, list(std::move(left), std::move(right)));
        if (l == ValueType::Numeric && r == ValueType::Date)
            return make(Op::AddND, r, list(std::move(left), std::move(right)));
        fail(at, "cannot add " + std::string(typeName(r)) + " to " + std::string(typeName(l)));
    }

    NodePtr subtract(NodePtr left, NodePtr right, size_t at) {
        ValueType l = left->type, r = right->type;
        if (l == ValueType::Numeric && r == ValueType::Numeric)
            return make(Op::SubN, l, list(std::move(left), std::move(right)));
        if (l == ValueType::Character && r == ValueType::Character) {
            int width = left->width + right->width;
            return make(Op::ConcatMove, l, list(std::move(left), std::move(right)), width);
        }
        if (l == ValueType::Date && r == ValueType::Numeric)
            return make(Op::SubDN, l, list(std::move(left), std::move(right)));
        if (l == ValueType::Date && r == ValueType::Date)
            return make(Op::SubDD, ValueType::Numeric, list(std::move(left), std::move(right)));
        fail(at, "cannot subtract " + std::string(typeName(r)) + " from " +
                     std::string(typeName(l)));
    }

    NodePtr function(const FunctionInfo& f, std::vector<NodePtr> args, size_t at) {
        auto [type, width] = resultOf(f.op, args, at);
        return make(f.op, type, std::move(args), width);
    }

    // Checks a function's arguments against its signature ("CNN": Character, Numeric, Numeric)
    // and works out its result type and, for text, the width known now.
    std::pair<ValueType, int> resultOf(Op op, const std::vector<NodePtr>& args, size_t at) const {
        auto check = [&](std::string_view signature) {
            for (size_t i = 0; i < args.size(); ++i) {
                char want = signature[i];
                ValueType t = want == 'C'   ? ValueType::Character
                              : want == 'N' ? ValueType::Numeric
                                            : ValueType::Date;
                require(*args[i], t, at);
            }
        };
        auto count = [&](size_t i) -> std::optional<int> {
            std::optional<double> v = i < args.size() ? constantNumber(*args[i]) : std::nullopt;
            return v ? std::optional<int>(toCount(*v)) : std::nullopt;
        };
        const ValueType C = ValueType::Character, N = ValueType::Numeric, D = ValueType::Date,
                        L = ValueType::Logical;
        int source = args.empty() ? 0 : args[0]->width;
        switch (op) {
            case Op::Abs: case Op::Int: check("N"); return {N, 0};
            case Op::Asc: case Op::Len: case Op::Val: check("C"); return {N, 0};
            case Op::At: check("CC"); return {N, 0};
            case Op::Cdow: case Op::Cmonth: check("D"); return {C, 9};
            case Op::Chr: check("N"); return {C, 1};
            case Op::Ctod: check("C"); return {D, 0};
            case Op::Day: case Op::Dow: case Op::Month: case Op::Year: check("D"); return {N, 0};
            case Op::Deleted: case Op::Empty: return {L, 0};
            case Op::Recno: return {N, 0};
            case Op::Dtoc: check("D"); return {C, 10};
            case Op::Dtos: check("D"); return {C, 8};
            case Op::Iif:
                require(*args[0], L, at);
                if (args[1]->type != args[2]->type) fail(at, "IIF branches of different types");
                return {args[1]->type, std::max(args[1]->width, args[2]->width)};
            case Op::Left: case Op::Right:
                check("CN");
                return {C, std::min(source, count(1).value_or(source))};
            case Op::Lower: case Op::Upper: case Op::Ltrim: case Op::Rtrim:
                check("C");
                return {C, source};
            case Op::Max: case Op::Min:
                if (args[0]->type == L) fail(at, "MAX and MIN need numbers, dates or text");
                require(*args[1], args[0]->type, at);
                return {args[0]->type, std::max(args[0]->width, args[1]->width)};
            case Op::ModN: case Op::Round: check("NN"); return {N, 0};
            case Op::Replicate: {
                check("CN");
                std::optional<int> times = count(1);
                return {C, times ? std::min(source * *times, kMaxText) : source};
            }
            case Op::Soundex: check("C"); return {C, 4};
            case Op::Space: check("N"); return {C, count(0).value_or(0)};
            case Op::Str: {
                check("NNN");
                std::optional<double> length = args.size() > 1 ? constantNumber(*args[1]) : 10.0;
                return {C, length ? std::clamp(static_cast<int>(*length), 1, 255) : 10};
            }
            case Op::Stuff:
                check("CNNC");
                return {C, source - std::min(count(2).value_or(0), source) + args[3]->width};
            case Op::Substr: {
                check("CNN");
                int start = std::max(count(1).value_or(1), 1);
                int rest = std::max(source - start + 1, 0);
                return {C, std::min(rest, count(2).value_or(rest))};
            }
            default: fail(at, "unknown function");
        }
    }

    std::string_view text_;
    std::span<const FieldDef> fields_;
    TableLanguage language_;
    size_t pos_ = 0;
    Token token_;
    int buffers_ = 0;
};

}  // namespace

struct Expression::Impl {
    std::string text;
    NodePtr root;
    int buffers = 0;
};

Expression::Expression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Expression Expression::compile(std::string_view text, std::span<const FieldDef> fields,
                               TableLanguage language) {
    auto impl = std::make_unique<Impl>();
    impl->text = std::string(text);
    Parser parser(impl->text, fields, language);
    impl->root = parser.parse();
    impl->buffers = parser.buffers();
    return Expression(std::move(impl));
}

void Expression::evaluate(const RecordContext& context, Value& out) const {
    if (!context.record && impl_->root->varies)
        throw DbfError(ErrorCode::NoCurrentRecord, "[" + impl_->text + "]");
    readValue(*impl_->root, Ctx{context.record, context.recno, threadBuffers(impl_->buffers)}, out);
}

Value Expression::evaluate(const RecordContext& context) const {
    Value v;
    evaluate(context, v);
    return v;
}

bool Expression::test(const RecordContext& context) const {
    if (impl_->root->type != ValueType::Logical)
        throw DbfError(ErrorCode::TypeMismatch, "[" + impl_->text + "] is not a condition");
    if (!context.record && impl_->root->varies)
        throw DbfError(ErrorCode::NoCurrentRecord, "[" + impl_->text + "]");
    return impl_->root->logic(Ctx{context.record, context.recno, threadBuffers(impl_->buffers)});
}

ValueType Expression::resultType() const { return impl_->root->type; }

int Expression::resultWidth() const {
    return impl_->root->type == ValueType::Character ? impl_->root->width : 0;
}

const std::string& Expression::text() const { return impl_->text; }

}  // namespace korban::store
