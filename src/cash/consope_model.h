// ConsopeModel: the operations query TF_Consope without its window. It browses the sale
// headers of a work year in ticket order with the lines of the header in view (the header
// follow-up), keeps the two day lists of the chosen day, searches a ticket, prints a ticket
// again and prints the day summary. It never changes a sale.
//
// Opened from the menu it shows the working year; opened by the pending collections window
// with a ticket and its year (setTicketToShow before show) it switches the workstation's
// working year to that year while it is shown, so the header and lines handles open that
// year's files, and puts the working year back on close, on destruction and when showing
// fails: every way out. The window forwards its events here; tests drive it directly.
#pragma once

#include "consope_day_lists.h"

#include "app/workstation_state.h"
#include "devices/printer_channel.h"
#include "devices/ticket_printer.h"
#include "ui/record_search.h"

#include <functional>
#include <optional>
#include <string>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::cash {

// The text colour of a sale line, from its marks, the later rule winning: a loan blue, an
// internal consumption teal, an invitation or an advance (that is not internal consumption) red.
enum class LineColour { Default, Loan, InternalConsumption, InvitationOrAdvance };
LineColour ColourOfLine(std::string_view conPropio, std::string_view invitacion, std::string_view prestamo);

struct ConsopeServices {
    data::TDM_TABLAS& dm;
    app::Workstation& workstation;
    ui::MessageService& messages;
    devices::PrinterChannel& channel;
    devices::TicketReports* ticketReports = nullptr;   // the page tickets of a "USB" port
};

class ConsopeModel {
public:
    explicit ConsopeModel(ConsopeServices services);
    ~ConsopeModel();
    ConsopeModel(const ConsopeModel&) = delete;
    ConsopeModel& operator=(const ConsopeModel&) = delete;

    // The pending collections window's entry: the ticket number (text) and its year.
    void setTicketToShow(const std::string& ticket, int year);

    // FormCreate: the layout flags, the chosen day, the search, the tables, the last header and
    // the day lists. False when a table cannot be opened (the message is shown): close then.
    bool create();
    // FormShow: with a ticket to show, the header and lines of its year, on that ticket. A year
    // without folder or sale files says so and stays on the working year.
    void show();
    // FormClose: closes the tables and puts the working year back.
    void close();

    store::TTzDbf& headers();
    store::TTzDbf& lines();
    const app::WorkstationState& state() const { return s_.workstation.state(); }
    // The year whose sales are shown.
    int shownYear() const;
    bool isOpen() const { return open_; }

    void priorHeader();    // fcImageBtn2
    void nextHeader();     // fcImageBtn1
    void priorLine();      // btn_up
    void nextLine();       // btn_down
    // The header follow-up: the lines handle scoped to the ticket in view, on its first line.
    void followHeader();

    // The day lists.
    store::Date chosenDay() const { return lists_.day; }
    const DayLists& dayLists() const { return lists_; }
    DayList& consumption() { return lists_.consumption; }
    DayList& invitations() { return lists_.invitations; }
    void setDay(store::Date day);
    // A date typed in FFECHA; an impossible one is refused with a message and nothing changes.
    bool setDayText(const std::string& typed);
    void dayBack();       // fcImageBtn17
    void dayForward();    // fcImageBtn18

    // Btn_Busca: the record search over the header file shown; true when it moved.
    bool searchTicket();
    ui::TFBusca1& search() { return search_; }

    // fcImageBtn10: the ticket in view printed again.
    devices::TicketOutcome reprint();
    // Btn_Imprimir: the day summary.
    PrintOutcome printDaySummary();
    TicketPortPrinter& summaryPrinter() { return summaryPrinter_; }
    devices::TicketPrinter& ticketPrinter() { return ticketPrinter_; }

    // Called after the header or the day lists changed, for the window to show them again.
    std::function<void()> onChanged;

private:
    bool openTable(store::TTzDbf& table, const char* failure);
    void attachFollowUp();
    void restoreYear();
    void readDay();
    bool yearHasSales(int year) const;
    void changed();

    ConsopeServices s_;
    std::string ticketToShow_;
    int yearToShow_ = 0;
    std::optional<int> savedYear_;
    std::string layoutFlags_;
    DayLists lists_;
    ui::TFBusca1 search_;
    TicketPortPrinter summaryPrinter_;
    devices::TicketPrinter ticketPrinter_;
    bool open_ = false;
};

}  // namespace korban::cash
