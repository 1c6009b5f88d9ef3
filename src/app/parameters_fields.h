// Every value the parameters editor edits, as data: the control's name (its object name on
// the form), its page, label, hint, what it accepts, what an empty box becomes, and where it
// is stored (a field of the work year's control record or a key of KORBAN.INI). The editor's
// model loads and stores by this table, the form takes labels and limits from it, and the
// tests walk it. Plain data, owned by nobody.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korban::app {

inline constexpr std::array<const char*, 10> kParameterPages = {
    "Empresa", "Opciones", "Impuestos", "Contadores", "Tickets", "Tickets_1", "Ptos./EAN", "Red", "Empleados", "Varios"};

enum class ParamInput {
    Text,        // any text up to `length`
    Password,    // any text up to `length`, shown masked
    Digits,      // digits only, at most `length`
    DigitsCode,  // digits only, masked (operators' passwords)
    Letters,     // one of `letters`
    Choice,      // one entry of a list (table counts, ports, emulation)
    Check,       // "S" checked / "N"
    Printer,     // a printer name chosen with the printer picker
    Folder,      // the network folder
};

struct ParamField {
    const char* name;        // object name on the form: "EMPRESA", "OPE_FIJO", "Mesas1"
    int page;                // index in kParameterPages
    const char* label;
    const char* hint;
    ParamInput input;
    int length;              // characters or digits
    const char* letters;     // Letters: the choices, the first taken by a touch from empty
    const char* emptyValue;  // what an empty box becomes when it is left
    const char* field;       // TB_CONTROL field, or "" for a setting
    const char* section;     // KORBAN.INI section, or "" for a control field
    const char* key;
};

const std::vector<ParamField>& ParameterFields();
// nullptr when there is no such control.
const ParamField* FindParameterField(std::string_view name);

// The table counts a zone may be given.
const std::vector<int>& ZoneTableCounts();
// The control names of a zone's count, caption and increase ("Mesas1", "Dmesas1", "Imesas1").
std::string ZoneCountName(int zone);
std::string ZoneCaptionName(int zone);
std::string ZoneIncreaseName(int zone);
// The 21 places of the ticket layout string: TK_01..TK_18, TK_R, TK_N (checks), TK_LN.
const std::array<const char*, 20>& TicketLayoutChecks();
// The counters of page "Contadores" with the table each one numbers, in recount order.
struct CounterSource {
    const char* counter;   // "N_FAMILIAS"
    const char* handle;    // "TB_FAMILIAS"
    const char* codeField; // "CODIGO_F"
    const char* fileText;  // "Familias": the message names the file
};
const std::vector<CounterSource>& CounterSources();

}  // namespace korban::app
