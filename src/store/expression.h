// The xBase expression language of key expressions, FOR conditions, scopes and filters.
// An expression is compiled once against a table's field list and then evaluated on raw
// record bytes, so filters and index maintenance never decode a whole record.
//
// Character values are handled in the table's own code page (the bytes the file holds):
// literals are converted from UTF-8 when compiled, and index keys come out exactly as other
// dBase software would build them.
#pragma once

#include "codepage.h"
#include "types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace korban::store {

enum class ValueType { Character, Numeric, Date, Logical };

struct Value {
    ValueType type = ValueType::Logical;
    std::string text;      // Character: file bytes, trailing blanks kept as xBase keeps them
    double number = 0;     // Numeric
    Date date;             // Date (blank allowed)
    bool logical = false;  // Logical

    static Value character(std::string s) { Value v; v.type = ValueType::Character; v.text = std::move(s); return v; }
    static Value numeric(double n) { Value v; v.type = ValueType::Numeric; v.number = n; return v; }
    static Value ofDate(Date d) { Value v; v.type = ValueType::Date; v.date = d; return v; }
    static Value boolean(bool b) { Value v; v.type = ValueType::Logical; v.logical = b; return v; }
};

// What an expression reads while it is evaluated.
struct RecordContext {
    const char* record = nullptr;   // raw record, deletion flag at [0], fields from [1]
    std::uint32_t recno = 0;        // RECNO()
};

class Expression {
public:
    // Compiles `text` for a table with these fields. Field names match without regard to
    // case. Throws DbfError(SyntaxError, ...) with the message "Syntax error" for anything it
    // cannot read: unknown names, wrong argument counts, type clashes, trailing text.
    static Expression compile(std::string_view text, std::span<const FieldDef> fields,
                              TableLanguage language = TableLanguage::tlOem);

    // Evaluates on one record. An expression that reads the record throws
    // DbfError(NoCurrentRecord) when context.record is null. A compiled expression may be
    // evaluated on several threads at once (its scratch text buffers are per thread).
    Value evaluate(const RecordContext& context) const;
    // The same into a caller's Value, reusing its text buffer: building index keys in a loop
    // then allocates nothing.
    void evaluate(const RecordContext& context, Value& out) const;
    // Shortcut for conditions: a non-logical result throws TypeMismatch.
    bool test(const RecordContext& context) const;

    ValueType resultType() const;
    // Width of a character result as known when compiling (fields' widths, literal lengths,
    // STR's length, SUBSTR/LEFT/RIGHT counts...); the index uses it as the key length.
    int resultWidth() const;
    const std::string& text() const;

    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();

private:
    struct Impl;
    explicit Expression(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korban::store
