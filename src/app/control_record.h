// The control record of the work year (one TB_CONTROL record per year, found by REFERENCIA):
// how the shell finds, creates and copies it, and how it fills the workstation state. The
// table is reached through ControlRecordStore, so tests and the data module can stand behind
// it; DbfControlRecordStore is the store over control.dbf in the data folder.
#pragma once

#include "store/tzdbf.h"
#include "workstation_state.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::app {

// Field name (upper case) -> value as text; numbers as decimal text ("0" when blank).
using ControlRecord = std::map<std::string, std::string>;

class ControlRecordStore {
public:
    virtual ~ControlRecordStore() = default;
    // Opens the table shared with deleted records hidden; errors leave as exceptions.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual std::optional<ControlRecord> find(int year) = 0;
    // The record of the most recent year (the last in REFERENCIA order).
    virtual std::optional<ControlRecord> last() = 0;
    // Appends and posts a record with these fields; the fields not given stay blank.
    virtual void append(const ControlRecord& values) = 0;
};

// Opens the store for a scope and closes it whatever happens.
class ControlRecordScope {
public:
    explicit ControlRecordScope(ControlRecordStore& store) : store_(store) { store_.open(); }
    ~ControlRecordScope() { store_.close(); }
    ControlRecordScope(const ControlRecordScope&) = delete;
    ControlRecordScope& operator=(const ControlRecordScope&) = delete;

private:
    ControlRecordStore& store_;
};

// The record copied for a new year: REFERENCIA = year, the company, tax, zone, operator and
// master-file counter fields copied, the document counters at 0.
ControlRecord NewYearControlRecord(const ControlRecord& previous, int year);
// The record of a first year: rates and counters 0, company and password empty, IMPUESTO "P",
// BUSQUEDA "R", MODO "I"; zone fields blank.
ControlRecord FirstYearControlRecord(int year);
// Copies zones, tax rates, search, tax regime, price mode, master password and company name.
void FillStateFromControl(const ControlRecord& record, WorkstationState& state);
// The defaults the state takes when the year's record was just created or could not be read.
void ApplyControlDefaults(WorkstationState& state);

// The control table's file definition (name, type, width, decimals).
const std::vector<std::string>& ControlFieldList();

// The store over a control table handle: the data module's TB_CONTROL, or a handle of its
// own (DbfControlRecordStore). Seeks by REFERENCIA on the handle's index when it has one, and
// by a walk of the table when it has none.
class TableControlRecordStore : public ControlRecordStore {
public:
    explicit TableControlRecordStore(store::TTzDbf& table) : table_(table) {}
    void open() override;
    void close() override;
    std::optional<ControlRecord> find(int year) override;
    std::optional<ControlRecord> last() override;
    void append(const ControlRecord& values) override;

private:
    ControlRecord current();
    store::TTzDbf& table_;
};

// control.dbf in the given data folder, through a handle of its own.
class DbfControlRecordStore : public TableControlRecordStore {
public:
    explicit DbfControlRecordStore(const std::string& dataFolder);

private:
    struct Handle {
        explicit Handle(const std::string& dataFolder);
        store::TTzDbf table{"TB_CONTROL"};
    };
    explicit DbfControlRecordStore(std::unique_ptr<Handle> handle)
        : TableControlRecordStore(handle->table), handle_(std::move(handle)) {}
    std::unique_ptr<Handle> handle_;
};

// True when folder holds a file of that name, whatever its case (a data folder copied from
// Windows may hold CONTROL.DBF).
bool FileExistsIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace korban::app
