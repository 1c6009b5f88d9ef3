// TableUse: a table handle borrowed for a while by a form or a query that must leave it as it
// found it. A closed handle is opened (deleted records hidden) and closed again at the end; an
// open one (its owner's) keeps its order, filter and scope, which are put back at the end,
// whatever happened in between. Its current record is where the borrower left it.
#pragma once

#include "store/tzdbf.h"

#include <string>

namespace korban::catalogue {

class TableUse {
public:
    explicit TableUse(store::TTzDbf& table);
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

    // False when the handle was closed and could not be opened.
    bool ok() const { return table_.Active(); }
    store::TTzDbf& operator*() { return table_; }
    store::TTzDbf* operator->() { return &table_; }

private:
    store::TTzDbf& table_;
    bool opened_ = false;
    std::string tag_, filter_, scope_;
};

}  // namespace korban::catalogue
