// How korban-dbf finds and opens a table: the name resolved as the engine resolves it, a
// clear message for a missing file, the code page taken from the header, and a table handle
// in the engine's catching error mode. The caller owns the returned handle.
#pragma once

#include "store/codepage.h"
#include "store/tzdbf.h"

#include <memory>
#include <string>
#include <vector>

namespace korban::dbftool {

enum class OpenMode { ReadOnly, Shared, Exclusive };

// The existing file for `path` (exact spelling, or one differing only in case); a data error
// when there is none.
std::string existingTable(const std::string& path);

// Code page of an existing table: ANSI when its language driver byte says Windows ANSI (0x03),
// OEM otherwise.
store::TableLanguage languageOf(std::uint8_t languageDriver);

// Opens an existing table, never creating anything, with its production index as it is on
// disk (never rebuilt; an unreadable .mdx is the engine's UnreadableIndex error) and the
// cursor in record order. Throws a data error with a plain message when another process keeps
// it from opening exclusive; other engine errors pass through.
std::unique_ptr<store::TTzDbf> openTable(const std::string& path, OpenMode mode);

// Opens an existing table exclusive and builds a new production index with these tags (an
// IndexList), replacing the .mdx without reading it.
std::unique_ptr<store::TTzDbf> openTableWithNewIndex(const std::string& path, const std::vector<std::string>& tags);

// The sibling file of a table with another extension (".dbt", ".mdx").
std::string siblingFile(const std::string& tablePath, const char* extension);

}  // namespace korban::dbftool
