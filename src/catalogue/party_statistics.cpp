/*
 * Sums a client's sale totals, or the line costs of a provider's goods receipts, into twelve month
 * buckets and a yearly total. It also supplies the bar labels, colours and total text the chart
 * shows. Each reader borrows its tables through TableUse and clears any scope left on them. It
 * then finds the party's first record by tag and walks a while-scope limited to that party. A
 * table that cannot be opened gives zero totals with read false; a party with no records gives
 * zero totals with read true.
 */
#include "party_statistics.h"

#include "table_use.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "ui/number_format.h"

namespace korban::catalogue {

using data::Money;
using store::TTzDbf;

namespace {

// The amount always reaches the total, but a blank date belongs to no month, so the twelve months
// can sum to less than the total; months 1..12 map to indexes 0..11, January first as in
// MonthLabels.
void addTo(MonthTotals& totals, const store::Date& date, Money amount) {
    totals.total += amount;
    if (!date.isBlank()) totals.months[static_cast<std::size_t>(date.month() - 1)] += amount;
}

// Only pads, so a longer text comes back whole; "42" at width 6 becomes "42" followed by four
// blanks.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

MonthTotals ClientPurchases(data::TDM_TABLAS& tables, long long client) {
    MonthTotals totals;
    TableUse headers(tables.TB_CDTO_CAB);
    // read stays false here, so the chart can tell a year that could not be opened from one
    // without purchases.
    if (!headers.ok()) return totals;
    totals.read = true;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    TTzDbf& h = *headers;
    // A scope or filter left on the borrowed handle would hide records from the Find and from the
    // loop.
    h.SetWhileTo("");
    h.SetFilterTo("");
    h.SetOrderToTag("DATOS_3");
    const std::string code = std::to_string(client);
    // A successful Find is still checked against CLIENTE, and when the record found names another
    // client nothing is summed.
    if (!h.Find(code) || h.FieldByName("CLIENTE").AsInteger() != client) return totals;
    h.SetWhileTo("CLIENTE=" + code);
    for (; !h.Eof(); h.Next())
        addTo(totals, h.FieldByName("FECHA").AsDate(), Money::parse(h.FieldByName("TOTAL_EU").AsString()));
    return totals;
}

MonthTotals ProviderPurchases(data::TDM_TABLAS& tables, long long provider) {
    MonthTotals totals;
    TableUse headers(tables.TB_COMPRAS_CAB);
    TableUse lines(tables.TB_COMPRAS_DET);
    if (!headers.ok() || !lines.ok()) return totals;
    totals.read = true;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    TTzDbf& h = *headers;
    TTzDbf& l = *lines;
    for (TTzDbf* t : {&h, &l}) {
        t->SetWhileTo("");
        t->SetFilterTo("");
    }
    h.SetOrderToTag("DATOS_2");
    l.SetOrderToTag("DATOS_1");
    // The provider's code as the header keeps it, blank-padded to its field: "3" is not "30".
    const std::string code = padded(std::to_string(provider), 6);
    if (!h.Find(code)) return totals;
    h.SetWhileTo("C_PROVEEDO==\"" + code + "\"");
    for (; !h.Eof(); h.Next()) {
        std::string note = h.FieldByName("N_ALBARAN").AsString();
        // The note number is cut to its text and padded again to 15 characters before it is sought
        // among the lines.
        note = padded(note.substr(0, note.find_last_not_of(' ') + 1), 15);
        const store::Date date = h.FieldByName("FECHA").AsDate();
        // The previous receipt's scope is lifted first, or the Find could not leave that receipt's
        // lines.
        l.SetWhileTo("");
        if (!l.Find(note)) continue;
        l.SetWhileTo("N_ALBARAN==\"" + note + "\"");
        // Each line counts in the month of its receipt's date, not a date of its own.
        for (; !l.Eof(); l.Next()) addTo(totals, date, Money::parse(l.FieldByName("COSTO_TT_EU").AsString()));
    }
    return totals;
}

QString TotalText(Money total) {
    return QStringLiteral("Compra Total : ") + ui::formatN(total.toDouble()) + QStringLiteral(" Euros");
}

const std::array<QString, 12>& MonthLabels() {
    static const std::array<QString, 12> labels = {
        QStringLiteral("Enero"), QStringLiteral("Febr."), QStringLiteral("Marzo"), QStringLiteral("Abril"),
        QStringLiteral("Mayo"),  QStringLiteral("Junio"), QStringLiteral("Julio"), QStringLiteral("Agosto"),
        QStringLiteral("Sept."), QStringLiteral("Octub."), QStringLiteral("Nov."),  QStringLiteral("Dic.")};
    return labels;
}

const std::array<QColor, 12>& MonthColors() {
    // Red, blue, green, blue, fuchsia, green, lime, maroon, olive, purple, silver and teal.
    static const std::array<QColor, 12> colors = {
        QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),   QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(0, 128, 0),   QColor(0, 255, 0),   QColor(128, 0, 0),
        QColor(128, 128, 0), QColor(128, 0, 128), QColor(192, 192, 192), QColor(0, 128, 128)};
    return colors;
}

}  // namespace korban::catalogue
