// Record-level helpers shared by the writes that take lines from one sale to another (joins,
// line moves, split bills): positioning the headers on a ticket, renumbering a line onto
// another sale, copying a line's fields into a new record, recomputing a line's amounts for a
// quantity. They work on the data module's handles and the lines view without rules, so
// stock never moves twice. Internal to the sales module.
#pragma once

#include "data/money.h"
#include "store/tzdbf.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korban::sales::lines {

// Positions the headers on a ticket (on their ticket order); false when there is none.
bool findSale(store::TTzDbf& headers, std::int64_t ticket);

// Moves the line the view is on to another sale as line `line` (throws AbortOperation when
// the store refuses the post).
void renumber(store::TTzDbf& temp, const std::string& target, int line);

// The amounts of the line in edit for its quantity, as the posting rules compute them.
void setAmounts(store::TTzDbf& line, data::Money quantity);

struct FieldValue {
    store::FieldType type;
    std::string text;
    store::Date date;
    bool null = false;
};
// Every stored field of the current record, and back into a record in insert.
std::vector<FieldValue> copyOf(store::TTzDbf& t);
void paste(store::TTzDbf& t, const std::vector<FieldValue>& values);

// A handle the operation opened itself is closed again when it ends.
class OpenWhileNeeded {
public:
    explicit OpenWhileNeeded(store::TTzDbf& t) : t_(t), opened_(!t.Active()) {
        if (opened_) {
            t_.HideDeletedRecs = true;
            t_.Open();
        }
    }
    ~OpenWhileNeeded() {
        if (opened_ && t_.Active()) t_.Close();
    }
    OpenWhileNeeded(const OpenWhileNeeded&) = delete;
    OpenWhileNeeded& operator=(const OpenWhileNeeded&) = delete;

private:
    store::TTzDbf& t_;
    bool opened_;
};

}  // namespace korban::sales::lines
