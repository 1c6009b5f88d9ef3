// Where the parts that build on the sales terminal plug in: kitchen and bar slips, the ticket,
// the drawer, charging, the advance and notes panels, moving and joining tables and re-opening
// a closed table. TerminalModel calls these at the points the terminal's flow reaches them; the
// defaults print through the devices of the workstation where that exists already and
// otherwise say, in a message, that the function is not in this version yet. A later part
// derives from TerminalHooks, overrides what it builds and hands its hooks to the terminal
// (TerminalServices::hooks).
#pragma once

namespace korban::sales {

class TerminalModel;

class TerminalHooks {
public:
    virtual ~TerminalHooks() = default;

    // "Cocina" / "Barra" buttons and the automatic slips at the end of a service.
    virtual void printKitchen(TerminalModel& terminal);
    virtual void printBar(TerminalModel& terminal);
    // "Ticket": the sale current in TB_CDTO_CAB.
    virtual void printTicket(TerminalModel& terminal);
    // "Cajón".
    virtual void openDrawer(TerminalModel& terminal);
    // The tendered-amount step: a table touched in charge mode (the sale on screen, status
    // "Cerrando Mesa") or a counter sale whose service ended. The sale is the current
    // TB_CDTO_CAB record.
    virtual void tenderedStep(TerminalModel& terminal);
    // The change computation: "enter" in ENTREGA, a keypad key in a line box.
    virtual void changeStep(TerminalModel& terminal);
    // The "final" key while the mode is "C" or "": charge the sale on screen.
    virtual void charge(TerminalModel& terminal);
    // A table touched in mode "P" (its sale is current) / in notes mode.
    virtual void advancePanel(TerminalModel& terminal, int zone, int table);
    virtual void notesPanel(TerminalModel& terminal, int zone, int table);
    // The 1024 terminal's "Pagos" (money out of the drawer) and "Cobros" (cash put in).
    virtual void cashMovement(TerminalModel& terminal, bool cashIn);
    // "Unir" and "Recup.".
    virtual void moveJoin(TerminalModel& terminal);
    virtual void recover(TerminalModel& terminal);
};

}  // namespace korban::sales
