// Small helpers of the cash tests: an exact amount from its text, and a count box by its letter.
#pragma once

#include "cash/till_count.h"

namespace korban::testing {

inline data::Money m(const char* text) { return data::Money::parse(text); }

// The index of the count box with that letter ("K" is the 20 € note, "P" the vouchers).
inline int box(char letter) {
    for (int i = 0; i < cash::kCountBoxes; ++i)
        if (cash::Denominations()[static_cast<std::size_t>(i)].box == letter) return i;
    return -1;
}

}  // namespace korban::testing
