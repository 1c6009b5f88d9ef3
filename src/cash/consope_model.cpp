/*
 * Runs the operations query over the data module's sale header and line tables. create opens the
 * control, lines and headers tables, and show may then switch the workstation's working year to
 * reopen another year's files on a chosen ticket. close, and so also the destructor, puts the
 * saved year back through restoreYear. A scroll callback on the headers runs followHeader, which
 * scopes the lines handle to the ticket in view; show and searchTicket attach it again after
 * reopening or jumping. Header moves, day changes and reopening end in changed(), which calls
 * onChanged for the window, and table failures are turned into messages instead of leaving the
 * query.
 */
#include "consope_model.h"

#include "period_walk.h"

#include "app/text_helpers.h"
#include "data/tdm_tablas.h"
#include "devices/sale_ticket_reader.h"
#include "store/errors.h"
#include "store/file_io.h"
#include "ui/message_service.h"

#include <filesystem>

namespace korban::cash {
namespace {

// The message texts; kIncomplete is the title of every error message here.
constexpr const char* kIncomplete = "Operación Incompleta.";
constexpr const char* kNoControl = "Se ha producido un Error: No se puede abrir el Fichero de Control.";
constexpr const char* kNoLines = "Se ha producido un Error: No se puede abrir el Fichero de Ventas Detalles.";
constexpr const char* kNoHeaders = "Se ha producido un Error: No se puede abrir el Fichero de Ventas Cabecera.";

std::string trimmed(std::string_view text) { return app::Trim(text); }

}  // namespace

// The rules run in order and the last one that matches wins. PRESTAMO "S" with INVITACION "S" and
// CON_PROPIO "S" gives InternalConsumption, and the same with CON_PROPIO "N" gives
// InvitationOrAdvance. INVITACION "A" with CON_PROPIO "S" leaves Loan or Default.
LineColour ColourOfLine(std::string_view conPropio, std::string_view invitacion, std::string_view prestamo) {
    const bool consumption = trimmed(conPropio) == "S";
    const std::string invitation = trimmed(invitacion);
    LineColour colour = LineColour::Default;
    if (trimmed(prestamo) == "S") colour = LineColour::Loan;
    if (invitation == "S" && consumption) colour = LineColour::InternalConsumption;
    if ((invitation == "S" || invitation == "A") && !consumption) colour = LineColour::InvitationOrAdvance;
    return colour;
}

ConsopeModel::ConsopeModel(ConsopeServices services)
    : s_(services),
      search_(services.messages),
      summaryPrinter_(services.channel, services.messages),
      ticketPrinter_(services.channel, services.messages, services.ticketReports) {}

// close() also restores the working year; anything it throws is swallowed so that the destructor
// never throws.
ConsopeModel::~ConsopeModel() {
    try {
        close();
    } catch (...) {
        // Closing handles on the way out; the working year has been put back first.
    }
}

// Trimmed so that a padded number matches the index key; an empty ticket makes show() do nothing.
void ConsopeModel::setTicketToShow(const std::string& ticket, int year) {
    ticketToShow_ = trimmed(ticket);
    yearToShow_ = year;
}

store::TTzDbf& ConsopeModel::headers() { return s_.dm.TB_CDTO_CAB; }
store::TTzDbf& ConsopeModel::lines() { return s_.dm.TB_CDTO_DET; }

int ConsopeModel::shownYear() const { return s_.workstation.state().work_year; }

bool ConsopeModel::openTable(store::TTzDbf& table, const char* failure) {
    // The table is closed first so that an already open handle reopens with deleted records
    // hidden. On DbfError it is closed again, the failure message is shown and false is returned.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        table.Close();
        table.HideDeletedRecs = true;
        table.Open();
        return true;
    } catch (const store::DbfError&) {
        table.Close();
        s_.messages.error(QString::fromUtf8(kIncomplete), QString::fromUtf8(failure));
        return false;
    }
}

