/*
 * Carries the four tax-class amounts from ticket headers into an invoice. TicketAmounts reads one
 * header's classes, rates and totals. InvoiceAmounts adds tickets class by class, fixing each
 * class's rate from the first ticket that uses it, and store writes the sums into the invoice
 * record. refusal is the only rate check: add itself sums whatever it is given. The label helpers
 * and PrintedDiscount serve the printed invoice.
 */
#include "invoice_amounts.h"

#include "store/tzdbf.h"

namespace korban::invoicing {

namespace {

Money moneyField(store::TTzDbf& table, const std::string& name) {
    return Money::parse(table.FieldByName(name).AsString());
}

void setMoney(store::TTzDbf& table, const std::string& name, Money value) {
    table.FieldByName(name).SetAsString(value.text(2));
}

}  // namespace

TicketAmounts TicketAmounts::fromHeader(store::TTzDbf& header) {
    TicketAmounts t;
    t.number = header.FieldByName("N_ALBARAN").AsInteger();
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        t.rates[i] = static_cast<int>(header.FieldByName("IVA" + n).AsInteger());
        t.bases[i] = moneyField(header, "NETO" + n + "_EU");
        t.taxes[i] = moneyField(header, "IVA" + n + "_EU");
    }
    t.base = moneyField(header, "TTBASE_EU");
    t.total = moneyField(header, "TOTAL_EU");
    return t;
}

// The result is empty when the ticket is accepted. A class the ticket does not use, or one the
// invoice has no rate for yet, never refuses. For example, invoice class 1 at 10 % and ticket
// class 1 at 21 % produce the message.
QString InvoiceAmounts::refusal(const TicketAmounts& ticket) const {
    for (int i = 0; i < 4; ++i)
        if (ticket.usesClass(i) && rates_[i] && *rates_[i] != ticket.rates[i])
            return QStringLiteral("El albaran %1 lleva el tipo %2 al %3 % y la factura ya lo lleva al %4 %: "
                                  "haga otra factura para los albaranes con el tipo nuevo.")
                .arg(ticket.number)
                .arg(i + 1)
                .arg(ticket.rates[i])
                .arg(*rates_[i]);
    return {};
}

void InvoiceAmounts::add(const TicketAmounts& ticket) {
    for (int i = 0; i < 4; ++i) {
        // A class's rate is set only once, by the first ticket that uses it. Bases and taxes are
        // still added for all four classes.
        if (ticket.usesClass(i) && !rates_[i]) rates_[i] = ticket.rates[i];
        bases_[i] += ticket.bases[i];
        taxes_[i] += ticket.taxes[i];
    }
}

std::array<int, 4> InvoiceAmounts::rates() const {
    std::array<int, 4> r{};
    for (int i = 0; i < 4; ++i) r[i] = rates_[i].value_or(0);
    return r;
}

Money InvoiceAmounts::importe() const {
    Money sum;
    for (const Money& b : bases_) sum += b;
    return sum;
}

Money InvoiceAmounts::taxTotal() const {
    Money sum;
    for (const Money& t : taxes_) sum += t;
    return sum;
}

// Each IVA<n> gets its rate through rateOf with that class's fallback. The REQ<n>_EU fields are
// always written as zero.
void InvoiceAmounts::store(store::TTzDbf& invoice, const std::array<int, 4>& fallback) const {
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        setMoney(invoice, "NETO" + n + "_EU", bases_[i]);
        setMoney(invoice, "IVA" + n + "_EU", taxes_[i]);
        setMoney(invoice, "REQ" + n + "_EU", Money());
        invoice.FieldByName("IVA" + n).SetAsInteger(rateOf(i, fallback[i]));
    }
    setMoney(invoice, "IMPORTE_EU", importe());
    setMoney(invoice, "TOTAL_EU", total());
}

QString TaxLabel(const QString& regime, int rate) {
    const QString name = regime == QLatin1String("C")   ? QStringLiteral("IPSI ")
                         : regime == QLatin1String("I") ? QStringLiteral("IGIC ")
                                                        : QStringLiteral("Iva ");
    return name + QString::number(rate) + QLatin1Char('%');
}

QString BaseLabel(int rate) { return QStringLiteral("Neto ") + QString::number(rate) + QLatin1Char('%'); }

// A class at 0 % is shown only when it holds an amount. Any other rate is always shown.
bool ClassShown(int rate, Money base) { return rate != 0 || !base.isZero(); }

// The discount is recovered as the sum of amount, taxes and surcharges less the total. For
// example, 100.00 + 21.00 with a total of 111.00 gives 10.00.
Money PrintedDiscount(store::TTzDbf& invoice) {
    Money sum = moneyField(invoice, "IMPORTE_EU");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        sum += moneyField(invoice, "IVA" + n + "_EU") + moneyField(invoice, "REQ" + n + "_EU");
    }
    return sum - moneyField(invoice, "TOTAL_EU");
}

}  // namespace korban::invoicing
