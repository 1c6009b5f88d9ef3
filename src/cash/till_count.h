// The cash count of a till window: fifteen boxes of pieces, one per euro note and coin, and
// the card vouchers' amount. The window owns one and hands it every change; it keeps the
// counted total (the last one that could be worked out while a box is half typed), knows
// whether any box was touched since the window opened, and checks the boxes, in Spanish, when
// a box is left and before closing or printing. Held by the window only: nothing is stored
// until a till is closed.
#pragma once

#include "amount_text.h"

#include <array>
#include <optional>
#include <string>

namespace korban::cash {

struct Denomination {
    char box;                 // "O" (500 € note) .. "A" (0.01 € coin), "P" card vouchers
    const char* name;         // the box's accessible name: "Billetes 500 €", "Monedas 0,50 €", "Tarjetas"
    const char* printLabel;   // its line on the printouts: "Billetes 500 € : " .. "      Tarjetas : "
    Money face;               // value of one piece; 0 for the vouchers
    bool note;                // a note (left half of the picture) or the vouchers' box
};

inline constexpr int kDenominationCount = 15;   // notes and coins
inline constexpr int kVoucherBox = 15;          // index of "P"
inline constexpr int kCountBoxes = 16;

// The sixteen boxes from the 500 € note down to the 0.01 € coin, then the vouchers.
const std::array<Denomination, kCountBoxes>& Denominations();

class TillCount {
public:
    // Whether the vouchers add to the counted total: the manager's count does, the waiter's
    // counts cash only.
    explicit TillCount(bool vouchersCount = false) : vouchersCount_(vouchersCount) {}

    // A box changed (any text); the total follows while every box can be read.
    void setText(int box, const std::string& text);
    const std::string& text(int box) const { return texts_.at(static_cast<std::size_t>(box)); }

    // The counted total shown by the window: cash (and vouchers for the manager).
    Money total() const { return total_; }
    // Cash alone (the fifteen notes and coins), and the vouchers, as last worked out.
    Money cash() const { return cash_; }
    Money vouchers() const { return vouchers_; }
    // A box has been changed since the window opened (even if all are blank again).
    bool touched() const { return touched_; }

    // The first box that cannot be read, with the reason; nullopt when all can.
    struct Problem {
        int box;
        std::string text;
    };
    std::optional<Problem> check() const;
    std::optional<Problem> checkBox(int box) const;
    // The printout line of a box: shown when it is neither blank nor "0".
    bool printed(int box) const;

private:
    void recompute();

    bool vouchersCount_;
    std::array<std::string, kCountBoxes> texts_{};
    Money total_, cash_, vouchers_;
    bool touched_ = false;
};

}  // namespace korban::cash
