// Text conversion between the program (UTF-8) and a table file (OEM code page 850, or
// Windows-1252 for tables declared ANSI). Both file code pages are single-byte, so the
// conversion runs on two 256-entry tables built once from iconv.
#pragma once

#include <string>
#include <string_view>

namespace korban::store {

enum class TableLanguage { tlOem, tlAnsi };

// UTF-8 text to the file's bytes; characters the code page lacks become '?'.
std::string toFileText(std::string_view utf8, TableLanguage language);
// The file's bytes to UTF-8.
std::string fromFileText(std::string_view bytes, TableLanguage language);

// Upper and lower case of one file byte, accented letters included (xBase UPPER/LOWER).
char upperByte(char c, TableLanguage language);
char lowerByte(char c, TableLanguage language);

}  // namespace korban::store
