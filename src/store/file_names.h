// Finding a table's files by name. Every lookup is a round trip on a network share, so a
// table's opening looks each file up once and opens it under the name found.
#pragma once

#include <optional>
#include <string>

namespace korban::store {

// The existing file `path` names, spelt as in its folder (a data folder copied from a
// case-insensitive file system may spell it otherwise); nullopt when there is none. One call
// when the name is spelt right, a search of the folder otherwise.
std::optional<std::string> findFile(const std::string& path);

}  // namespace korban::store
