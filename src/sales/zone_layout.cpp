#include "zone_layout.h"

namespace korban::sales {

namespace {

struct Row {
    int tables, columns, rows, numberPixels, notePixels;
};

// Tables, columns x rows, the number's font height and the note's (sizes 9 and 7 give 13 and 11).
constexpr Row kLayouts[] = {
    {15, 5, 3, 48, 13},   {18, 6, 3, 48, 13},   {20, 5, 4, 35, 13},   {24, 6, 4, 37, 13},   {25, 5, 5, 37, 13},
    {28, 7, 4, 37, 13},   {30, 6, 5, 37, 13},   {32, 8, 4, 37, 13},   {35, 7, 5, 37, 13},   {36, 6, 6, 27, 13},
    {40, 8, 5, 29, 13},   {42, 7, 6, 29, 11},   {45, 9, 5, 29, 11},   {48, 8, 6, 29, 11},   {49, 7, 7, 24, 11},
    {50, 10, 5, 24, 11},  {54, 9, 6, 24, 11},   {56, 8, 7, 24, 11},   {60, 10, 6, 24, 11},  {63, 9, 7, 19, 11},
    {70, 10, 7, 19, 11},  {80, 10, 8, 16, 11},  {88, 11, 8, 16, 11},  {90, 10, 9, 16, 11},  {110, 11, 10, 16, 11},
    {120, 12, 10, 16, 11},
};

}  // namespace

ZoneLayout zoneLayout(int tables) {
    for (const Row& r : kLayouts)
        if (r.tables == tables) return {r.columns, r.rows, r.numberPixels, r.notePixels};
    return {};
}

}  // namespace korban::sales
