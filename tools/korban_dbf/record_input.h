// The input side of korban-dbf's JSON lines: one object checked against a table's fields and
// turned into values ready to store, so that a whole input can be checked before anything is
// written. Plain values; the append command owns them.
#pragma once

#include "json_value.h"

#include "store/codepage.h"
#include "store/tzdbf.h"
#include "store/types.h"

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korban::dbftool {

struct MemoBytes {
    std::string bytes;  // stored unchanged, no code page conversion
};

// Nothing (the field stays blank), text in UTF-8 (C and memo text), a number already checked
// to fit the field exactly, a date, a logical value, or binary memo bytes.
using FieldValue = std::variant<std::monostate, std::string, double, store::Date, bool, MemoBytes>;

struct PreparedRecord {
    std::vector<std::pair<int, FieldValue>> values;  // field index, value
    bool deleted = false;
};

// Why an input object does not fit the table; the text names the field.
class InputProblem : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Field names match without regard to case; "_deleted" marks the record deleted and
// "_recno" (as dump writes it) is ignored.
PreparedRecord prepareRecord(const JsonValue& object, const std::vector<store::FieldDef>& fields,
                             store::TableLanguage language);

// Writes the values into the handle's new record (the handle is inserting).
void fillRecord(store::TTzDbf& table, const PreparedRecord& record);

}  // namespace korban::dbftool
