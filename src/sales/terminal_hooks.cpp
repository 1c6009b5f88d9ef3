#include "terminal_hooks.h"

#include "terminal_model.h"

#include "devices/device_set.h"

namespace korban::sales {

namespace {

void notYet(TerminalModel& terminal, const QString& what) {
    terminal.messages().information(what, QStringLiteral("«%1» todavía no está disponible en esta versión de KORBAN.").arg(what));
}

}  // namespace

void TerminalHooks::printKitchen(TerminalModel& terminal) { notYet(terminal, QStringLiteral("Comanda de Cocina")); }
void TerminalHooks::printBar(TerminalModel& terminal) { notYet(terminal, QStringLiteral("Comanda de Barra")); }

void TerminalHooks::printTicket(TerminalModel& terminal) {
    devices::Devices devices(terminal.state(), terminal.messages());
    devices.tickets().printCurrentSale(terminal.tables(), terminal.state());
}

void TerminalHooks::openDrawer(TerminalModel& terminal) {
    devices::Devices devices(terminal.state(), terminal.messages());
    devices.drawer().open(terminal.state(), {});
}

void TerminalHooks::tenderedStep(TerminalModel&) {}

// Until charging is built: the sale stays pending on its table and the terminal goes back.
void TerminalHooks::charge(TerminalModel& terminal) {
    if (terminal.screen() != TerminalModel::Screen::Order) return;
    notYet(terminal, QStringLiteral("Cobro"));
    terminal.showTablesScreen();
}

void TerminalHooks::advancePanel(TerminalModel& terminal, int, int) {
    notYet(terminal, QStringLiteral("Anticipos y Préstamos"));
    terminal.showTablesScreen();
}

void TerminalHooks::notesPanel(TerminalModel& terminal, int, int) {
    notYet(terminal, QStringLiteral("Notas de Mesa"));
    terminal.showTablesScreen();
}

void TerminalHooks::moveJoin(TerminalModel& terminal) { notYet(terminal, QStringLiteral("Unir Mesas")); }
void TerminalHooks::recover(TerminalModel& terminal) { notYet(terminal, QStringLiteral("Recuperar Mesa")); }

}  // namespace korban::sales
