// The table set of the data module as plain data: for every handle its file, the folder the
// file lives in, the field list that creates it, the tag list that builds its production
// index, its calculated fields and its opening defaults. TDM_TABLAS applies these; tools and
// tests read them to know what a data folder holds.
#pragma once

#include "store/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace korban::data {

enum class TableFolder { Data, Year, App };

struct CalcFieldDef {
    std::string name;
    store::FieldType type = store::FieldType::Character;
    int size = 0;
    int decimals = 0;
};

struct TableDef {
    std::string handle;                   // "TB_ARTICULOS"
    std::string file;                     // "datos_a.dbf"; the scratch table: "TMP_" (+ tag + ".dbf")
    TableFolder folder = TableFolder::Data;
    std::vector<std::string> fields;      // DbfFields entries: "CODIGO, N, 6, 0"
    std::vector<std::string> tags;        // IndexList pairs: "DATOS_A1,F,T,codigo", condition
    std::vector<CalcFieldDef> calculated;
    bool hideDeleted = false;
    bool autoCalc = true;
};

// Every handle of the data module, in the order the module declares them.
const std::vector<TableDef>& tableSet();
// The definition of one handle by name (exact spelling); throws std::out_of_range if unknown.
const TableDef& tableDef(std::string_view handle);

}  // namespace korban::data
