// The till refresh: the totals of one working date and shift worked out from the sale
// headers, payments out, pending items and collections of that day, with the sales of every
// payment method and every waiter. One place for both till windows and, later, the cash
// summaries. It reads through the data module's handles by their date tags (one day's
// records, never whole files) and writes nothing; TillTable stores what it gives.
#pragma once

#include "till_record.h"

#include <map>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

struct MethodTotal {
    int code = 0;
    std::string name;       // FPAGO; "Contado" for code 0 without a method, else the code
    bool toDrawer = true;   // false for a method whose INCREMENTA is "N"
    Money total;
};

struct WaiterTotal {
    int number = 0;         // 1..10
    std::string name;       // EMP1..EMP10 of the year's control record, "Operador n" when blank
    Money total;
};

struct TillFigures {
    TillTotals totals;
    std::vector<MethodTotal> methods;   // every code with sales other than zero, by code
    std::vector<WaiterTotal> waiters;   // every waiter with sales other than zero, by number
};

// The payment methods of TB_FPAGOS by code: name and whether they put money in the drawer.
struct PaymentMethod {
    std::string name;
    bool toDrawer = true;
};
std::map<int, PaymentMethod> ReadPaymentMethods(data::TDM_TABLAS& dm);
// EMP1..EMP10 of the control record of `year`, trimmed (empty when there is no record).
std::vector<std::string> ReadWaiterNames(data::TDM_TABLAS& dm, int year);

// The refresh of the till of `day` and `shift`:
//  - sales: every sale header of the day and shift adds TOTAL_EU to the sales, to its
//    method's code (any code, also those above 20) and to its waiter (1..10); SITUACION
//    "C", "P", "I" counts it closed, open, unpaid; ANTICIPO and PRESTAMO are summed;
//  - other methods (TARJETA_EU): the sales of every code whose method has INCREMENTA "N"; a
//    code without a method is cash;
//  - payments out (TB_PAGOS, cash-ins stored negative), pending items left (TB_IMPAGADOS by
//    their date) and collections (TB_PAGADOS by the day they were collected), each of the shift.
// Amounts add exactly. Engine errors leave as exceptions (store::DbfError, std::exception).
TillFigures ComputeTillFigures(data::TDM_TABLAS& dm, store::Date day, const std::string& shift, int year);

}  // namespace korban::cash