// The tables open in order: control, lines, headers. When a later one fails, close() shuts the
// ones already open and restores any saved year.
bool ConsopeModel::create() {
    const app::WorkstationState& state = s_.workstation.state();
    layoutFlags_ = state.ticket_config;
    lists_.day = state.work_date;
    search_.Titulo = QStringLiteral("Busqueda en el Fichero de Operaciones de Ventas");
    search_.Tabla = QStringLiteral("DATOS_DC.DBF");
    search_.Indice = QStringLiteral("DATOS_DC.MDX");
    search_.Retorno.clear();
    // Five parallel rows of ten entries each: field names, column captions, types, widths, and the
    // index tag per column (only the ticket number has one).
    search_.Columns = {{"N_ALBARAN", "ZONA", "MESA", "FECHA", "TURNO", "HORA", "OPERADOR", "FPAGO", "FACTURA", "TOTAL_EU"},
                       {"N_TICKET", "ZONA", "MESA", "FECHA", "TURNO", "HORA", "OPER.", "F.PAGO", "FACTURA", "IMPORTE"},
                       {"N", "C", "N", "N", "C", "N", "N", "N", "N", "N"},
                       {"70", "40", "35", "65", "40", "55", "45", "45", "75", "75"},
                       {"DATOS_1", "", "", "", "", "", "", "", "", ""}};
    if (!openTable(s_.dm.TB_CONTROL, kNoControl)) return false;
    if (!openTable(lines(), kNoLines)) {
        close();
        return false;
    }
    if (!openTable(headers(), kNoHeaders)) {
        close();
        return false;
    }
    open_ = true;
    // The tag is set and the callback attached before moving, and followHeader runs once more
    // after Last so that the lines start on the last ticket's lines.
    headers().SetOrderToTag("DATOS_1");
    attachFollowUp();
    headers().Last();
    followHeader();
    readDay();
    return true;
}

bool ConsopeModel::yearHasSales(int year) const {
    // The year's folder is named by the year number under the data folder. Both sale files must
    // exist in it, matched case-insensitively, and a filesystem error counts as missing because
    // the error_code overloads never throw.
    const std::filesystem::path folder = std::filesystem::path(s_.workstation.state().data_folder) / std::to_string(year);
    std::error_code ignored;
    return std::filesystem::is_directory(folder, ignored) &&
           std::filesystem::exists(store::resolveCaseInsensitive((folder / "datos_dc.dbf").string()), ignored) &&
           std::filesystem::exists(store::resolveCaseInsensitive((folder / "datos_dl.dbf").string()), ignored);
}

void ConsopeModel::show() {
    // Nothing happens before create() has succeeded or when no ticket was set.
    if (!open_ || ticketToShow_.empty()) return;
    if (!yearHasSales(yearToShow_)) {
        s_.messages.information(QString::fromUtf8(kIncomplete),
                                QStringLiteral("No hay ventas del año %1 en la carpeta de datos: no se puede mostrar el "
                                               "ticket %2.")
                                    .arg(yearToShow_)
                                    .arg(QString::fromStdString(ticketToShow_)));
        return;
    }
    // The callback is removed before closing so that followHeader does not run against tables
    // being closed.
    headers().SetScrollCallback({});
    headers().Close();
    lines().Close();
    // Only the first switch saves the year, so showing a second ticket of another year still
    // restores the original working year.
    if (!savedYear_) savedYear_ = s_.workstation.state().work_year;
    s_.workstation.editState().work_year = yearToShow_;
    if (!openTable(lines(), kNoLines) || !openTable(headers(), kNoHeaders)) {
        // Back to the working year's files rather than a window with nothing open.
        restoreYear();
        // When the working year's files cannot be reopened either, open_ stays false and the
        // window is not told of a change.
        open_ = openTable(lines(), kNoLines) && openTable(headers(), kNoHeaders);
        if (!open_) return;
    }
    headers().SetOrderToTag("DATOS_1");
    attachFollowUp();
    // A ticket that is not found leaves the headers on the last record.
    if (!headers().FindExact(ticketToShow_)) headers().Last();
    followHeader();
    changed();
}

void ConsopeModel::close() {
    // Each table is closed in its own try, so one failure still lets the others close.
    if (open_ || s_.dm.TB_CONTROL.Active() || lines().Active() || headers().Active()) {
        headers().SetScrollCallback({});
        for (store::TTzDbf* t : {&s_.dm.TB_CONTROL, &lines(), &headers()}) {
            try {
                store::ErrorModeScope catching(store::ErrorMode::Catch);
                t->Close();
            } catch (const store::DbfError&) {
            }
        }
    }
    // These always run, even when nothing was open, so a pending ticket set by setTicketToShow is
    // dropped and any switched year is put back.
    open_ = false;
    restoreYear();
    ticketToShow_.clear();
}

void ConsopeModel::restoreYear() {
    if (!savedYear_) return;
    s_.workstation.editState().work_year = *savedYear_;
    savedYear_.reset();
}

void ConsopeModel::attachFollowUp() {
    headers().SetScrollCallback([this](store::TTzDbf&) { followHeader(); });
}

// Controls are disabled while the scope changes. An empty lines file is not scoped. The scope is
// cleared first so that Find searches the whole file by the header's C_ALBARAN key. When found,
// the lines are limited to that ticket and put on its first line.
void ConsopeModel::followHeader() {
    store::TTzDbf& l = lines();
    if (!l.Active() || !headers().Active()) return;
    l.DisableControls();
    if (l.RecordCount() > 0) {
        l.SetWhileTo("");
        const std::string key = headers().KeyText("C_ALBARAN");
        if (l.Find(key)) {
            l.SetWhileTo("N_albaran==\"" + key + "\"");
            l.First();
        } else {
            // A ticket without lines shows none: a scope no line satisfies.
            l.SetWhileTo("N_albaran==\"" + key + "\" .AND. .F.");
        }
    }
    l.EnableControls();
}

