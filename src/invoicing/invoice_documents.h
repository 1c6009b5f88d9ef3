// The printed invoice in its three layouts, chosen by the workstation's invoice_layout (the
// command line): 0 the full page Tprn_f_cdto (A4), 2 Tprn_f_cdto_A5, 3 Tprn_f_cdto_A6. All
// three are built by the report engine from one InvoiceDocument: the company, the client, the
// invoice's stored figures, and the lines of each of its tickets under a heading with the
// ticket's number and date. Invitations, advances and loans are left out (they are not sales),
// and the full page also leaves out lines without an article. When the invoice has a fiscal
// record its QR code and legend head the first page.
#pragma once

#include "invoice_book.h"

#include "reports/banded_report.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace korban::ui {
class MessageService;
}

namespace korban::invoicing {

enum class InvoiceLayout { FullPage = 0, A5 = 2, A6 = 3 };
InvoiceLayout LayoutOf(int invoiceLayout);

struct InvoiceLine {
    std::int64_t ticket = 0;
    QString heading;        // "Ticket de Venta nº : 12  -  14/03/2026"
    double quantity = 0;
    QString description;
    double pvp = 0, pvpNet = 0, discountPercent = 0, pvf = 0, amount = 0, amountNet = 0;
    bool hasArticle = true;
};

struct InvoiceDocument {
    QString number;                 // "2026/15"
    QString dateLine;               // "Madrid a lunes, 14 de ..."
    QString company, address, town, postcode, province, phone, fax, cif;
    QString fact1, fact2;           // control record lines, when the file has those fields
    QString clientName, clientNif, clientAddress, clientTown, clientPostcode, clientProvince, payment;
    QString regime = QStringLiteral("P");
    std::array<int, 4> rates{};
    std::array<Money, 4> bases{}, taxes{}, surcharges{};
    Money importe, total;
    bool annulled = false;
    FiscalStamp fiscal;
    std::vector<InvoiceLine> lines;
};

// Reads invoice `number` through the book's tables (open).
InvoiceDocument ReadInvoiceDocument(InvoiceBook& book, std::int64_t number);

// The report of the layout, ready to preview, print or write.
std::unique_ptr<reports::BandedReport> MakeInvoiceReport(const InvoiceDocument& document, InvoiceLayout layout);

// F12: previews the invoice; A5 and A6 go to the invoice printer named in the settings.
void PreviewInvoice(InvoiceBook& book, std::int64_t number, int invoiceLayout, const QString& invoicePrinter,
                    ui::MessageService& messages, QWidget* parent);

}  // namespace korban::invoicing
