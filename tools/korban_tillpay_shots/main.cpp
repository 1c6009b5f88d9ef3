// korban-tillpay-shots OUTDIR: seeds two months of a bar with its till movements and pending
// collections in a scratch folder and writes, as PNG files in OUTDIR, the till movements form
// (menu opening browsing and adding, the terminal's cash in), the listing dialog and the first
// page of the listing, the pending collections window (both tabs, both payment panels) and the
// receipt of a payment, for a person to look at (docs/screens).
#include "cash/pending_printouts.h"
#include "cash/pending_window.h"
#include "cash/rows_grid.h"
#include "cash/till_payments_form.h"
#include "cash/till_payments_listing.h"
#include "cash/till_seed.h"

#include "app/data_bridge.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "devices/device_set.h"
#include "reports/page_renderer.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace korban;

namespace {

// A minimal Workstation whose state lives in a public field the tool fills directly. stateChanged
// does nothing, so edits made through editState are not announced to anyone.
class Station : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// Shows the widget and pumps events five times so layout and painting finish before the grab.
// Prints the path, or the failure to stderr, and carries on either way.
void save(QWidget& w, const QDir& out, const char* name) {
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString file = out.filePath(QString::fromLatin1(name));
    if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// Returns without a file or a message when the report builds no pages. With cut, the page is
// cropped to the last band's bottom plus 6 mm, at dpi/25.4 pixels per millimetre.
void savePage(reports::BandedReport& report, const QDir& out, const char* name, double dpi, bool cut) {
    reports::ReportRun run(report);
    run.buildAll();
    if (run.pageCount() == 0) return;
    reports::PageRenderer renderer(run.resources());
    const reports::ReportPage& page = run.page(0);
    QImage image = renderer.image(page, dpi);
    if (cut && !page.bands.empty()) {
        const reports::PrintedBand& last = page.bands.back();
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    const QString file = out.filePath(QString::fromLatin1(name));
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-tillpay-shots OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    ui::applyTouchStyle(app);
    app.installEventFilter(new ui::EnterAsTab(&app));
    store::setErrorMode(store::ErrorMode::Catch);

    QTemporaryDir scratch;
    const std::string home = scratch.path().toStdString() + "/";
    const store::Date last = store::Date::fromYmd(2026, 2, 27);
    // Makes the store's "today" equal to last, so date defaults in the forms follow the seeded
    // data and not the real clock.
    store::setTodaySource([last] { return last; });
    cash::CashSeeder tills(last);
    data::SeedOptions seed;
    seed.dataFolder = home + "Datos";
    seed.year = 2026;
    // 58 seeded days at 40 tickets a day, ending on last, cover the two months of movements and
    // pending collections.
    seed.days = 58;
    seed.ticketsPerDay = 40;
    seed.afterDay = [&](data::TDM_TABLAS& dm, store::Date day) { tills.day(dm, day); };
    data::seedDataFolder(seed);

    Station station;
    // s refers to station's own state, so the view attached below and every window built from s or
    // station read these settings.
    app::WorkstationState& s = station.state_;
    s.program_folder = s.app_folder = home;
    s.data_folder = home + "Datos";
    s.setWorkDate(last);
    s.shift_code = "T";
    s.ticket_port = "LPT1";
    s.vat_rates = {10, 21, 4, 0};
    s.workstation_tag = "1";
    // The tables read the station state through this view. station is declared first and so
    // outlives both the view and the tables.
    app::DataStateView dataState;
    dataState.attach(&station);
    data::TDM_TABLAS tables(dataState);
    ui::RecordingMessageService messages;

    {
        cash::TF_Pcaja menu(tables, s, messages, cash::MovementOpening::Menu);
        menu.resize(1000, 700);
        menu.pressKey(Qt::Key_End);
        save(menu, out, "pagos-caja.png");
        menu.pressKey(Qt::Key_F2);
        // After F2, the new movement's fields are set straight on TB_PAGOS. The form then shows
        // them from the table rather than from typed input.
        tables.TB_PAGOS.FieldByName("CONCEPTO").SetAsString("REPARTO BEBIDAS");
        tables.TB_PAGOS.FieldByName("PROVEEDOR").SetAsInteger(3);
        tables.TB_PAGOS.FieldByName("IMPORTE_EU").SetAsString("86.40");
        save(menu, out, "pagos-caja-nuevo.png");
        menu.pressKey(Qt::Key_F6);
        menu.hide();
    }
    {
        cash::TF_Pcaja cashIn(tables, s, messages, cash::MovementOpening::TerminalIn);
        cashIn.resize(1000, 700);
        cashIn.pressKey(Qt::Key_F2);
        tables.TB_PAGOS.FieldByName("CONCEPTO").SetAsString("CAMBIO DEL BANCO");
        tables.TB_PAGOS.FieldByName("IMPORTE_EU").SetAsString("100");
        save(cashIn, out, "ingreso-caja.png");
        cashIn.pressKey(Qt::Key_F6);
        cashIn.hide();
    }
    {
        // HideDeletedRecs is set before Open so that it applies to the listing. Both tables are
        // closed afterwards, so the windows that follow open them in their own way.
        tables.TB_PAGOS.HideDeletedRecs = true;
        tables.TB_PAGOS.Open();
        tables.TB_PROVEEDORES.Open();
        cash::TF_IMP_caja dialog(tables, s, messages);
        dialog.choose(cash::ListingBy::Date);
        dialog.EDIT1()->setText(QStringLiteral("01/02/2026"));
        save(dialog, out, "pagos-listado-dialogo.png");
        // Replaces the preview with a render of the report's first page to PNG. out is captured by
        // reference and stays alive for the call below.
        dialog.previewReport = [&](reports::BandedReport& r) { savePage(r, out, "pagos-listado.png", 110, false); };
        dialog.BOTON_PREVIEWClick();
        tables.TB_PAGOS.Close();
        tables.TB_PROVEEDORES.Close();
    }
    {
        devices::Devices devices(s, messages);
        cash::Tf_impagados window(tables, station, messages, devices);
        // A window that could not be created ends the tool with 1. The images already written stay
        // in OUTDIR.
        if (!window.created()) return 1;
        window.clientTotalClick(cash::PendingTab::Pending);
        save(window, out, "pendientes.png");
        window.bsSkinButton1Click();
        window.amountBox()->setText(QStringLiteral("5"));
        save(window, out, "pendientes-pago-venta.png");
        window.fcImageBtn2Click();
        window.btn_PAGOClick();
        save(window, out, "pendientes-pago-cliente.png");
        window.fcImageBtn2Click();
        window.showTab(cash::PendingTab::Collected);
        window.bt_indiceClick(cash::PendingTab::Collected);
        save(window, out, "pendientes-cobrados.png");

        // The receipt is filled by hand, not read from the tables. Its amounts are parsed from
        // dot-decimal strings, 64.30 and 40.
        cash::ReceiptText receipt;
        receipt.company = "BAR KORBAN";
        receipt.cif = "B12345678";
        receipt.workDate = last;
        receipt.payment = {cash::PaymentKind::Client, "MARIA LOPEZ", cash::Money::parse("64.30"), cash::Money::parse("40")};
        reports::TPRN_TICKET_VARIOS roll;
        cash::FillReceiptRoll(roll, receipt);
        savePage(roll, out, "pendientes-recibo.png", 150, true);
    }
    return 0;
}
