// Decoding and encoding of dBase IV field contents, the one place that knows how C, N, D,
// L and M values look inside a record. Record bytes are the file's bytes (code page of the
// table); conversion to UTF-8 happens above this layer.
#pragma once

#include "types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korban::store {

// N/F field text: blanks or garbage read as 0 (as dBase does); `valid` says whether the text
// was a number or blank.
double decodeNumeric(std::string_view raw, bool* valid = nullptr);
// The value right-aligned in `width` with `decimals` decimals; nullopt when it does not fit.
std::optional<std::string> encodeNumeric(double value, int width, int decimals);
// Whole-number fast path for N fields with no decimals.
std::int64_t decodeInteger(std::string_view raw);

Date decodeDate(std::string_view raw);                 // "YYYYMMDD" or blank
std::string encodeDate(Date date);                    // eight characters

// L fields: 'T','t','Y','y' true; 'F','f','N','n' false; anything else (blank, '?') null.
std::optional<bool> decodeLogical(char raw);
char encodeLogical(std::optional<bool> value);       // 'T', 'F', or a blank for null

// M fields: the block number in the record (ten digits or blanks; dBase IV also writes
// it as left-padded zeros). 0 means no memo.
std::uint32_t decodeMemoBlock(std::string_view raw);
std::string encodeMemoBlock(std::uint32_t block, int width);

// C fields: the value left-aligned and blank-padded (or cut) to the width.
std::string padCharacter(std::string_view value, int width);
// Trailing blanks (and NULs, which some writers pad with) removed.
std::string_view trimRight(std::string_view raw);

}  // namespace korban::store
