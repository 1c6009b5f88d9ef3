#include "json_value.h"

#include <nlohmann/json.hpp>

namespace korban::dbftool {
namespace {

using nlohmann::json;

// Builds a JsonValue from the parser's events; the number events carry the token text.
class Builder : public nlohmann::json_sax<json> {
public:
    bool null() override { return add(JsonValue{}); }
    bool boolean(bool value) override {
        JsonValue v;
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& token) override { return number(token); }
    bool string(string_t& value) override {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.text = std::move(value);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
    bool key(string_t& name) override {
        keys_.push_back(std::move(name));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = ex.what();
        return false;
    }

    JsonValue& root() { return root_; }
    const std::string& error() const { return error_; }

private:
    bool number(std::string token) {
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.text = std::move(token);
        return add(std::move(v));
    }
    bool open(JsonValue::Kind kind) {
        JsonValue v;
        v.kind = kind;
        stack_.push_back(std::move(v));
        return true;
    }
    bool close() {
        JsonValue v = std::move(stack_.back());
        stack_.pop_back();
        return add(std::move(v));
    }
    bool add(JsonValue v) {
        if (stack_.empty()) {
            root_ = std::move(v);
        } else if (stack_.back().kind == JsonValue::Kind::Object) {
            stack_.back().members.emplace_back(std::move(keys_.back()), std::move(v));
            keys_.pop_back();
        } else {
            stack_.back().items.push_back(std::move(v));
        }
        return true;
    }

    std::vector<JsonValue> stack_;
    std::vector<std::string> keys_;
    JsonValue root_;
    std::string error_;
};

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." becomes
// "column 5: syntax error ..."; the caller names the input line.
std::string tidyParseError(std::string message) {
    if (auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        message.erase(0, close + 2);
    const std::string lineOne = "parse error at line 1, ";
    if (message.rfind(lineOne, 0) == 0) message.erase(0, lineOne.size());
    const std::string parseError = "parse error: ";
    if (message.rfind(parseError, 0) == 0) message.erase(0, parseError.size());
    return message;
}

}  // namespace

const char* JsonValue::kindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "a boolean";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

JsonValue parseJson(std::string_view text) {
    Builder builder;
    if (!json::sax_parse(text, &builder)) throw JsonSyntaxError(tidyParseError(builder.error()));
    return std::move(builder.root());
}

std::string jsonQuote(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace korban::dbftool
