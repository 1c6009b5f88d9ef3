// A parsed JSON document for korban-dbf's input lines. Unlike a usual JSON library value it
// keeps each number as its exact token text, so "2.50" or a 20-digit code reach the N field
// without rounding. Plain value, owned by whoever parsed it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korban::dbftool {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;                                         // number token or string (UTF-8)
    std::vector<std::pair<std::string, JsonValue>> members;   // objects, in input order
    std::vector<JsonValue> items;                             // arrays

    static const char* kindName(Kind kind);                   // "a number", "an object", ...
};

class JsonSyntaxError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses exactly one JSON document (whitespace around it allowed). Strings must be valid UTF-8.
JsonValue parseJson(std::string_view text);

// `text` as a JSON string literal, quotes and escapes included.
std::string jsonQuote(const std::string& text);

}  // namespace korban::dbftool
