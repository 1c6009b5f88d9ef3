#include "record_input.h"

#include "base64.h"
#include "decimal_text.h"

#include "store/memo_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <set>

namespace korban::dbftool {

using namespace korban::store;
using Kind = JsonValue::Kind;

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

[[noreturn]] void problem(const FieldDef& field, const std::string& why) {
    throw InputProblem("field " + field.name + ": " + why);
}

[[noreturn]] void wrongType(const FieldDef& field, const char* expected, const JsonValue& value) {
    problem(field, std::string("expects ") + expected + ", not " + JsonValue::kindName(value.kind));
}

std::string typeText(const FieldDef& field) {
    return std::string(1, static_cast<char>(field.type)) + "(" + std::to_string(field.width) + "," +
           std::to_string(field.decimals) + ")";
}

// The first character of `text` that the table's code page cannot hold, or empty.
std::string unstorableCharacter(const std::string& text, TableLanguage language) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string character = text.substr(i, n);
        if (fromFileText(toFileText(character, language), language) != character) return character;
        i += n;
    }
    return {};
}

void requireStorable(const FieldDef& field, const std::string& text, TableLanguage language) {
    const std::string bad = unstorableCharacter(text, language);
    if (!bad.empty())
        problem(field, "character \"" + bad + "\" does not exist in the table's code page (" +
                           (language == TableLanguage::tlOem ? "850" : "1252") + ")");
}

FieldValue characterValue(const FieldDef& field, const JsonValue& value, TableLanguage language) {
    if (value.kind != Kind::String) wrongType(field, "a string or null", value);
    if (std::any_of(value.text.begin(), value.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        problem(field, "control characters cannot be stored in a character field");
    requireStorable(field, value.text, language);
    const std::size_t length = toFileText(value.text, language).size();
    if (length > field.width)
        problem(field, "text of " + std::to_string(length) + " characters does not fit " + typeText(field));
    return value.text;
}

FieldValue numericValue(const FieldDef& field, const JsonValue& value) {
    if (value.kind != Kind::Number) wrongType(field, "a number or null", value);
    const auto number = parseJsonNumber(value.text);
    const std::string misfit = value.text + " does not fit " + typeText(field);
    if (!number) problem(field, misfit);
    if (static_cast<int>(number->fractionDigits.size()) > field.decimals)
        problem(field, misfit + " (too many decimals)");
    const std::string text = formatDecimal(*number, field.decimals);
    if (text.size() > field.width) problem(field, misfit);
    // The engine stores the number through a double: refuse what would not come back as written.
    double stored = 0;
    std::from_chars(text.data(), text.data() + text.size(), stored);
    char check[1024];
    std::snprintf(check, sizeof check, "%.*f", static_cast<int>(field.decimals), stored);
    if (formatDecimal(*parseFieldNumber(check), field.decimals) != text)
        problem(field, value.text + " has more digits than the table can store exactly");
    return stored;
}

FieldValue dateValue(const FieldDef& field, const JsonValue& value) {
    if (value.kind != Kind::String) wrongType(field, "a \"YYYY-MM-DD\" string or null", value);
    const std::string& t = value.text;
    bool shaped = t.size() == 10;
    for (std::size_t i = 0; shaped && i < t.size(); ++i)
        shaped = i == 4 || i == 7 ? t[i] == '-' : std::isdigit(static_cast<unsigned char>(t[i])) != 0;
    const Date date = shaped ? Date::fromYmd(std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2)))
                             : Date();
    if (date.isBlank()) problem(field, "\"" + t + "\" is not a date (YYYY-MM-DD)");
    return date;
}

FieldValue memoValue(const FieldDef& field, const JsonValue& value, TableLanguage language) {
    std::string bytes;
    FieldValue result;
    if (value.kind == Kind::String) {
        requireStorable(field, value.text, language);
        bytes = toFileText(value.text, language);
        result = value.text;
    } else if (value.kind == Kind::Object && value.members.size() == 1 && value.members[0].first == "base64" &&
               value.members[0].second.kind == Kind::String) {
        auto decoded = base64Decode(value.members[0].second.text);
        if (!decoded) problem(field, "the base64 text is not valid base64");
        bytes = *decoded;
        result = MemoBytes{std::move(*decoded)};
    } else {
        wrongType(field, "a string, {\"base64\": \"...\"} or null", value);
    }
    if (bytes.size() > MemoFile::kMaxMemoSize)
        problem(field, "memo of " + std::to_string(bytes.size()) + " bytes is larger than the memo file allows");
    return result;
}

FieldValue fieldValue(const FieldDef& field, const JsonValue& value, TableLanguage language) {
    if (value.kind == Kind::Null) return std::monostate{};
    switch (field.type) {
        case FieldType::Character: return characterValue(field, value, language);
        case FieldType::Numeric:
        case FieldType::Float: return numericValue(field, value);
        case FieldType::Date: return dateValue(field, value);
        case FieldType::Logical:
            if (value.kind != Kind::Boolean) wrongType(field, "true, false or null", value);
            return value.boolean;
        case FieldType::Memo: return memoValue(field, value, language);
    }
    return std::monostate{};
}

int fieldIndex(const std::vector<FieldDef>& fields, const std::string& name) {
    const std::string wanted = upper(name);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == wanted) return static_cast<int>(i);
    return -1;
}

}  // namespace

PreparedRecord prepareRecord(const JsonValue& object, const std::vector<FieldDef>& fields, TableLanguage language) {
    if (object.kind != Kind::Object) throw InputProblem(std::string("expected a JSON object, not ") + JsonValue::kindName(object.kind));
    PreparedRecord record;
    std::set<std::string> seen;
    for (const auto& [name, value] : object.members) {
        if (!seen.insert(upper(name)).second) throw InputProblem("\"" + name + "\" given twice");
        if (name == "_recno") continue;
        if (name == "_deleted") {
            if (value.kind != Kind::Boolean) throw InputProblem("_deleted must be true or false");
            record.deleted = value.boolean;
            continue;
        }
        const int index = fieldIndex(fields, name);
        if (index < 0) throw InputProblem("unknown field \"" + name + "\"");
        record.values.emplace_back(index, fieldValue(fields[index], value, language));
    }
    return record;
}

void fillRecord(TTzDbf& table, const PreparedRecord& record) {
    for (const auto& [index, value] : record.values) {
        TTzField& field = table.Fields(index);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) field.Clear();
                else if constexpr (std::is_same_v<T, std::string>) field.SetAsString(v);
                else if constexpr (std::is_same_v<T, double>) field.SetAsFloat(v);
                else if constexpr (std::is_same_v<T, Date>) field.SetAsDate(v);
                else if constexpr (std::is_same_v<T, bool>) field.SetAsBoolean(v);
                else field.SetAsBytes(v.bytes);
            },
            value);
    }
}

}  // namespace korban::dbftool
