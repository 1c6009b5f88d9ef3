#include "tz_field.h"

#include "errors.h"
#include "field_codec.h"
#include "tzdbf.h"

#include <cmath>
#include <cstdio>

namespace korban::store {
namespace {

std::string formatNumber(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s(buf);
    if (s.find_first_not_of("-0.") == std::string::npos && !s.empty() && s[0] == '-') s.erase(0, 1);
    return s;
}

}  // namespace

bool TTzField::IsNull() const {
    if (kind_ == FieldKind::Calculated) return std::holds_alternative<std::monostate>(calc_);
    if (dataset_->recno_ == 0 && dataset_->state_ != DataSetState::Insert) return true;
    const std::string_view raw = dataset_->rawField(index_);
    switch (def_.type) {
        case FieldType::Logical: return !decodeLogical(raw[0]).has_value();
        case FieldType::Memo: return decodeMemoBlock(raw) == 0 && !dataset_->memoCache_.count(index_);
        default: return trimRight(raw).find_first_not_of(' ') == std::string_view::npos;
    }
}

std::string TTzField::AsString() const {
    if (kind_ == FieldKind::Calculated) {
        return std::visit(
            [&](const auto& v) -> std::string {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) return "";
                else if constexpr (std::is_same_v<T, std::string>) return v;
                else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(v);
                else if constexpr (std::is_same_v<T, double>) return formatNumber(v, def_.decimals);
                else if constexpr (std::is_same_v<T, Date>) return v.isBlank() ? "" : v.dmy();
                else return v ? "T" : "F";
            },
            calc_);
    }
    const std::string_view raw = dataset_->rawField(index_);
    switch (def_.type) {
        case FieldType::Character:
            return fromFileText(trimRight(raw), dataset_->TableLang);
        case FieldType::Numeric:
        case FieldType::Float: {
            if (IsNull()) return "";
            return formatNumber(decodeNumeric(raw), def_.decimals);
        }
        case FieldType::Date: {
            const Date d = decodeDate(raw);
            return d.isBlank() ? "" : d.dmy();
        }
        case FieldType::Logical: {
            auto b = decodeLogical(raw[0]);
            return b ? (*b ? "T" : "F") : "";
        }
        case FieldType::Memo:
            return fromFileText(dataset_->memoValue(index_), dataset_->TableLang);
    }
    return "";
}

std::string TTzField::AsBytes() const {
    if (def_.type == FieldType::Memo && kind_ == FieldKind::Data) return dataset_->memoValue(index_);
    return AsString();
}

std::int64_t TTzField::AsInteger() const {
    if (kind_ == FieldKind::Calculated) {
        if (auto* i = std::get_if<std::int64_t>(&calc_)) return *i;
        if (auto* d = std::get_if<double>(&calc_)) return static_cast<std::int64_t>(std::llround(*d));
        if (auto* s = std::get_if<std::string>(&calc_)) return decodeInteger(*s);
        return 0;
    }
    const std::string_view raw = dataset_->rawField(index_);
    switch (def_.type) {
        case FieldType::Numeric:
        case FieldType::Float: return decodeInteger(raw);
        case FieldType::Character: return decodeInteger(trimRight(raw));
        case FieldType::Logical: return decodeLogical(raw[0]).value_or(false) ? 1 : 0;
        case FieldType::Date: return decodeDate(raw).julian();
        default: return 0;
    }
}

double TTzField::AsFloat() const {
    if (kind_ == FieldKind::Calculated) {
        if (auto* i = std::get_if<std::int64_t>(&calc_)) return static_cast<double>(*i);
        if (auto* d = std::get_if<double>(&calc_)) return *d;
        if (auto* s = std::get_if<std::string>(&calc_)) return decodeNumeric(*s);
        return 0;
    }
    const std::string_view raw = dataset_->rawField(index_);
    if (def_.type == FieldType::Numeric || def_.type == FieldType::Float || def_.type == FieldType::Character)
        return decodeNumeric(raw);
    return static_cast<double>(AsInteger());
}

Date TTzField::AsDate() const {
    if (kind_ == FieldKind::Calculated) {
        if (auto* d = std::get_if<Date>(&calc_)) return *d;
        if (auto* s = std::get_if<std::string>(&calc_)) return Date::fromDmy(*s);
        return Date();
    }
    const std::string_view raw = dataset_->rawField(index_);
    if (def_.type == FieldType::Date) return decodeDate(raw);
    if (def_.type == FieldType::Character) return Date::fromDmy(trimRight(raw));
    return Date();
}

