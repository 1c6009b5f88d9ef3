/*
 * Opens four tables through ListingTables and leaves the sale headers handle in number order,
 * filtered to the rows not invoiced, for the window to browse with first, prior, next and last.
 * printReport reorders that same handle and passes it to a report through ListingSaleSource, so
 * the window's order and record change while the report reads it. Callers therefore follow
 * printReport with restorePrintOrder, and call open before any move; close undoes the filter and
 * the tables opened here.
 */
#include "listing_pending.h"

#include "listing_layouts.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

namespace korban::invoicing {

PendingInvoiceModel::PendingInvoiceModel(data::TDM_TABLAS& tables, ListingSettings settings,
                                         ui::MessageService& messages)
    : tables_(tables), settings_(std::move(settings)), messages_(messages) {}

PendingInvoiceModel::~PendingInvoiceModel() { close(); }

store::TTzDbf& PendingInvoiceModel::headers() { return tables_.TB_CDTO_CAB; }

bool PendingInvoiceModel::open() {
    if (!tablesOpen_.open({&tables_.TB_FPAGOS, &tables_.TB_CLIENTES, &tables_.TB_CDTO_CAB, &tables_.TB_FAC_CDTO})) {
        messages_.error(QStringLiteral("Operación Incompleta."), QString::fromUtf8(kListingTablesClosed));
        return false;
    }
    store::TTzDbf& h = headers();
    // Clears any while-scope left on this shared handle, so the not-invoiced filter alone decides
    // which rows are seen.
    h.SetWhileTo("");
    h.SetOrderToTag("DATOS_1");
    h.SetFilterTo(filterText().toStdString());
    h.First();
    open_ = true;
    return true;
}

void PendingInvoiceModel::close() {
    // The filter is removed only when this model set it and the handle is still active, because
    // ListingTables closes only the tables it opened itself; a handle that stays open must not
    // keep the filter.
    if (open_ && headers().Active()) headers().SetFilterTo("");
    open_ = false;
    tablesOpen_.close();
}

void PendingInvoiceModel::first() { headers().First(); }
void PendingInvoiceModel::prior() { headers().Prior(); }
void PendingInvoiceModel::next() { headers().Next(); }
void PendingInvoiceModel::last() { headers().Last(); }

QStringList PendingInvoiceModel::printModeCaptions() {
    return {QStringLiteral("por &Numero de Albaran"), QStringLiteral("por &Fecha")};
}

std::unique_ptr<reports::BandedReport> PendingInvoiceModel::printReport(ListingBy order) {
    store::TTzDbf& h = headers();
    // Taken before the order changes, so restorePrintOrder can return the window to the record it
    // showed.
    before_ = h.GetBookmark();
    h.SetOrderToTag(order == ListingBy::Number ? "DATOS_1" : "DATOS_2");
    h.First();
    auto report = std::make_unique<Tprn_r_Cdto>(QStringLiteral("Relación de Albaranes de Credito Ptes. Facturar"));
    SetTaxTitles(*report, settings_.taxRegime, settings_.rates);
    // The source walks the live handle, which is why its position is lost and must be restored
    // afterwards.
    report->setSource(std::make_unique<ListingSaleSource>(h));
    return report;
}

void PendingInvoiceModel::restorePrintOrder() {
    store::TTzDbf& h = headers();
    h.SetOrderToTag("DATOS_1");
    // Without a valid bookmark, for example when nothing was printed, the window goes back to the
    // first row.
    if (before_.valid()) h.GotoBookmark(before_);
    else h.First();
}

}  // namespace korban::invoicing
