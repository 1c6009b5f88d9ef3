// Where a report's records come from. TableSource walks a table handle from its first record
// under the handle's current order, scope and filter (the caller positions and filters the
// handle before the report runs and puts it back afterwards); NeedDataSource asks a callback
// before each detail band whether one more row follows (the roll-paper lists fill their cells
// from text lists that way). A source belongs to its report and is used on one thread.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korban::store {
class TTzDbf;
class TTzField;
}

namespace korban::reports {

struct FieldValue {
    QString text;                    // text and date fields as shown (trimmed, dd/mm/yyyy); empty for numbers
    std::optional<double> number;    // numeric fields
    QString format;                  // the field's own display format, used when the element has no mask
};

class ReportSource {
public:
    virtual ~ReportSource() = default;
    // Positions on the first record; false when there is none.
    virtual bool first() = 0;
    // Moves to the next record; false after the last.
    virtual bool next() = 0;
    // A reference to a field for value(); -1 when the source has no such field.
    virtual int resolve(const QString& field) = 0;
    virtual FieldValue value(int reference) = 0;
    // Only the number of a numeric field (sums read nothing else).
    virtual std::optional<double> number(int reference) { return value(reference).number; }
    // The current record is marked deleted.
    virtual bool deleted() { return false; }
};

class TableSource : public ReportSource {
public:
    explicit TableSource(store::TTzDbf& table) : table_(&table) {}
    void setTable(store::TTzDbf& table);
    store::TTzDbf& table() const { return *table_; }

    bool first() override;
    bool next() override;
    int resolve(const QString& field) override;
    FieldValue value(int reference) override;
    std::optional<double> number(int reference) override;
    bool deleted() override;

private:
    store::TTzDbf* table_;
    std::vector<store::TTzField*> fields_;
};

class NeedDataSource : public ReportSource {
public:
    // Called before each row (the first included); true when a row follows.
    explicit NeedDataSource(std::function<bool()> needData) : needData_(std::move(needData)) {}
    bool first() override { return needData_(); }
    bool next() override { return needData_(); }
    int resolve(const QString&) override { return -1; }
    FieldValue value(int) override { return {}; }

private:
    std::function<bool()> needData_;
};

}  // namespace korban::reports
