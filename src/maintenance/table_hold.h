// Every table of a data folder held exclusively, the way an exclusive opening of the table
// store holds one (the write lock on the .dbf's open guard), without opening them as tables:
// while held, no other workstation can open any of them, and the hold is had only while no
// other workstation has one open. The restore holds the whole folder while it replaces it.
#pragma once

#include "store/file_io.h"

#include <string>
#include <vector>

namespace korban::maintenance {

class TableHold {
public:
    enum class Result { Held, InUse, Failed };

    TableHold() = default;
    ~TableHold() { release(); }
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

    // Every .dbf under folder, year folders included. InUse: `file` names the table another
    // workstation has open; Failed: a table could not be opened (`file`, `reason` say why).
    // Anything but Held holds nothing.
    Result acquire(const std::string& folder);
    void release();
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::vector<store::File> files_;
    std::string file_;
    std::string reason_;
};

}  // namespace korban::maintenance
