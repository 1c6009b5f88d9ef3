/*
 * Default hook bodies: each forwards to a part of the terminal (the slip printer, ticket printing,
 * the drawer, the charging model, the advance and notes panels), or shows a message that the
 * function is not available. moveJoin and recover run modal forms and then return to the tables
 * screen.
 */
#include "terminal_hooks.h"

#include "charge_model.h"
#include "slips.h"
#include "table_panels.h"
#include "terminal_model.h"
#include "tf_recupera.h"
#include "tf_unifica.h"

#include "devices/device_set.h"

#include <QApplication>

namespace korban::sales {

namespace {

void notYet(TerminalModel& terminal, const QString& what) {
    terminal.messages().information(what, QStringLiteral("«%1» todavía no está disponible en esta versión de KORBAN.").arg(what));
}

}  // namespace

void TerminalHooks::printKitchen(TerminalModel& terminal) { SlipPrinter(terminal).print(SlipRole::Kitchen); }
void TerminalHooks::printBar(TerminalModel& terminal) { SlipPrinter(terminal).print(SlipRole::Bar); }

void TerminalHooks::printTicket(TerminalModel& terminal) { terminal.printTicket(); }

// makeDevices builds a new device set on each call, and the drawer is opened with the workstation
// state.
void TerminalHooks::openDrawer(TerminalModel& terminal) { terminal.makeDevices()->drawer().open(terminal.state(), {}); }

void TerminalHooks::tenderedStep(TerminalModel& terminal) { terminal.charging().tenderedStep(); }
void TerminalHooks::changeStep(TerminalModel& terminal) { terminal.charging().changeStep(); }
void TerminalHooks::charge(TerminalModel& terminal) { terminal.charging().charge(); }

void TerminalHooks::advancePanel(TerminalModel& terminal, int zone, int table) { terminal.advance().open(zone, table); }
void TerminalHooks::notesPanel(TerminalModel& terminal, int zone, int table) { terminal.notes().open(zone, table); }

void TerminalHooks::cashMovement(TerminalModel& terminal, bool cashIn) {
    notYet(terminal, cashIn ? QStringLiteral("Cobros") : QStringLiteral("Pagos"));
}

// Both forms change tables' states: the buttons are read again when they close.
void TerminalHooks::moveJoin(TerminalModel& terminal) {
    Tf_unifica form(terminal, QApplication::activeWindow());
    // After the modal form closes, showTablesScreen reads the zones' buttons again and notify
    // tells the window to redraw.
    form.exec();
    terminal.showTablesScreen();
    terminal.notify();
}

void TerminalHooks::recover(TerminalModel& terminal) {
    Tf_recupera form(terminal, QApplication::activeWindow());
    form.exec();
    terminal.showTablesScreen();
    terminal.notify();
}

}  // namespace korban::sales
