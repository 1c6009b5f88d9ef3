#include "invoice_fiscal.h"

#include "document_number.h"

#include "fiscal/verifactu.h"

#include <algorithm>

namespace korban::invoicing {

namespace {

using fiscal::ChainEntry;
using fiscal::FormatAmount;
using fiscal::FormatDate;
using fiscal::InvoiceDocument;
using fiscal::InvoiceType;
using fiscal::RecordKind;

std::vector<const ChainEntry*> altasOf(const std::vector<ChainEntry>& entries) {
    std::vector<const ChainEntry*> altas;
    for (const ChainEntry& e : entries)
        if (e.record.kind == RecordKind::Alta) altas.push_back(&e);
    return altas;
}

class VerifactuInvoiceFiscal : public InvoiceFiscal {
public:
    VerifactuInvoiceFiscal(std::string dataFolder, int year) : vf_(std::move(dataFolder), year), year_(year) {}

    std::string readiness() override { return vf_.readiness(); }

    FiscalStamp record(FiscalEvent event, const FiscalInvoice& invoice) override {
        if (!vf_.enabled()) return {};
        switch (event) {
            case FiscalEvent::Issue: return stampOf(vf_.issue(document(invoice)));
            case FiscalEvent::Change: return change(invoice);
            case FiscalEvent::Annul: annul(invoice); return {};
        }
        return {};
    }

    FiscalStamp stamp(const FiscalInvoice& invoice) override {
        if (!vf_.enabled()) return {};
        const auto entries = vf_.chain().findBySerie(InvoiceNumSerie(invoice.year, invoice.number), true);
        const auto altas = altasOf(entries);
        if (altas.empty()) return {};
        return stampOf(*altas.back());
    }

private:
    FiscalStamp stampOf(const fiscal::IssueResult& result) {
        if (!result.record) return {};
        return stampOf(*result.record);
    }
    FiscalStamp stampOf(const ChainEntry& entry) {
        return {entry.record.numSerie, vf_.qrUrl(entry.record), std::string(fiscal::InvoiceTypeCode(entry.record.type))};
    }

    // F3 names every ticket that has a record of its own: the invoice replaces those simplified
    // invoices. A ticket charged before the records were turned on has none.
    InvoiceDocument document(const FiscalInvoice& invoice) {
        InvoiceDocument doc;
        doc.numSerie = InvoiceNumSerie(invoice.year, invoice.number);
        doc.date = invoice.date;
        doc.taxes = invoice.taxes;
        doc.total = invoice.total;
        doc.recipients = {{invoice.clientName, invoice.clientNif}};
        for (const FiscalInvoice::Ticket& t : invoice.tickets) {
            const std::string serie = vf_.ticketSerie(year_, t.number);
            for (const ChainEntry& e : vf_.chain().findBySerie(serie))
                if (e.record.kind == RecordKind::Alta && e.record.numSerie == serie) {
                    doc.replaced.push_back({e.record.nif, e.record.numSerie, e.record.issueDate});
                    break;
                }
        }
        doc.type = doc.replaced.empty() ? InvoiceType::F1 : InvoiceType::F3;
        doc.description = doc.replaced.empty() ? "Venta de consumiciones" : "Factura de tickets de venta";
        return doc;
    }

    // A change to an issued invoice is an R1 correction by substitution under the invoice's
    // number plus "-R1", "-R2"... An invoice with no record yet (issued while the records were
    // off, or its record not made) simply gets its record. Idempotent: when the latest record
    // already says what the invoice says, nothing is added.
    FiscalStamp change(const FiscalInvoice& invoice) {
        const std::string serie = InvoiceNumSerie(invoice.year, invoice.number);
        const auto entries = vf_.chain().findBySerie(serie, true);
        const auto altas = altasOf(entries);
        if (altas.empty()) return stampOf(vf_.issue(document(invoice)));
        const ChainEntry& latest = *altas.back();
        if (says(latest, invoice)) return stampOf(latest);
        InvoiceDocument doc = document(invoice);
        doc.type = InvoiceType::R1;
        doc.correctionByDifferences = false;
        doc.replaced.clear();
        doc.corrected = {{latest.record.nif, altas.front()->record.numSerie, altas.front()->record.issueDate}};
        doc.numSerie = serie + "-R" + std::to_string(altas.size());
        doc.description = "Rectificación de la factura " + serie;
        return stampOf(vf_.issue(doc));
    }

    static bool says(const ChainEntry& entry, const FiscalInvoice& invoice) {
        if (entry.record.importeTotal != FormatAmount(invoice.total)) return false;
        if (entry.record.issueDate != FormatDate(invoice.date)) return false;
        return entry.xml.find(">" + invoice.clientNif + "<") != std::string::npos;
    }

    // Every record of the invoice (the original and its corrections) is cancelled; one that
    // has none needs nothing.
    void annul(const FiscalInvoice& invoice) {
        const auto entries = vf_.chain().findBySerie(InvoiceNumSerie(invoice.year, invoice.number), true);
        for (const ChainEntry* e : altasOf(entries)) vf_.cancel(e->record.numSerie, e->record.issueDate);
    }

    fiscal::Verifactu vf_;
    int year_;
};

}  // namespace

std::string InvoiceNumSerie(int year, std::int64_t number) {
    return "F" + documentNumber(year, static_cast<long>(number)).toStdString();
}

std::unique_ptr<InvoiceFiscal> MakeVerifactuInvoiceFiscal(std::string dataFolder, int year) {
    return std::make_unique<VerifactuInvoiceFiscal>(std::move(dataFolder), year);
}

}  // namespace korban::invoicing
