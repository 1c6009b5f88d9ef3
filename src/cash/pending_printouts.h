// The two printouts of the pending collections window, in both forms the ticket port may need
// (the 40-column stream of a receipt printer and the roll report of a "USB" port):
//  - the list of the pending items shown (TPRN_TICKET_VARIOS3 "Resumen Pendiente Cobro");
//  - the receipt of the last payment (TPRN_TICKET_VARIOS, previewed), with the client's total
//    before, the amount paid and what is left, as stored.
#pragma once

#include "pending_ledger.h"

#include <memory>
#include <string>
#include <vector>

namespace korban::devices {
class PrinterStream;
}
namespace korban::reports {
class TPRN_TICKET_VARIOS;
class TPRN_TICKET_VARIOS3;
}

namespace korban::cash {

// ticket_port_output.h; not included here, as the till's printout header names its outcomes
// the same way.
struct CashPrintout;

struct PendingList {
    // The client when the list is filtered to one; empty: every client.
    std::string client;
    store::Date workDate;
    std::vector<PendingRow> rows;
    Money total;
    // "TODOS LOS CLIENTES" when the list holds everyone.
    std::string title() const;
};

void WritePendingListStream(devices::PrinterStream& out, const PendingList& list);
void FillPendingListRoll(reports::TPRN_TICKET_VARIOS3& report, const PendingList& list);
CashPrintout MakePendingListPrintout(const PendingList& list);

struct ReceiptText {
    std::string company, cif;
    store::Date workDate;
    PaymentReceipt payment;
};

void WriteReceiptStream(devices::PrinterStream& out, const ReceiptText& receipt);
void FillReceiptRoll(reports::TPRN_TICKET_VARIOS& report, const ReceiptText& receipt);
// The receipt's write-error box is its own ("Error de Impresora").
CashPrintout MakeReceiptPrintout(const ReceiptText& receipt);

}  // namespace korban::cash
