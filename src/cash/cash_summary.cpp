#include "cash_summary.h"

#include "line_class.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace korban::cash {
namespace {

constexpr DatedTable kPendingItemsByDate{"TB_IMPAGADOS", kPendingByDate};
constexpr DatedTable kCollectionsByDate{"TB_PAGADOS", kCollectedByDate};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Money money(store::TTzField& field) { return Money::parse(field.AsString()); }

// Index of a mark in its list of slots; the last slot (size) takes any other mark.
template <std::size_t N>
std::size_t slotOf(const std::array<const char*, N>& marks, const std::string& mark) {
    for (std::size_t i = 0; i < N; ++i)
        if (mark == marks[i]) return i;
    return N;
}

Money sumOf(data::TDM_TABLAS& dm, DatedTable table, const Period& period, const char* amountField) {
    Money sum;
    store::TTzField* amount = nullptr;
    WalkPeriod(
        dm, table, period, [&](store::TTzDbf&) { sum += money(*amount); },
        [&](store::TTzDbf& t) { amount = &t.FieldByName(amountField); });
    return sum;
}

// The header fields a summary reads, found once per file.
struct HeaderFields {
    explicit HeaderFields(store::TTzDbf& t)
        : total(t.FieldByName("TOTAL_EU")),
          method(t.FieldByName("FPAGO")),
          shift(t.FieldByName("TURNO")),
          zone(t.FieldByName("ZONA")),
          waiter(t.FieldByName("OPERADOR")),
          table(t.FieldByName("MESA")) {
        for (int k = 0; k < 4; ++k) {
            net[k] = &t.FieldByName("NETO" + std::to_string(k + 1) + "_EU");
            tax[k] = &t.FieldByName("IVA" + std::to_string(k + 1) + "_EU");
        }
    }
    store::TTzField &total, &method, &shift, &zone, &waiter, &table;
    std::array<store::TTzField*, 4> net{}, tax{};
};

void addHeader(const HeaderFields& f, CashSummary& s) {
    const Money amount = money(f.total);
    ++s.headers;
    s.sales += amount;
    s.methods[static_cast<int>(f.method.AsInteger())] += amount;
    s.shifts[slotOf(kSummaryShifts, trimmed(f.shift.AsString()))] += amount;
    s.zones[slotOf(kSummaryZones, trimmed(f.zone.AsString()))] += amount;
    const std::int64_t waiter = f.waiter.AsInteger();
    s.waiters[waiter >= 1 && waiter <= kSummaryWaiters ? static_cast<std::size_t>(waiter - 1) : kSummaryWaiters] +=
        amount;
    s.tables[static_cast<int>(f.table.AsInteger())] += amount;
    for (std::size_t k = 0; k < 4; ++k) {
        s.net[k] += money(*f.net[k]);
        s.tax[k] += money(*f.tax[k]);
    }
}

// Family codes to names, read once per query.
std::map<int, std::string> familyNames(data::TDM_TABLAS& dm) {
    std::map<int, std::string> names;
    WalkAll(dm.TB_FAMILIAS, [&](store::TTzDbf& f) {
        const std::string code = trimmed(f.FieldByName("CODIGO_F").AsString());
        if (code.empty() || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
        names.try_emplace(std::stoi(code), trimmed(f.FieldByName("FAMILIA").AsString()));
    });
    return names;
}

struct LineFields {
    explicit LineFields(store::TTzDbf& t)
        : familia(t.FieldByName("FAMILIA")),
          cantidad(t.FieldByName("CANTIDAD")),
          costo(t.FieldByName("COSTO_EU")),
          importe(t.FieldByName("IMPORTE_EU")),
          conPropio(t.FieldByName("CON_PROPIO")),
          invitacion(t.FieldByName("INVITACION")),
          prestamo(t.FieldByName("PRESTAMO")) {}
    store::TTzField &familia, &cantidad, &costo, &importe, &conPropio, &invitacion, &prestamo;
};

}  // namespace

Money CashSummary::table(int number) const {
    const auto found = tables.find(number);
    return found == tables.end() ? Money() : found->second;
}

CashSummary ComputeCashSummary(data::TDM_TABLAS& dm, const Period& period, bool withCollections) {
    CashSummary s;
    s.period = period;
    s.paymentsOut = sumOf(dm, kPaymentsOutByDate, period, "IMPORTE_EU");
    s.pending = sumOf(dm, kPendingItemsByDate, period, "PTE_EU");
    if (withCollections) {
        s.collected = sumOf(dm, kCollectionsByDate, period, "TOTAL_EU");
        s.collectionsRead = true;
    }
    std::optional<HeaderFields> fields;
    WalkPeriod(
        dm, kSaleHeadersByDate, period, [&](store::TTzDbf&) { addHeader(*fields, s); },
        [&](store::TTzDbf& t) { fields.emplace(t); });
    return s;
}

FamilySummary ComputeFamilySummary(data::TDM_TABLAS& dm, const Period& period) {
    FamilySummary s;
    s.period = period;
    std::unordered_map<int, FamilyRow> rows;
    std::optional<LineFields> fields;
    WalkPeriod(
        dm, kSaleLinesByDate, period,
        [&](store::TTzDbf&) {
            const LineFields& f = *fields;
            const LineClass kind = ClassOfLine(f.conPropio.AsString(), f.invitacion.AsString(), f.prestamo.AsString());
            if (kind == LineClass::None) return;
            const int code = static_cast<int>(f.familia.AsInteger());
            FamilyRow& row = rows.try_emplace(code, FamilyRow{code, {}, {}, {}, {}, {}}).first->second;
            // The cost of a line is rounded to cents once, so the family, the total and the
            // printed sums are made of the same figures.
            const Money cost = money(f.cantidad).times(money(f.costo)).rounded(2);
            row.COSTO_EU += cost;
            s.cost += cost;
            const Money amount = money(f.importe);
            switch (kind) {
                case LineClass::InternalConsumption:
                    row.CON_PROPIO += amount;
                    s.consumption += amount;
                    break;
                case LineClass::Invitation:
                    row.INVITACION += amount;
                    s.invitations += amount;
                    break;
                default:
                    row.VENTAS_EU += amount;
                    s.sales += amount;
                    break;
            }
        },
        [&](store::TTzDbf& t) { fields.emplace(t); });
    if (rows.empty()) return s;
    const std::map<int, std::string> names = familyNames(dm);
    for (auto& [code, row] : rows) {
        const auto name = names.find(code);
        if (name != names.end()) row.D_FAMILIA = name->second;
        s.rows.push_back(std::move(row));
    }
    std::sort(s.rows.begin(), s.rows.end(), [](const FamilyRow& a, const FamilyRow& b) { return a.FAMILIA < b.FAMILIA; });
    return s;
}

std::map<int, std::string> ReadMethodNames(data::TDM_TABLAS& dm) {
    std::map<int, std::string> names;
    WalkAll(dm.TB_FPAGOS, [&](store::TTzDbf& m) {
        // A code entered twice: the first record, as a seek by code would find.
        names.try_emplace(static_cast<int>(m.FieldByName("CODIGO").AsInteger()), trimmed(m.FieldByName("FPAGO").AsString()));
    });
    return names;
}

}  // namespace korban::cash
