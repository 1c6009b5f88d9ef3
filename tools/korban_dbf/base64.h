// Standard base64 (RFC 4648, with padding) for binary memo values in korban-dbf's JSON lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korban::dbftool {

std::string base64Encode(std::string_view bytes);
// Strict: the standard alphabet, length a multiple of four, '=' only as final padding.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace korban::dbftool
