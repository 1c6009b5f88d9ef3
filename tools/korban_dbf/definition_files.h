// The two definition files korban-dbf reads: a table's field list and the tag list of its
// production index, each checked line by line so that an error names the file and line.
// Used by create (both) and reindex --index (the tag list).
#pragma once

#include <string>
#include <vector>

namespace korban::dbftool {

// One entry per field ("codigo, N, 6, 0"); blank lines and # comments skipped. A data error
// for an unreadable file, a bad line or no fields at all.
std::vector<std::string> readFieldFile(const std::string& path);

// The table handle's IndexList: pairs of entries, the tag ("NAME,DESCENDING,UNIQUE,KEY"), then
// its FOR condition (empty for none); # comments skipped, a missing last condition is empty.
// A data error for an unreadable file, a bad tag line or more than 47 tags.
std::vector<std::string> readIndexFile(const std::string& path);

}  // namespace korban::dbftool
