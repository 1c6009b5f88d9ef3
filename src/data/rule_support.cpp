#include "rule_support.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korban::data::detail {

void lockWait() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

Money moneyOf(const store::TTzField& field) {
    if (field.Kind() == store::FieldKind::Calculated) return Money::fromDouble(field.AsFloat());
    return Money::parse(field.AsString());
}

void setMoney(store::TTzField& field, Money value) { field.SetAsString(value.text(field.Decimals())); }

Money clampToField(const store::TTzField& field, Money value) {
    const int decimals = std::min(field.Decimals(), 4);
    const int integerDigits = field.Size() - (decimals > 0 ? decimals + 1 : 0);
    std::int64_t largest = 1;
    for (int i = 0; i < integerDigits + decimals; ++i) largest *= 10;
    std::int64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    const Money highest = Money::fromUnits((largest - 1) * unit);
    const Money lowest = Money::fromUnits(-(largest / 10 - 1) * unit);
    return std::clamp(value.rounded(decimals), lowest, highest);
}

bool isIntegerText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+') return false;
    return true;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool hasRecord(const store::TTzDbf& handle) { return handle.Active() && !handle.IsEmpty(); }

void addHandler(store::TTzDbf::Event& slot, store::TTzDbf::Event handler) {
    if (!slot) {
        slot = std::move(handler);
        return;
    }
    slot = [first = std::move(slot), second = std::move(handler)](store::TTzDbf& t) {
        first(t);
        second(t);
    };
}

RecordLockScope::RecordLockScope(store::TTzDbf& handle)
    : handle_(handle), heldBefore_(handle.IsLocked(handle.RecNo())) {
    while (!handle.RLock()) lockWait();
}

RecordLockScope::~RecordLockScope() {
    if (heldBefore_) return;
    try {
        handle_.UnLock();
    } catch (...) {
    }
}

}  // namespace korban::data::detail
