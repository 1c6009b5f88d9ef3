// The window of sales not invoiced yet (TA_PCDTO) and its printed listing (TF_IMP_ACDTO1)
// without their windows. The window browses the sale headers whose FACTURADO is not "S", read
// only, with the navigator's four moves; the listing prints those same rows by number or by
// date and puts the window's order and record back afterwards.
#pragma once

#include "listing_model.h"

#include "store/tzdbf.h"

namespace korban::invoicing {

class PendingInvoiceModel {
public:
    PendingInvoiceModel(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages);
    ~PendingInvoiceModel();

    static QString caption() { return QStringLiteral(" Albaranes de Creditos Pendientes de Facturar"); }
    static QString filterText() { return QStringLiteral("Facturado<>\"S\" "); }

    // Opens payment methods, clients, sale headers and invoices and shows the sales not
    // invoiced, by number, on the first. False after the message when a table cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return open_; }
    store::TTzDbf& headers();

    void first();
    void prior();
    void next();
    void last();

    // TF_IMP_ACDTO1: "por &Numero de Albaran" or "por &Fecha".
    static QStringList printModeCaptions();
    // The report of the rows in the chosen order; restorePrintOrder() afterwards.
    std::unique_ptr<reports::BandedReport> printReport(ListingBy order);
    void restorePrintOrder();

private:
    data::TDM_TABLAS& tables_;
    ListingSettings settings_;
    ui::MessageService& messages_;
    ListingTables tablesOpen_;
    bool open_ = false;
    store::Bookmark before_;
};

}  // namespace korban::invoicing
