// ZQuery: the two Z windows without their windows. Tf_cajaz asks for one day, Tf_cajafz for
// a range of dates; both compute the Z in memory (z_summary.h), show the three class totals,
// decide when the print buttons show, and print the result as a page report in the preview
// (Tprn_z) or on the ticket printer (the 40-column text, or the roll list on a "USB" port).
#pragma once

#include "ticket_port_output.h"
#include "z_printout.h"
#include "z_summary.h"

#include "app/workstation_state.h"

#include <functional>
#include <optional>
#include <string>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::reports {
class BandedReport;
}

namespace korban::cash {

enum class ZMode { Day, Range };

class ZQuery {
public:
    ZQuery(ZMode mode, data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
           devices::PrinterChannel& channel);

    ZMode mode() const { return mode_; }
    const app::WorkstationState& state() const { return state_; }
    bool isRange() const { return mode_ == ZMode::Range; }

    // FormCreate of the day window: the control table is tried once; when it cannot be opened
    // the plain message is shown and the window still opens.
    void checkControlTable();

    // Btn_aceptarClick with the texts of the date boxes (the day window passes one). A refused
    // period shows its message, keeps the last result and answers the box to focus (1 or 2);
    // 0 when the query ran.
    int run(const std::string& firstText, const std::string& lastText = {});
    const std::optional<ZResult>& result() const { return result_; }

    // lb_importe1..3: the sales, internal consumption and invitation totals, "%8.2n".
    std::string totalText(int label) const;
    // Btn_Imprimir and Btn_Imprimirt: hidden until a query ran; the day window shows them only
    // when the result holds an article, the range window always.
    bool printButtonsVisible() const;

    // Btn_ImprimirClick / F12: the page report in the preview (`preview`), even while the button
    // is hidden; with no article to print, a message says so.
    void previewReport();
    // Btn_ImprimirtClick: the ticket printer.
    PrintOutcome printTicket();

    std::function<void(reports::BandedReport&)> preview;
    TicketPortPrinter& printer() { return printer_; }

private:
    ZCompany company();

    ZMode mode_;
    data::TDM_TABLAS& dm_;
    const app::WorkstationState& state_;
    ui::MessageService& messages_;
    TicketPortPrinter printer_;
    std::optional<ZResult> result_;
};

}  // namespace korban::cash
