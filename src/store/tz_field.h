// Field objects of a table handle: typed access to one field of the current record buffer
// (TTzStringField for C, TTzIntegerField for N without decimals, TTzFloatField for N with
// decimals, TTzDateField, TTzBooleanField, TTzMemoField) and calculated fields whose values
// the handle's OnCalcFields event fills. Owned by their TTzDbf; valid while it lives.
// Text crosses this boundary as UTF-8; the table's code page stays below it.
#pragma once

#include "types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace korban::store {

class TTzDbf;

enum class FieldKind { Data, Calculated };

class TTzField {
public:
    virtual ~TTzField() = default;
    TTzField(const TTzField&) = delete;
    TTzField& operator=(const TTzField&) = delete;

    const std::string& FieldName() const { return def_.name; }
    FieldType DataType() const { return def_.type; }
    int Size() const { return def_.width; }
    int Decimals() const { return def_.decimals; }
    FieldKind Kind() const { return kind_; }
    int Index() const { return index_; }
    const FieldDef& Def() const { return def_; }
    TTzDbf& DataSet() const { return *dataset_; }

    bool IsNull() const;
    // C: trimmed text; N: the number with the field's decimals; D: "dd/mm/yyyy"; L: "T"/"F";
    // M: the memo text. Empty for null values.
    std::string AsString() const;
    std::int64_t AsInteger() const;
    double AsFloat() const;
    Date AsDate() const;
    bool AsBoolean() const;
    // Memo and character contents byte for byte as the program sees them (UTF-8 for text).
    std::string AsBytes() const;

    // Setters need the handle in edit or insert mode (calculated fields: any time).
    void SetAsString(const std::string& text);
    void SetAsInteger(std::int64_t value);
    void SetAsFloat(double value);
    void SetAsDate(Date value);
    void SetAsBoolean(bool value);
    // Memo: stores the bytes unchanged (pictures); other types read them as text.
    void SetAsBytes(const std::string& bytes);
    void Clear();

    // Formats the user interface applies; the store keeps them for it.
    std::string DisplayFormat;
    std::string EditFormat;
    std::string DisplayLabel;

protected:
    friend class TTzDbf;
    TTzField(TTzDbf* dataset, FieldDef def, int index, FieldKind kind)
        : dataset_(dataset), def_(std::move(def)), index_(index), kind_(kind) {}

    using CalcValue = std::variant<std::monostate, std::string, std::int64_t, double, Date, bool>;

    TTzDbf* dataset_;
    FieldDef def_;
    int index_;  // position in the record's field list, or among the calculated fields
    FieldKind kind_;
    CalcValue calc_;
};

class TTzStringField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };
class TTzIntegerField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };
class TTzFloatField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };
class TTzDateField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };
class TTzBooleanField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };
class TTzMemoField : public TTzField { using TTzField::TTzField; friend class TTzDbf; };

}  // namespace korban::store
