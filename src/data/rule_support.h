// Small helpers the record rules of TDM_TABLAS share: exact money access to numeric fields,
// holding a record lock for a read-modify-write, and chaining several handlers on one event.
// Internal to src/data.
#pragma once

#include "money.h"

#include "store/tzdbf.h"

#include <string>
#include <string_view>

namespace korban::data::detail {

// The 100 ms the lock-failure handlers and the lock waits sleep before trying again.
void lockWait();

// A numeric field read exactly from its decimal text, and written with the field's decimals.
Money moneyOf(const store::TTzField& field);
void setMoney(store::TTzField& field, Money value);

// The value limited to what a numeric field can hold (one digit fewer for a minus sign).
Money clampToField(const store::TTzField& field, Money value);

// True for text made only of digits and signs, not empty (a ticket number kept as text).
bool isIntegerText(std::string_view text);

// The text without leading and trailing blanks.
std::string trimmed(std::string_view text);

// True when the handle is open and on a record (a header the rules copy from).
bool hasRecord(const store::TTzDbf& handle);

// Runs `handler` after whatever the event already does.
void addHandler(store::TTzDbf::Event& slot, store::TTzDbf::Event handler);

// Holds the lock of the handle's current record, waiting in 100 ms steps while another
// workstation has it; releases it at the end unless the handle held it already.
class RecordLockScope {
public:
    explicit RecordLockScope(store::TTzDbf& handle);
    ~RecordLockScope();
    RecordLockScope(const RecordLockScope&) = delete;
    RecordLockScope& operator=(const RecordLockScope&) = delete;

private:
    store::TTzDbf& handle_;
    bool heldBefore_ = false;
};

}  // namespace korban::data::detail
