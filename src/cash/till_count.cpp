/*
 * Holds the fixed list of sixteen count boxes and the TillCount that turns their texts into
 * totals. Every setText marks the count as touched and recomputes. recompute runs the full check
 * first and keeps the previous totals whenever any box fails, so the totals always come from a set
 * of texts that all passed. check() walks the boxes in order, reports the first unreadable or
 * oversized box, and then checks the combined amounts against the till's range.
 */
#include "till_count.h"

namespace korban::cash {
namespace {

// One cent is 100 Money units, so cents(50) is 5000 units, or 0,50 €.
Money cents(std::int64_t c) { return Money::fromUnits(c * 100); }

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces are trimmed; any other whitespace stays in the text.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The notes and coins counted; every box must be readable.
Money cashOf(const std::array<std::string, kCountBoxes>& texts) {
    Money cash;
    for (int box = 0; box < kDenominationCount; ++box)
        cash += Denominations()[static_cast<std::size_t>(box)].face.scaled(*ReadPieces(texts[static_cast<std::size_t>(box)]), 1);
    return cash;
}

}  // namespace

const std::array<Denomination, kCountBoxes>& Denominations() {
    // The array position is the box index used everywhere else, so the order must match: the
    // vouchers box 'P' sits last, at kVoucherBox.
    static const std::array<Denomination, kCountBoxes> list = {{
        {'O', "Billetes 500 €", "Billetes 500 € : ", cents(50000), true},
        {'N', "Billetes 200 €", "Billetes 200 € : ", cents(20000), true},
        {'M', "Billetes 100 €", "Billetes 100 € : ", cents(10000), true},
        {'L', "Billetes 50 €", "Billetes  50 € : ", cents(5000), true},
        {'K', "Billetes 20 €", "Billetes  20 € : ", cents(2000), true},
        {'J', "Billetes 10 €", "Billetes  10 € : ", cents(1000), true},
        {'I', "Billetes 5 €", "Billetes   5 € : ", cents(500), true},
        {'H', "Monedas 2 €", "Monedas    2 € : ", cents(200), false},
        {'G', "Monedas 1 €", "Monedas    1 € : ", cents(100), false},
        {'F', "Monedas 0,50 €", "Monedas 0.50 € : ", cents(50), false},
        {'E', "Monedas 0,20 €", "Monedas 0.20 € : ", cents(20), false},
        {'D', "Monedas 0,10 €", "Monedas 0.10 € : ", cents(10), false},
        {'C', "Monedas 0,05 €", "Monedas 0.05 € : ", cents(5), false},
        {'B', "Monedas 0,02 €", "Monedas 0.02 € : ", cents(2), false},
        {'A', "Monedas 0,01 €", "Monedas 0.01 € : ", cents(1), false},
        {'P', "Tarjetas", "      Tarjetas : ", Money(), true},
    }};
    return list;
}

void TillCount::setText(int box, const std::string& text) {
    texts_.at(static_cast<std::size_t>(box)) = text;
    touched_ = true;
    recompute();
}

std::optional<TillCount::Problem> TillCount::checkBox(int box) const {
    const Denomination& d = Denominations()[static_cast<std::size_t>(box)];
    const std::string& text = texts_[static_cast<std::size_t>(box)];
    if (box == kVoucherBox) {
        const TypedAmount amount = ReadAmount(text);
        if (!amount.ok()) return Problem{box, std::string(d.name) + ": " + amount.error};
        return std::nullopt;
    }
    const std::optional<long long> pieces = ReadPieces(text);
    if (!pieces) return Problem{box, std::string(d.name) + ": '" + trimmed(text) + "' no es un número de piezas válido."};
    // The limit is the whole number of pieces whose value fits in kTillFieldMax. A cheaper piece
    // therefore allows more pieces, and the integer division rounds that limit down.
    if (*pieces > kTillFieldMax.units() / d.face.units())
        return Problem{box, std::string(d.name) + ": " + std::to_string(*pieces) + " piezas superan el máximo de la caja (" +
                                FormatTrimmed(kTillFieldMax) + ")."};
    return std::nullopt;
}

std::optional<TillCount::Problem> TillCount::check() const {
    for (int box = 0; box < kCountBoxes; ++box)
        if (auto problem = checkBox(box)) return problem;
    const Money cash = cashOf(texts_);
    // The vouchers' value can be dereferenced here because the loop above has already passed that
    // box.
    const Money total = vouchersCount_ ? cash + *ReadAmount(texts_[kVoucherBox]).value : cash;
    // Cash is bounded on its own as well as together with the vouchers, so a negative voucher
    // amount cannot bring an oversized cash count back into range. This problem is reported
    // against box 0.
    if (cash > kTillFieldMax || total > kTillFieldMax || total < kTillFieldMin)
        return Problem{0, "El recuento " + FormatTrimmed(total) + " supera el máximo de la caja (" +
                              FormatTrimmed(kTillFieldMax) + ")."};
    return std::nullopt;
}

void TillCount::recompute() {
    if (check()) return;   // a box half typed or out of range: the last total stays
    cash_ = cashOf(texts_);
    // The vouchers are recorded even when they do not count toward the total, so vouchers() still
    // reports them.
    vouchers_ = *ReadAmount(texts_[kVoucherBox]).value;
    total_ = vouchersCount_ ? cash_ + vouchers_ : cash_;
}

bool TillCount::printed(int box) const {
    const std::string text = trimmed(texts_.at(static_cast<std::size_t>(box)));
    // Only a text that is exactly "0" once spaces are trimmed counts as zero, so "00" still gets a
    // printout line.
    return !text.empty() && text != "0";
}

}  // namespace korban::cash
