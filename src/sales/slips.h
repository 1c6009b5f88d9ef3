// Kitchen and bar slips: the lines of the sale current in TB_CDTO_CAB not yet sent to their
// preparation point, printed on the kitchen or the bar printer and then marked as sent, so each
// line goes out once. A line is the kitchen's when its SALIDA is "S", the bar's otherwise. Used
// by the "Cocina" and "Barra" buttons of the terminal and at the end of a table's service.
//
// A stream port gets the slip's bytes in one write; the lines are marked only after that write
// succeeded, so a printer that fails never swallows an order (the lines stay pending for the
// next slip). A "USB" port prints the slip report on the role's CUPS printer. Marks are posts
// of the stored lines with the line checks skipped, so amounts, numbers and stock stay as
// they are.
#pragma once

#include "data/money.h"
#include "devices/printer_stream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korban::sales {

class TerminalModel;

enum class SlipRole { Kitchen, Bar };

// One printed item.
struct SlipLine {
    data::Money quantity;
    std::string description;
};

// What the slip report of a "USB" port prints.
struct SlipReportData {
    SlipRole role = SlipRole::Kitchen;
    QString table;          // zone name + "/" + number, or "Venta Directa"
    QString waiter;         // EMPk of the operator, empty for 0
    QString printed;        // date and time of printing
    QString note;           // kitchen: the table's note
    bool quantityDecimals = false;
    std::vector<SlipLine> lines;
};

// The slip report itself on the role's printer (a test puts a recorder in its place).
using SlipReportPrinter = std::function<bool(const SlipReportData&, const std::string& printerIndex)>;
bool PrintSlipReport(const SlipReportData& data, const std::string& printerIndex);

// The slip stream, from the initialisation to the cut (a pure function, for the golden tests).
struct SlipStream {
    std::string table;      // "A/12" or "" for a counter sale
    int waiter = 0;
    std::string time;       // time of printing
    bool noteLine = false;  // kitchen, and the table is in the zone's list
    std::string note;
    std::string layout;     // ticket_layout: position 21 = "S" emphasises, a digit feeds lines
    bool quantityDecimals = false;
    std::vector<SlipLine> lines;
};
void WriteSlip(devices::PrinterStream& out, const SlipStream& slip);

class SlipPrinter {
public:
    explicit SlipPrinter(TerminalModel& terminal) : terminal_(terminal) {}
    // Btn_Imprimir_cClick / Btn_Imprimir_bClick.
    void print(SlipRole role);

    SlipReportPrinter printReport = PrintSlipReport;

private:
    TerminalModel& terminal_;
};

}  // namespace korban::sales
