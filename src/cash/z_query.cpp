/*
 * Holds the Z query state shared by both windows. run checks the date texts, computes the result
 * with ComputeZ and keeps it in result_; the other methods read that stored result to format the
 * totals, decide whether the print buttons show, preview and print. A refused period leaves the
 * previous result untouched, while a store read error clears it. Each store access runs inside an
 * ErrorModeScope set to Catch, with DbfError caught around it. Both forms of printing need a
 * result, and the preview also needs at least one article.
 */
#include "z_query.h"

#include "amount_text.h"
#include "tprn_z.h"

#include "data/tdm_tablas.h"
#include "devices/sale_ticket_reader.h"
#include "store/errors.h"
#include "ui/message_service.h"

namespace korban::cash {
namespace {

constexpr const char* kIncomplete = "Operación Incompleta.";

}  // namespace

ZQuery::ZQuery(ZMode mode, data::TDM_TABLAS& dm, const app::WorkstationState& state, ui::MessageService& messages,
               devices::PrinterChannel& channel)
    : mode_(mode), dm_(dm), state_(state), messages_(messages), printer_(channel, messages) {}

void ZQuery::checkControlTable() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& control = dm_.TB_CONTROL;
    // An already open control table is left as it is; otherwise it is opened and closed straight
    // away, only to prove that it can be opened.
    if (control.Active()) return;
    try {
        control.HideDeletedRecs = true;
        control.Open();
        control.Close();
    } catch (const store::DbfError&) {
        // The table is closed after the failed open, and the message is shown; the window still
        // goes on opening.
        control.Close();
        messages_.information(QString(), QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de Parametros."));
    }
}

int ZQuery::run(const std::string& firstText, const std::string& lastText) {
    // A day query checks only the first text; a range query checks both.
    const PeriodCheck check = isRange() ? CheckPeriod(firstText, lastText) : CheckDay(firstText);
    if (!check.period) {
        messages_.error(QString::fromStdString(check.title), QString::fromStdString(check.text));
        // badBox tells the window which date box to focus, and result_ is left as it was.
        return check.badBox;
    }
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        result_ = ComputeZ(dm_, *check.period);
    } catch (const store::DbfError&) {
        // A read failure drops any earlier result, so the totals fall back to zero and the print
        // buttons hide.
        result_.reset();
        messages_.error(QString::fromUtf8(kIncomplete),
                        QStringLiteral("Se ha producido un Error: No se puede leer el Fichero de Ventas Detalles."));
    }
    // Returns 0 even when reading failed, since the error has already been reported here.
    return 0;
}

std::string ZQuery::totalText(int label) const {
    // With no result, every label shows a formatted zero Money.
    if (!result_) return FormatN(Money());
    switch (label) {
        case 1: return FormatN(result_->sales);
        case 2: return FormatN(result_->consumption);
        case 3: return FormatN(result_->invitations);
        // Labels outside 1..3 get an empty text.
        default: return {};
    }
}

// A day query with an empty result hides the buttons; a range query shows them for any result,
// even an empty one.
bool ZQuery::printButtonsVisible() const { return result_ && (isRange() || !result_->empty()); }

void ZQuery::previewReport() {
    if (!result_ || result_->empty()) {
        messages_.information(QStringLiteral("Resumen del Dia (Z"),
                              QStringLiteral("No hay ventas que imprimir: consulte antes un periodo con ventas."));
        return;
    }
    // The report refers to *result_ and lives only in this scope, so it stays valid for the whole
    // of the preview call.
    Tprn_z report(*result_, isRange());
    // When no preview callback has been set, nothing is shown.
    if (preview) preview(report);
}

ZCompany ZQuery::company() {
    // The company block is a nicety: a control table that cannot be read leaves it out.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        return devices::ReadTicketCompany(dm_, state_.work_year);
    } catch (const store::DbfError&) {
        return std::nullopt;
    }
}

PrintOutcome ZQuery::printTicket() {
    if (!result_) return PrintOutcome::Nothing;
    // The company is read again on each print, so a change to the control record appears on the
    // next ticket.
    return printer_.print(MakeZPrintout(*result_, isRange(), company(), state_.ticket_port), state_);
}

}  // namespace korban::cash
