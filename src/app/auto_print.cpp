#include "auto_print.h"

#include "settings.h"
#include "text_helpers.h"

namespace korban::app {

namespace {

struct PrinterTexts {
    const char* caption;
    const char* on;
    const char* offAtStart;   // the texts shown when the form opens read "DEACTIVADA"
    const char* offToggled;
    const char* undefined;
    const char* key;
};

const PrinterTexts kTexts[3] = {
    {"Ticket", "Impresión de Ticket ACTIVADA", "Impresión de Ticket DEACTIVADA", "Impresión de Ticket DESACTIVADA",
     "Impresora de Ticket sin DEFINIR", ini::kImpAutomatica},
    {"Cocina", "Impresión de Ticket COCINA ACTIVADA", "Impresión de Ticket COCINA DEACTIVADA",
     "Impresión de Ticket COCINA DESACTIVADA", "Impresora de Ticket COCINA sin DEFINIR", ini::kImpAutomaticaC},
    {"Barra", "Impresión de Ticket BARRA ACTIVADA", "Impresión de Ticket BARRA DEACTIVADA",
     "Impresión de Ticket BARRA DESACTIVADA", "Impresora de Ticket BARRA sin DEFINIR", ini::kImpAutomaticaB},
};

}  // namespace

AutoPrintSwitches::AutoPrintSwitches(const WorkstationState& state) {
    const std::string* ports[3] = {&state.ticket_port, &state.kitchen_port, &state.bar_port};
    const std::string* values[3] = {&state.auto_ticket, &state.auto_kitchen, &state.auto_bar};
    for (int i = 0; i < 3; ++i) {
        AutoPrintLine& line = lines_[i];
        line.caption = kTexts[i].caption;
        line.defined = Trim(*ports[i]) != "Nada";
        if (line.defined) {
            line.off = *values[i] != "S";
            line.text = line.off ? kTexts[i].offAtStart : kTexts[i].on;
        } else {
            line.text = kTexts[i].undefined;
            line.red = true;
        }
    }
}

void AutoPrintSwitches::toggle(int printer) {
    AutoPrintLine& line = lines_.at(printer);
    if (!line.defined) return;
    line.off = !line.off;
    line.text = line.off ? kTexts[printer].offToggled : kTexts[printer].on;
}

bool AutoPrintSwitches::save(WorkstationState& state, const IniFile& ini, std::string* reason) const {
    std::string* values[3] = {&state.auto_ticket, &state.auto_kitchen, &state.auto_bar};
    std::vector<IniEntry> entries;
    for (int i = 0; i < 3; ++i) {
        *values[i] = lines_[i].off ? "N" : "S";
        entries.push_back({ini::kOpciones, kTexts[i].key, *values[i]});
    }
    return ini.writeAll(entries, reason);
}

}  // namespace korban::app
