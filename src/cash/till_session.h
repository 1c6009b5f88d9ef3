// TillSession: what both till windows share, without widgets: the till table, the refresh
// with its messages, closing, the count and its checks, and the printout on the ticket
// printer. TillDesk (the waiter's window) and TillManager (the manager's) build on it; a test
// drives them with a recording message service and a recording printer writer.
#pragma once

#include "till_count.h"
#include "till_output.h"
#include "till_table.h"

#include "app/workstation_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korban::data {
class TDM_TABLAS;
}
namespace korban::store {
class TTzDbf;
}
namespace korban::ui {
class MessageService;
}

namespace korban::cash {

// What a till window works with; the window (or the test) owns each of them.
struct TillContext {
    data::TDM_TABLAS& dm;
    const app::WorkstationState& state;
    ui::MessageService& messages;
    devices::PrinterChannel& channel;
    // "HH:MM:SS" for HORA and the printouts; the system clock when empty.
    std::function<std::string()> timeOfDay;
};

// A till as refreshed: the record as stored afterwards and the sales by method and waiter.
struct RefreshedTill {
    Till till;
    TillFigures figures;
};

class TillSession {
public:
    TillSession(TillContext context, bool vouchersCount);
    virtual ~TillSession();
    TillSession(const TillSession&) = delete;
    TillSession& operator=(const TillSession&) = delete;

    // Opens the till table and the tables a refresh reads; false (with the message) when the
    // till table cannot be opened.
    bool openTables();

    // The shift name shown at the top ("Turno de Mañana").
    std::string shiftName() const { return ShiftName(context_.state.shift_code); }

    // The count: a box changed; leaving a box checks it (false, with the message, when it
    // cannot be read); the total label ("63,5 €", blank until a box is touched).
    TillCount& count() { return count_; }
    void setCountText(int box, const std::string& text) { count_.setText(box, text); }
    bool leaveCountBox(int box);
    QString countLabel() const;

    const TillContext& context() const { return context_; }
    TillPrinter& printer() { return printer_; }
    TillTable& table() { return table_; }
    std::string timeOfDay() const;

protected:
    // The refresh of a till: the totals written when it is open, kept when it is closed; the
    // method and waiter lists computed either way. nullopt when it failed, after saying so
    // (with `printing`, that nothing is printed).
    std::optional<RefreshedTill> refresh(const Till& till, bool printing);
    // Closes the till (refreshing it when open) and stores the count when given.
    std::optional<Till> close(const Till& till, std::optional<Money> count);
    // Every count box readable: false after the message naming the first bad one.
    bool checkCount();
    // The closing question for a till; true when answered Yes.
    bool askClose(const Till& till, bool noCount);
    // A float typed in a box: nullopt after the message when it is not an amount.
    std::optional<Money> readFloat(const std::string& text);
    void saveFailed(const std::string& why);
    bool print(const TillPrintout& printout);

    TillContext context_;
    TillCount count_;
    TillTable table_;
    TillPrinter printer_;

private:
    std::vector<store::TTzDbf*> opened_;
};

}  // namespace korban::cash
