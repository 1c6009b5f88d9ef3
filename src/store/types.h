// Plain value types shared by the table store: calendar dates, field definitions and the
// field types of dBase IV tables. No Qt, no I/O; everything here is cheap to copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korban::store {

// A calendar date held as its Julian day number, the form dBase itself uses for date keys.
// A default-constructed Date is blank (an empty D field, shown as spaces).
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromJulian(std::int32_t julian) { Date d; d.julian_ = julian; return d; }
    static Date fromYmd(int year, int month, int day);   // blank when not a real date
    // "YYYYMMDD" as stored in a D field; blank text or an impossible date give a blank Date.
    static Date fromDtos(std::string_view text);
    // "dd/mm/yyyy" (also d/m/yy); blank or impossible gives a blank Date.
    static Date fromDmy(std::string_view text);

    bool isBlank() const { return julian_ == 0; }
    std::int32_t julian() const { return julian_; }
    int year() const;
    int month() const;
    int day() const;
    int dayOfWeek() const;          // 1 = Sunday .. 7 = Saturday, as xBase DOW()
    std::string dtos() const;       // "YYYYMMDD", eight blanks when blank
    std::string dmy() const;        // "dd/mm/yyyy"; "  /  /    " when blank
    Date addDays(int days) const { return isBlank() ? *this : fromJulian(julian_ + days); }

    friend constexpr bool operator==(Date, Date) = default;
    friend constexpr auto operator<=>(Date a, Date b) { return a.julian_ <=> b.julian_; }

private:
    std::int32_t julian_ = 0;
};

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',     // read like N; found in files of other dBase-family writers
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
};

// One field of a table as declared in the .dbf header.
struct FieldDef {
    std::string name;       // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    std::uint8_t width = 0;
    std::uint8_t decimals = 0;
    std::uint16_t offset = 0;  // byte offset inside the record, after the deletion flag
};

}  // namespace korban::store
