// What an invoice adds up from its tickets, and how its tax classes are labelled and shown.
// The invoice sums, per tax class 1-4, the tickets' NETOn_EU and IVAn_EU; IMPORTE_EU is the
// sum of the bases and TOTAL_EU bases + taxes + surcharges (always 0 here). A class keeps the
// rate its tickets were taxed at (the tickets' IVA1..IVA4, stored in the invoice's IVA1..IVA4);
// a ticket taxed at another rate in a class the invoice already uses is refused, because
// rates change within a year and one class cannot carry two rates. Plain data, no tables.
#pragma once

#include "data/money.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace korban::store {
class TTzDbf;
}

namespace korban::invoicing {

using data::Money;

// One ticket's part: its number and the amounts an invoice reads from its header.
struct TicketAmounts {
    std::int64_t number = 0;
    std::array<int, 4> rates{};
    std::array<Money, 4> bases{}, taxes{};
    Money base, total;   // TTBASE_EU, TOTAL_EU

    // Read from the current record of a sale header handle (TB_CDTO_CAB).
    static TicketAmounts fromHeader(store::TTzDbf& header);
    bool usesClass(int index) const { return !bases[index].isZero() || !taxes[index].isZero(); }
};

class InvoiceAmounts {
public:
    // Empty when the ticket may join; otherwise the Spanish reason (another rate in a class).
    QString refusal(const TicketAmounts& ticket) const;
    // Adds the ticket (refusal() must be empty).
    void add(const TicketAmounts& ticket);

    std::array<int, 4> rates() const;   // the classes' rates; 0 for a class no ticket uses
    const std::array<Money, 4>& bases() const { return bases_; }
    const std::array<Money, 4>& taxes() const { return taxes_; }
    Money importe() const;               // sum of the bases
    Money taxTotal() const;
    Money total() const { return importe() + taxTotal(); }
    // The rate a class shows: its tickets' rate, else `fallback` (the year's rate).
    int rateOf(int index, int fallback) const { return rates_[index].value_or(fallback); }

    // Writes NETOn_EU, IVAn_EU, REQn_EU (0), IVAn (rates, `fallback` for unused classes),
    // IMPORTE_EU and TOTAL_EU into the current record of an invoice handle in edit.
    void store(store::TTzDbf& invoice, const std::array<int, 4>& fallback) const;

private:
    std::array<std::optional<int>, 4> rates_{};
    std::array<Money, 4> bases_{}, taxes_{};
};

// Tax labels: "Iva 21%" ("IPSI ", "IGIC " by the control record's IMPUESTO "C", "I") and the
// base label "Neto 21%".
QString TaxLabel(const QString& regime, int rate);
QString BaseLabel(int rate);
// A class is shown unless both its rate and its base are 0 (IGIC has a real 0 % rate).
bool ClassShown(int rate, Money base);

// "A5/A6" summary figures: the printed base is IMPORTE_EU (already net of tax) and the
// discount IMPORTE_EU + taxes + surcharges - TOTAL_EU, which is 0 for an invoice that adds up.
Money PrintedDiscount(store::TTzDbf& invoice);

}  // namespace korban::invoicing
