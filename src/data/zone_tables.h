// The tables of the four zones: how many a zone may have, how many open tickets an existing
// state file of a zone (DATOS_M1..4) can hold, and the rebuild of a zone's table list
// (datos_ms1..4) to a new number of tables. Used by the parameters editor and the terminal.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace korban::store {
class TTzDbf;
}

namespace korban::data {

class TDM_TABLAS;

inline constexpr int kMaxZoneTables = 120;

// The number of tables whose open ticket the state file can record: its fields TK_1, TK_2 ...
// counted up to the first number missing. Files made by this program hold 120; files made by
// older versions hold 45. nullopt when the file does not exist (it will be made with 120).
// A file that cannot be read throws store::DbfError.
std::optional<int> StateTableTicketSlots(const std::filesystem::path& stateFile);

// Rebuilds the table list of a zone (TB_CMESAS1..4 of the work year) to tables 1..count, each
// keeping by its number the caption (NT_MESA) and mark (RS_MESA) it had; new numbers get none.
// Two steps, so that a form can change the four zones together or not at all:
//  - the constructor opens the zone's handle exclusively (deleted records hidden, tag
//    "datos_1"), reads the list and writes the new one completely into a file of its own
//    beside the zone's file. Any failure (a full disk, another workstation holding the file)
//    removes that file, closes the handle, clears its exclusive mark and throws
//    store::DbfError (the store's error mode should be the catching one).
//  - commit() puts the new file and its index in the place of the old ones, by renaming, so
//    every other workstation sees either the old list or the new one; then closes the handle
//    and clears its mark.
// Destroyed without commit(), it leaves the zone's list exactly as it was.
class TableListRebuild {
public:
    TableListRebuild(TDM_TABLAS& tables, int zone, int count);
    ~TableListRebuild();
    TableListRebuild(const TableListRebuild&) = delete;
    TableListRebuild& operator=(const TableListRebuild&) = delete;

    void commit();
    int zone() const { return zone_; }

private:
    void discard() noexcept;

    store::TTzDbf& handle_;
    int zone_;
    std::string scratch_;   // the new list's .dbf
    bool committed_ = false;
};

}  // namespace korban::data