void ConsopeModel::priorHeader() {
    if (!headers().Active()) return;
    headers().Prior();
    changed();
}

void ConsopeModel::nextHeader() {
    if (!headers().Active()) return;
    headers().Next();
    changed();
}

// Line moves do not call changed(); only header and day changes do.
void ConsopeModel::priorLine() {
    if (lines().Active()) lines().Prior();
}

void ConsopeModel::nextLine() {
    if (lines().Active()) lines().Next();
}

void ConsopeModel::readDay() {
    // On DbfError the lists are emptied but the day is kept, so dayBack and dayForward still work
    // from it.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        const store::Date day = lists_.day;
        lists_ = ReadDayLists(s_.dm, day);
    } catch (const store::DbfError&) {
        const store::Date day = lists_.day;
        lists_ = DayLists{};
        lists_.day = day;
        s_.messages.error(QString::fromUtf8(kIncomplete), QString::fromUtf8(kNoLines));
    }
    changed();
}

void ConsopeModel::setDay(store::Date day) {
    // A blank date is ignored and the current lists stay.
    if (day.isBlank()) return;
    lists_.day = day;
    readDay();
}

bool ConsopeModel::setDayText(const std::string& typed) {
    // CheckDay gives a period; only its first day is used.
    const PeriodCheck check = CheckDay(typed);
    if (!check.period) {
        s_.messages.error(QString::fromStdString(check.title), QString::fromStdString(check.text));
        return false;
    }
    setDay(check.period->first);
    return true;
}

// Each step moves one day, rereads the lists and notifies the window through readDay.
void ConsopeModel::dayBack() { setDay(lists_.day.addDays(-1)); }
void ConsopeModel::dayForward() { setDay(lists_.day.addDays(1)); }

bool ConsopeModel::searchTicket() {
    if (!headers().Active()) return false;
    // The file shown, which is another year's while a ticket of that year is shown.
    search_.Path = QString::fromStdString((std::filesystem::path(s_.workstation.state().data_folder) /
                                           std::to_string(shownYear()))
                                              .string());
    search_.Execute();
    const QString chosen = search_.chosen();
    if (chosen.isEmpty()) return false;
    bool ok = false;
    // The search returns a record number as text. Text that is not numeric, or a failed Go, leaves
    // the headers where they were and returns false.
    const unsigned recno = chosen.toUInt(&ok);
    if (!ok || !headers().Go(recno)) return false;
    // The callback is attached again and followHeader is called directly after the Go jump.
    attachFollowUp();
    followHeader();
    changed();
    return true;
}

devices::TicketOutcome ConsopeModel::reprint() {
    // followHeader runs first so that the lines handle covers the ticket in view before the ticket
    // is read. The state is a copy, so the layout flags read at create() are used without touching
    // the workstation.
    if (!headers().Active() || headers().IsEmpty()) return devices::TicketOutcome::Nothing;
    followHeader();
    app::WorkstationState state = s_.workstation.state();
    state.ticket_config = layoutFlags_;
    devices::SaleTicket sale;
    {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        try {
            sale = devices::ReadSaleTicket(s_.dm, state);
            // The company block of the working year, also for another year's ticket.
            if (savedYear_) sale.company = devices::ReadTicketCompany(s_.dm, *savedYear_);
        } catch (const store::DbfError&) {
            s_.messages.error(QString::fromUtf8(kIncomplete), QString::fromUtf8(kNoLines));
            return devices::TicketOutcome::Nothing;
        }
    }
    sale.reprint = true;
    // The zone letter becomes an index: "A" gives 0 and "C" gives 2. A blank zone or a letter
    // outside A to D leaves zoneName unset.
    const int zone = sale.header.ZONA.empty() ? -1 : sale.header.ZONA[0] - 'A';
    if (zone >= 0 && zone < 4) sale.zoneName = state.zone_names[static_cast<std::size_t>(zone)];
    return ticketPrinter_.print(sale, state, &s_.dm);
}

PrintOutcome ConsopeModel::printDaySummary() {
    const app::WorkstationState& state = s_.workstation.state();
    const PrintOutcome outcome = summaryPrinter_.print(MakeDaySummaryPrintout(lists_, state.ticket_port), state);
    // Unless no port was defined, the day lists are read again and the window is notified.
    if (outcome != PrintOutcome::PortNotDefined) readDay();
    return outcome;
}

void ConsopeModel::changed() {
    if (onChanged) onChanged();
}

}  // namespace korban::cash
