// Money: an exact decimal amount held as a whole number of ten-thousandths. The record rules
// add amounts in this unit, round every product and quotient back to it (half away from
// zero), and round to the field's decimals only when a value is stored. Quantities and stock
// (two decimals) use it too, so that stock moves never drift the way binary floats do.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace korban::data {

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.units_ = tenThousandths; return m; }
    static constexpr Money whole(std::int64_t value) { return fromUnits(value * kScale); }
    // The nearest ten-thousandth of a binary value.
    static Money fromDouble(double value);
    // Decimal text as a numeric field shows it ("-12.5", " 3.10", ""); blank or unreadable
    // text is 0, digits past the fourth decimal are rounded.
    static Money parse(std::string_view text);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return static_cast<double>(units_) / kScale; }
    constexpr bool isZero() const { return units_ == 0; }

    // Rounded to `decimals` (0..4) places, half away from zero.
    Money rounded(int decimals) const;
    // Plain decimal text with exactly `decimals` places, rounded as above ("-1.50").
    std::string text(int decimals = 2) const;

    // this x num / den, rounded to ten-thousandths: the one place where a rule multiplies or
    // divides (line amounts, tax shares, discounts).
    Money scaled(std::int64_t num, std::int64_t den) const;
    // this x other (both amounts), rounded to ten-thousandths.
    Money times(Money other) const { return scaled(other.units_, kScale); }
    // this / other rounded to a whole number; 0 when other is 0.
    std::int64_t ratioRounded(Money other) const;

    constexpr Money operator-() const { return fromUnits(-units_); }
    constexpr Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
    Money& operator+=(Money o) { units_ += o.units_; return *this; }
    Money& operator-=(Money o) { units_ -= o.units_; return *this; }
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money a, Money b) { return a.units_ <=> b.units_; }

private:
    std::int64_t units_ = 0;
};

// Tax shares of an amount, rounded at each step as the totals of tickets and budgets are.
// Tax on a net amount at `rate` percent.
Money taxOnNet(Money net, int rate);
// Tax contained in an amount that includes it: gross - gross / (rate / 100 + 1).
Money taxInGross(Money gross, int rate);

}  // namespace korban::data
