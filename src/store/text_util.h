// Small text helpers of the engine's definition parsers (field lists, tag lists): ASCII only,
// since names and flags in those lists are plain ASCII.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace korban::store {

inline std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace korban::store
