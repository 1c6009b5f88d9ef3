// Index key encodings: the BCD bytes dBase writes for numeric keys, date keys, and the order
// that compareKeys and sortableKey give, also across keys written by other software.
#include "store/errors.h"
#include "store/mdx_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace korban::store {
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
        out.push_back(' ');
    }
    return out;
}

std::string bcd(std::initializer_list<int> head) {
    std::string out = bytes(head);
    out.resize(12, '\0');
    return out;
}

TEST(MdxKeys, NumericKeysAreWrittenAsDbaseWritesThem) {
    struct Case {
        double value;
        int width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The three keys of the dBase-written fixture (an N(10) field).
        {10, 10, bcd({0x36, 0x29, 0x10})},
        {15, 10, bcd({0x36, 0x29, 0x15})},
        {20, 10, bcd({0x36, 0x29, 0x20})},
        {1, 10, bcd({0x35, 0x29, 0x10})},
        {0, 10, bcd({0x34, 0x29})},
        {-5, 10, bcd({0x35, 0xA9, 0x50})},
        {0.5, 10, bcd({0x34, 0x29, 0x50})},
        {0.05, 10, bcd({0x33, 0x29, 0x50})},
        {123.45, 10, bcd({0x37, 0x29, 0x12, 0x34, 0x50})},
        {7, 6, bcd({0x35, 0x19, 0x70})},
        // More significant digits than the declared width raise the digit count.
        {12345678901234.5, 10, bcd({0x42, 0x3D, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x50})},
    };
    for (const Case& c : cases) {
        const std::string key = encodeNumericKey(c.value, c.width);
        EXPECT_EQ(hex(key), hex(c.expected)) << c.value;
        EXPECT_EQ(decodeNumericKey(key), c.value) << c.value;
    }
}

TEST(MdxKeys, NumericRoundTrip) {
    for (double v : {3.14159, -0.001, 1e15, -987654.25, 99999999999999.0, 1e-30, 42.0})
        EXPECT_EQ(decodeNumericKey(encodeNumericKey(v)), v) << v;
    EXPECT_THROW(encodeNumericKey(std::nan("")), DbfError);
    EXPECT_THROW(encodeNumericKey(INFINITY), DbfError);
    EXPECT_THROW(encodeNumericKey(1e300), DbfError);
}

TEST(MdxKeys, NumericKeysCompareByValueWhateverTheWriter) {
    // Other writers count significant digits: zero as 34 01, one as 35 05 10.
    const std::string foreignZero = bcd({0x34, 0x01});
    const std::string foreignOne = bcd({0x35, 0x05, 0x10});
    EXPECT_EQ(compareKeys(KeyType::Numeric, foreignZero, encodeNumericKey(0)), 0);
    EXPECT_EQ(compareKeys(KeyType::Numeric, foreignOne, encodeNumericKey(1)), 0);
    EXPECT_EQ(compareKeys(KeyType::Numeric, bcd({0x34, 0x81}), foreignZero), 0);  // negative zero
    EXPECT_LT(compareKeys(KeyType::Numeric, foreignZero, foreignOne), 0);
    EXPECT_EQ(sortableKey(KeyType::Numeric, foreignOne), sortableKey(KeyType::Numeric, encodeNumericKey(1)));

    std::vector<double> values = {-1e12, -1000, -999.5, -10, -1, -0.5, -0.05, 0, 0.001, 0.05, 0.5,
                                  1, 1.5, 9, 10, 10.5, 99, 100, 123.45, 1e6, 1e12};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 200; ++i) values.push_back(std::round(spread(random) * 100) / 100);
    for (double a : values) {
        for (double b : {-10.0, 0.0, 0.5, 10.0, 99.99, 123.45}) {
            const std::string ka = encodeNumericKey(a), kb = encodeNumericKey(b, 4);
            const int expected = a < b ? -1 : (a > b ? 1 : 0);
            EXPECT_EQ(compareKeys(KeyType::Numeric, ka, kb), expected) << a << " vs " << b;
            const int sorted = sortableKey(KeyType::Numeric, ka).compare(sortableKey(KeyType::Numeric, kb));
            EXPECT_EQ(sorted < 0 ? -1 : (sorted > 0 ? 1 : 0), expected) << a << " vs " << b;
        }
    }
}

TEST(MdxKeys, DateKeysAreTheJulianDayAsDouble) {
    EXPECT_EQ(hex(encodeDateKey(Date::fromYmd(2000, 1, 1))), hex(bytes({0x00, 0x00, 0x00, 0x80, 0x2c, 0xb4, 0x42, 0x41})));
    EXPECT_EQ(encodeDateKey(Date()), std::string(8, '\0'));
    EXPECT_EQ(decodeDateKey(encodeDateKey(Date::fromYmd(2026, 12, 13))), Date::fromYmd(2026, 12, 13));
    EXPECT_TRUE(decodeDateKey(encodeDateKey(Date())).isBlank());

    const std::vector<Date> dates = {Date(), Date::fromYmd(1899, 12, 31), Date::fromYmd(1999, 12, 31),
                                     Date::fromYmd(2000, 1, 1), Date::fromYmd(2026, 2, 28)};
    for (std::size_t i = 0; i < dates.size(); ++i) {
        for (std::size_t j = 0; j < dates.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            const int c = compareKeys(KeyType::Date, encodeDateKey(dates[i]), encodeDateKey(dates[j]));
            EXPECT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), expected) << i << " " << j;
        }
    }
}

TEST(MdxKeys, CharacterKeysCompareAsUnsignedBytes) {
    EXPECT_LT(compareKeys(KeyType::Character, "ABC", "ABD"), 0);
    EXPECT_LT(compareKeys(KeyType::Character, "AB", "ABC"), 0);
    EXPECT_GT(compareKeys(KeyType::Character, "\x80", "z"), 0);  // OEM letters sort after ASCII
    EXPECT_EQ(compareKeys(KeyType::Character, "same", "same"), 0);
}

}  // namespace
}  // namespace korban::store
