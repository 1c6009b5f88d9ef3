/*
 * Works out a shift's till figures from the day's records. Payments, pending and collected amounts
 * come from their own tables. The sale headers give the total, the counts by situation, loans,
 * advances, and the split by payment code and by waiter number. The per-code sums are then named
 * from the payment-method table, and codes whose method does not add to the drawer are summed into
 * TARJETA_EU. Waiter names are read from the year's control record only when some waiter has
 * sales.
 */
#include "till_figures.h"

#include "date_walk.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"

#include <array>

namespace korban::cash {
namespace {

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Amounts are parsed from the field's text, not read as numbers.
Money money(const store::TTzField& field) { return Money::parse(field.AsString()); }

// Scratch totals for one pass over the records. byWaiter slots 0 to 9 hold operator numbers 1 to
// 10.
struct Sums {
    TillTotals totals;
    std::map<int, Money> byCode;
    std::array<Money, 10> byWaiter{};
};

// A table's amount of the shift, summed over the day's records.
Money shiftTotal(store::TTzDbf& table, DateIndex index, store::Date day, const std::string& shift,
                 const char* amountField) {
    Money sum;
    WalkDay(table, index, day, [&](store::TTzDbf& t) {
        // The shift is compared after trimming spaces, so a padded TURNO still matches.
        if (trimmed(t.FieldByName("TURNO").AsString()) == shift) sum += money(t.FieldByName(amountField));
    });
    return sum;
}

void addSales(store::TTzDbf& headers, store::Date day, const std::string& shift, Sums& sums) {
    store::TTzField* turno = nullptr;
    store::TTzField *total = nullptr, *code = nullptr, *state = nullptr, *waiter = nullptr, *advance = nullptr,
                    *loan = nullptr;
    WalkDay(headers, kSalesByDate, day, [&](store::TTzDbf& h) {
        // The field references are looked up once, on the day's first record, and reused for the
        // rest. A day with no records looks none up.
        if (!turno) {
            turno = &h.FieldByName("TURNO");
            total = &h.FieldByName("TOTAL_EU");
            code = &h.FieldByName("FPAGO");
            state = &h.FieldByName("SITUACION");
            waiter = &h.FieldByName("OPERADOR");
            advance = &h.FieldByName("ANTICIPO");
            loan = &h.FieldByName("PRESTAMO");
        }
        // Records of other shifts are skipped before anything is summed.
        if (trimmed(turno->AsString()) != shift) return;
        const Money amount = money(*total);
        TillTotals& s = sums.totals;
        // Every sale of the shift adds to CREDITO_EU, whatever its situation.
        s.CREDITO_EU += amount;
        sums.byCode[static_cast<int>(code->AsInteger())] += amount;
        const std::string situation = trimmed(state->AsString());
        if (situation == "C") ++s.N_OP_C;
        else if (situation == "P") ++s.N_OP_P;
        else if (situation == "I") ++s.N_OP_I;
        s.PRESTAMO += money(*loan);
        s.ANTICIPO += money(*advance);
        const std::int64_t number = waiter->AsInteger();
        // Operator numbers outside 1 to 10 still count in the totals and the per-code sums, but
        // appear in no waiter's line.
        if (number >= 1 && number <= 10) sums.byWaiter[static_cast<std::size_t>(number - 1)] += amount;
    });
}

std::string methodName(int code, const std::map<int, PaymentMethod>& methods) {
    const auto found = methods.find(code);
    if (found != methods.end() && !found->second.name.empty()) return found->second.name;
    // When the method is missing or has a blank name, code 0 becomes "Contado" and any other code
    // its number as text; for example, code 7 becomes "7".
    return code == 0 ? "Contado" : std::to_string(code);
}

}  // namespace

std::map<int, PaymentMethod> ReadPaymentMethods(data::TDM_TABLAS& dm) {
    std::map<int, PaymentMethod> methods;
    WalkAll(dm.TB_FPAGOS, [&](store::TTzDbf& m) {
        const int code = static_cast<int>(m.FieldByName("CODIGO").AsInteger());
        // A code entered twice: the first record, as a seek by code would find.
        methods.try_emplace(code, PaymentMethod{trimmed(m.FieldByName("FPAGO").AsString()),
                                                trimmed(m.FieldByName("INCREMENTA").AsString()) != "N"});
    });
    return methods;
}

std::vector<std::string> ReadWaiterNames(data::TDM_TABLAS& dm, int year) {
    std::vector<std::string> names(10);
    bool found = false;
    WalkAll(dm.TB_CONTROL, [&](store::TTzDbf& c) {
        // Only the first record whose REFERENCIA equals the year is used. With no match, all ten
        // names stay blank.
        if (found || trimmed(c.FieldByName("REFERENCIA").AsString()) != std::to_string(year)) return;
        found = true;
        // The names come from fields EMP1 to EMP10, trimmed.
        for (int w = 1; w <= 10; ++w) names[static_cast<std::size_t>(w - 1)] = trimmed(c.FieldByName("EMP" + std::to_string(w)).AsString());
    });
    return names;
}

TillFigures ComputeTillFigures(data::TDM_TABLAS& dm, store::Date day, const std::string& shift, int year) {
    Sums sums;
    TillTotals& s = sums.totals;
    s.PAGOS_EU = shiftTotal(dm.TB_PAGOS, kPaymentsByDate, day, shift, "IMPORTE_EU");
    s.P_COBRO_EU = shiftTotal(dm.TB_IMPAGADOS, kPendingByDate, day, shift, "PTE_EU");
    s.COBRADO_EU = shiftTotal(dm.TB_PAGADOS, kCollectedByDate, day, shift, "TOTAL_EU");
    addSales(dm.TB_CDTO_CAB, day, shift, sums);

    TillFigures figures;
    const std::map<int, PaymentMethod> methods = ReadPaymentMethods(dm);
    for (const auto& [code, total] : sums.byCode) {
        // A code whose sales add up to zero, such as +10 and -10, gets no line. The map lists
        // codes in ascending order.
        if (total.isZero()) continue;
        const auto method = methods.find(code);
        // A code with no method record counts as drawer money.
        const bool toDrawer = method == methods.end() || method->second.toDrawer;
        // For example, a card code totalling 25 adds 25 to TARJETA_EU and is still listed, with
        // toDrawer false.
        if (!toDrawer) s.TARJETA_EU += total;
        figures.methods.push_back({code, methodName(code, methods), toDrawer, total});
    }
    bool anyWaiter = false;
    for (const Money& w : sums.byWaiter) anyWaiter = anyWaiter || !w.isZero();
    if (anyWaiter) {
        const std::vector<std::string> names = ReadWaiterNames(dm, year);
        for (int w = 1; w <= 10; ++w) {
            const Money total = sums.byWaiter[static_cast<std::size_t>(w - 1)];
            if (total.isZero()) continue;
            const std::string& name = names[static_cast<std::size_t>(w - 1)];
            // A blank name becomes "Operador " followed by the number, e.g. "Operador 3".
            figures.waiters.push_back({w, name.empty() ? "Operador " + std::to_string(w) : name, total});
        }
    }
    figures.totals = s;
    return figures;
}

}  // namespace korban::cash
