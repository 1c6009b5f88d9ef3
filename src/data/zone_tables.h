// The tables of the four zones: how many a zone may have, how many open tickets an existing
// state file of a zone (DATOS_M1..4) can hold, and the rebuild of a zone's table list
// (datos_ms1..4) to a new number of tables. Used by the parameters editor and the terminal.
#pragma once

#include <filesystem>
#include <optional>

namespace korban::data {

inline constexpr int kMaxZoneTables = 120;

// The number of tables whose open ticket the state file can record: its fields TK_1, TK_2 ...
// counted up to the first number missing. Files made by this program hold 120; files made by
// older versions hold 45. nullopt when the file does not exist (it will be made with 120).
// A file that cannot be read throws store::DbfError.
std::optional<int> StateTableTicketSlots(const std::filesystem::path& stateFile);

}  // namespace korban::data
