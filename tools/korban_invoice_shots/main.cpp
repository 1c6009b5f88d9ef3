// korban-invoice-shots OUTDIR: seeds a small year in a private folder (tickets and a few
// invoices made by the issuing code), then pictures the invoicing form at 800x600 browsing, a
// new invoice being made, an annulled invoice and the sales search, and writes the invoice in
// its three layouts as PNG pages. The documents carry a fiscal QR as a workstation with the
// records on prints it.
#include "data/sample_data.h"
#include "invoicing/invoice_documents.h"
#include "invoicing/invoice_form.h"
#include "invoicing/invoice_seed.h"
#include "reports/report_export.h"
#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/record_search.h"
#include "ui/tfrm_visor.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <filesystem>

using namespace korban;
namespace fs = std::filesystem;

namespace {

class ShownFiscal : public invoicing::InvoiceFiscal {
public:
    invoicing::FiscalStamp record(invoicing::FiscalEvent, const invoicing::FiscalInvoice&) override { return {}; }
    invoicing::FiscalStamp stamp(const invoicing::FiscalInvoice& invoice) override {
        const std::string serie = invoicing::InvoiceNumSerie(invoice.year, invoice.number);
        return {serie,
                "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=B11111111&numserie=" + serie +
                    "&fecha=20-01-2026&importe=" + invoice.total.text(2),
                "F3"};
    }
};

void save(QWidget& w, const fs::path& file) {
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(file.string()));
    std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-invoice-shots OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    ui::applyTouchStyle(app);
    store::setErrorMode(store::ErrorMode::Catch);
    const fs::path out = argv[1];
    fs::create_directories(out);
    const fs::path root = fs::temp_directory_path() / ("korban-invoice-shots-" + std::to_string(::getpid()));
    fs::create_directories(root);

    data::SeedOptions options;
    options.dataFolder = root / "Datos";
    options.year = 2026;
    options.days = 20;
    options.ticketsPerDay = 12;
    data::seedDataFolder(options);
    invoicing::SeedInvoices(options.dataFolder, 2026);

    data::PlainWorkstationState dataState;
    dataState.setAppFolder(root);
    dataState.setWorkDate(store::Date::fromYmd(2026, 1, 20));
    dataState.vat_rates = {10, 21, 4, 0};
    app::WorkstationState state;
    state.app_folder = root.string() + "/";
    state.data_folder = options.dataFolder.string();
    state.setWorkDate(dataState.work_date);
    data::TDM_TABLAS dm(dataState);
    ui::RecordingMessageService messages;
    ShownFiscal fiscal;
    {
        invoicing::TF_FCDTO form(dm, dataState, state, messages, fiscal);
        form.resize(800, 600);
        form.show();
        save(form, out / "facturas-800.png");

        // The documents of the invoice shown, in the three layouts.
        const std::int64_t shown = form.model().current().number;
        const std::pair<invoicing::InvoiceLayout, const char*> layouts[] = {
            {invoicing::InvoiceLayout::FullPage, "factura-a4.png"},
            {invoicing::InvoiceLayout::A5, "factura-a5.png"},
            {invoicing::InvoiceLayout::A6, "factura-a6.png"}};
        for (const auto& [layout, name] : layouts) {
            auto report = invoicing::MakeInvoiceReport(invoicing::ReadInvoiceDocument(form.model().book(), shown), layout);
            reports::ReportRun run(*report);
            run.buildAll();
            reports::ExportReport(run, QString::fromStdString((out / name).string()));
            std::printf("%s\n", (out / name).c_str());
        }
        form.model().goTo(shown);

        // A new invoice: the client and two free tickets of the last day.
        form.model().newInvoice();
        auto* client = form.findChild<QLineEdit*>("CLIENTE");
        client->setText("3");
        emit client->editingFinished();
        auto* box = form.findChild<QLineEdit*>("N_Albaran");
        int added = 0;
        for (std::int64_t n = 240; n > 150 && added < 3; --n) {
            box->setText(QString::number(n));
            const auto before = form.model().tickets().size();
            form.addTyped();
            if (form.model().tickets().size() > before) ++added;
        }
        messages.clear();
        save(form, out / "facturas-800-nueva.png");
        form.model().cancel();

        // An annulled invoice.
        form.model().first();
        form.model().annul();
        save(form, out / "facturas-800-anulada.png");
    }
    {
        // The sales search of "Nº Albaran a Facturar :".
        invoicing::TF_FCDTO form(dm, dataState, state, messages, fiscal);
        ui::TFBusca1& search = form.saleSearch();
        search.runViewer = [&](ui::RecordSearch& rs, const QString& title) {
            ui::TfrmVisor1 viewer(rs, messages);
            viewer.setWindowTitle(title);
            viewer.show();
            save(viewer, out / "facturas-busca-ventas.png");
            return false;
        };
        search.Execute();
    }
    fs::remove_all(root);
    return 0;
}
