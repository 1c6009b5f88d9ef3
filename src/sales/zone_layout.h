// How a zone's tables are laid out on its tab: columns and rows and the fonts of the number and
// the note, chosen by the zone's number of tables; any other number keeps the designed grid of
// 12 x 5 with an 11-pixel number.
#pragma once

namespace korban::sales {

struct ZoneLayout {
    int columns = 12;
    int rows = 5;
    int numberPixels = 11;   // height of the number's font
    int notePixels = 13;     // height of the note's font
};

ZoneLayout zoneLayout(int tables);

}  // namespace korban::sales
