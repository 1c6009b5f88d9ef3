#include "record_output.h"

#include "base64.h"
#include "decimal_text.h"
#include "json_value.h"

#include <cstdio>

namespace korban::dbftool {

using namespace korban::store;

namespace {

std::string_view trimmed(std::string_view raw) {
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\0')) raw.remove_prefix(1);
    return raw;
}

// What a field holds that its type cannot: shown as the stored text, a JSON string, so that
// nothing is hidden and appending it back is refused rather than silently changed.
std::string unreadable(std::string_view raw, TableLanguage language) {
    return jsonQuote(fromFileText(raw, language));
}

std::string characterJson(std::string_view raw, TableLanguage language) {
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
    return jsonQuote(fromFileText(raw, language));
}

std::string numericJson(const FieldDef& field, std::string_view raw, TableLanguage language) {
    if (trimmed(raw).empty()) return "null";
    const auto number = parseFieldNumber(raw);
    return number ? formatDecimal(*number, field.decimals) : unreadable(trimmed(raw), language);
}

std::string dateJson(std::string_view raw, TableLanguage language) {
    const std::string_view t = trimmed(raw);
    if (t.empty() || t == "00000000") return "null";
    const Date date = t.size() == 8 ? Date::fromDtos(t) : Date();
    if (date.isBlank() || date.dtos() != t) return unreadable(t, language);
    char text[16];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02d\"", date.year(), date.month(), date.day());
    return text;
}

std::string logicalJson(std::string_view raw, TableLanguage language) {
    switch (raw[0]) {
        case 'T': case 't': case 'Y': case 'y': return "true";
        case 'F': case 'f': case 'N': case 'n': return "false";
        case ' ': case '?': case '\0': return "null";
        default: return unreadable(raw, language);
    }
}

std::string memoJson(const std::string& bytes, TableLanguage language) {
    if (memoIsText(bytes, language)) return jsonQuote(fromFileText(bytes, language));
    return "{\"base64\":\"" + base64Encode(bytes) + "\"}";
}

}  // namespace

bool memoIsText(std::string_view raw, TableLanguage language) {
    for (char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7F) return false;
    }
    return toFileText(fromFileText(raw, language), language) == raw;
}

std::string recordJson(TTzDbf& table) {
    const TableLanguage language = table.TableLang;
    const std::vector<char>& record = table.RecordBuffer();
    std::string out = "{\"_recno\":" + std::to_string(table.RecNo()) + ",\"_deleted\":" +
                      (table.Deleted() ? "true" : "false");
    const auto& fields = table.FieldDefs();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& field = fields[i];
        const std::string_view raw(record.data() + 1 + field.offset, field.width);
        out += "," + jsonQuote(field.name) + ":";
        switch (field.type) {
            case FieldType::Character: out += characterJson(raw, language); break;
            case FieldType::Numeric:
            case FieldType::Float: out += numericJson(field, raw, language); break;
            case FieldType::Date: out += dateJson(raw, language); break;
            case FieldType::Logical: out += logicalJson(raw, language); break;
            case FieldType::Memo: out += memoJson(table.Fields(static_cast<int>(i)).AsBytes(), language); break;
        }
    }
    return out + "}";
}

}  // namespace korban::dbftool