bool TTzField::AsBoolean() const {
    if (kind_ == FieldKind::Calculated) {
        if (auto* b = std::get_if<bool>(&calc_)) return *b;
        return false;
    }
    const std::string_view raw = dataset_->rawField(index_);
    if (def_.type == FieldType::Logical) return decodeLogical(raw[0]).value_or(false);
    if (def_.type == FieldType::Character) return decodeLogical(raw[0]).value_or(false);
    return AsInteger() != 0;
}

void TTzField::SetAsString(const std::string& text) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = text;
        return;
    }
    switch (def_.type) {
        case FieldType::Character: {
            dataset_->requireEditingGuarded("SetAsString");
            dataset_->setRawField(index_, padCharacter(toFileText(text, dataset_->TableLang), def_.width));
            dataset_->fieldChanged();
            return;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            if (text.find_first_not_of(' ') == std::string::npos) {
                Clear();
                return;
            }
            bool valid = false;
            const double v = decodeNumeric(text, &valid);
            if (!valid)
                report(DbfError(ErrorCode::BadFieldValue, "'" + text + "' is not a valid number [" + def_.name + "]"));
            SetAsFloat(v);
            return;
        }
        case FieldType::Date: {
            if (text.find_first_not_of(' ') == std::string::npos) {
                Clear();
                return;
            }
            Date d = text.find('/') != std::string::npos ? Date::fromDmy(text) : Date::fromDtos(text);
            if (d.isBlank())
                report(DbfError(ErrorCode::BadFieldValue, "'" + text + "' is not a valid date [" + def_.name + "]"));
            SetAsDate(d);
            return;
        }
        case FieldType::Logical: {
            auto b = text.empty() ? std::nullopt : decodeLogical(text[0]);
            dataset_->requireEditingGuarded("SetAsString");
            dataset_->setRawField(index_, std::string(1, encodeLogical(b)));
            dataset_->fieldChanged();
            return;
        }
        case FieldType::Memo:
            SetAsBytes(toFileText(text, dataset_->TableLang));
            return;
    }
}

void TTzField::SetAsInteger(std::int64_t value) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = value;
        return;
    }
    if (def_.type == FieldType::Numeric || def_.type == FieldType::Float) {
        SetAsFloat(static_cast<double>(value));
        return;
    }
    SetAsString(std::to_string(value));
}

void TTzField::SetAsFloat(double value) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = value;
        return;
    }
    if (def_.type != FieldType::Numeric && def_.type != FieldType::Float) {
        SetAsString(formatNumber(value, def_.decimals));
        return;
    }
    dataset_->requireEditingGuarded("SetAsFloat");
    auto text = encodeNumeric(value, def_.width, def_.decimals);
    if (!text)
        report(DbfError(ErrorCode::BadFieldValue,
                        formatNumber(value, def_.decimals) + " does not fit in " + def_.name + " (" +
                            std::to_string(def_.width) + "," + std::to_string(def_.decimals) + ")"));
    dataset_->setRawField(index_, *text);
    dataset_->fieldChanged();
}

void TTzField::SetAsDate(Date value) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = value;
        return;
    }
    if (def_.type != FieldType::Date) {
        SetAsString(value.isBlank() ? "" : value.dmy());
        return;
    }
    dataset_->requireEditingGuarded("SetAsDate");
    dataset_->setRawField(index_, encodeDate(value));
    dataset_->fieldChanged();
}

void TTzField::SetAsBoolean(bool value) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = value;
        return;
    }
    if (def_.type == FieldType::Numeric || def_.type == FieldType::Float) {
        SetAsInteger(value ? 1 : 0);
        return;
    }
    dataset_->requireEditingGuarded("SetAsBoolean");
    dataset_->setRawField(index_, std::string(1, value ? 'T' : 'F'));
    dataset_->fieldChanged();
}

void TTzField::SetAsBytes(const std::string& bytes) {
    if (kind_ == FieldKind::Calculated) {
        calc_ = bytes;
        return;
    }
    if (def_.type != FieldType::Memo) {
        SetAsString(bytes);
        return;
    }
    dataset_->requireEditingGuarded("SetAsBytes");
    dataset_->setMemoValue(index_, bytes);
    dataset_->fieldChanged();
}

void TTzField::Clear() {
    if (kind_ == FieldKind::Calculated) {
        calc_ = std::monostate{};
        return;
    }
    dataset_->requireEditingGuarded("Clear");
    if (def_.type == FieldType::Memo) {
        dataset_->setMemoValue(index_, std::string());
    } else {
        dataset_->setRawField(index_, std::string(def_.width, ' '));
    }
    dataset_->fieldChanged();
}

}  // namespace korban::store
