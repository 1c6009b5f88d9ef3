/*
 * Adapts a table handle to the report source interface. resolve turns a field name into a small
 * index into a cache of field pointers, and value and number read the current record through that
 * index. resolve must therefore run against the current table before any read.
 */
#include "report_source.h"

#include "store/tzdbf.h"

namespace korban::reports {

void TableSource::setTable(store::TTzDbf& table) {
    table_ = &table;
    // The cached pointers belong to the old table, so indices returned by earlier resolve calls
    // stop being valid.
    fields_.clear();
}

bool TableSource::first() {
    if (!table_->Active()) return false;
    table_->First();
    // An inactive handle or an empty table counts as having no first record.
    return !table_->Eof() && !table_->IsEmpty();
}

bool TableSource::next() {
    table_->Next();
    return !table_->Eof();
}

int TableSource::resolve(const QString& field) {
    store::TTzField* f = table_->Active() ? table_->FindField(field.toStdString()) : nullptr;
    if (!f) return -1;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == f) return static_cast<int>(i);
    fields_.push_back(f);
    return static_cast<int>(fields_.size()) - 1;
}

FieldValue TableSource::value(int reference) {
    FieldValue v;
    if (reference < 0 || reference >= static_cast<int>(fields_.size())) return v;
    const store::TTzField& f = *fields_[reference];
    const store::FieldType type = f.DataType();
    if (type != store::FieldType::Numeric && type != store::FieldType::Float) {
        v.text = QString::fromStdString(f.AsString());
    } else {
        v.number = f.AsFloat();
        v.format = QString::fromStdString(f.DisplayFormat);
        // Without a format a number shows its stored decimals with the Spanish comma.
        if (v.format.isEmpty() && f.Decimals() > 0) v.format = QStringLiteral("0.") + QString(f.Decimals(), '0');
    }
    return v;
}

std::optional<double> TableSource::number(int reference) {
    if (reference < 0 || reference >= static_cast<int>(fields_.size())) return std::nullopt;
    const store::TTzField& f = *fields_[reference];
    if (f.DataType() != store::FieldType::Numeric && f.DataType() != store::FieldType::Float) return std::nullopt;
    return f.AsFloat();
}

bool TableSource::deleted() { return table_->Deleted(); }

}  // namespace korban::reports
