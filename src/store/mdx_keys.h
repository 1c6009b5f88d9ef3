// Key encodings of the .mdx production index: character keys as they are, numeric keys as the
// 12-byte BCD number dBase IV writes, date keys as the 8-byte double of the Julian day. Used by
// MdxFile (which compares stored keys) and by the table handle (which builds keys to store).
#pragma once

#include "types.h"

#include <string>
#include <string_view>

namespace korban::store {

enum class KeyType { Character, Numeric, Date };

inline constexpr int kNumericKeyLength = 12;
inline constexpr int kDateKeyLength = 8;

// The 12-byte BCD key of a number. Byte 0 is 0x34 plus the count of digits before the decimal
// point, byte 1 holds the sign (0x80), the declared digit count (bits 2..6) and the constant
// bits 01, bytes 2..11 the digits, two per byte, most significant first. dBase declares the
// width of the indexed field as digit count (10 for an N(10) field, so 10 is written
// 36 29 10 00 ...); `width` is that declared count, raised to the number of significant
// digits when the value needs more, at most 20. Throws DbfError(BadFieldValue) for a value
// that is not finite or too large for the format.
std::string encodeNumericKey(double value, int width = 10);
double decodeNumericKey(std::string_view key);

// The 8-byte key of a date: the Julian day number as a little-endian IEEE double; a blank date
// gives 0.
std::string encodeDateKey(Date date);
Date decodeDateKey(std::string_view key);

// Orders two stored keys of one type: character keys byte by byte as unsigned values (a
// shorter key that is a prefix of the other comes first), numeric and date keys by value
// whatever digit count or padding the writer used. Negative, zero or positive like memcmp.
int compareKeys(KeyType type, std::string_view a, std::string_view b);

// A byte string whose plain byte order is the order of compareKeys, for sorting many keys.
std::string sortableKey(KeyType type, std::string_view key);

}  // namespace korban::store
