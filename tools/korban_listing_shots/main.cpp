// korban-listing-shots OUTDIR: seeds a quarter of a bar in a scratch folder, invoices some of
// its tickets (one invoice annulled), makes a budget, and writes the first page of the sales,
// invoice and not-invoiced listings and the printed budget as PNG files in OUTDIR. Run under a virtual screen of 800x600
// (xvfb-run -a -s "-screen 0 800x600x24") it also pictures every window of the listings, on
// the whole screen as the user sees them (docs/screens).
#include "invoicing/budget_form.h"
#include "invoicing/listing_forms.h"
#include "invoicing/listing_layouts.h"

#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "reports/page_renderer.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace korban;

namespace {

// One fixed day is the work date of the state, the listing settings and the budget settings, and
// main also makes it the store's today through setTodaySource, so every run pictures the same
// dates.
const store::Date kToday = store::Date::fromYmd(2026, 3, 14);

// Only the first page is built, so page 0 is the one rendered; a failed save is reported on stderr
// and the run goes on, while each written file's path goes to stdout.
void savePage(reports::BandedReport& report, const QString& file) {
    reports::ReportRun run(report);
    run.buildPages(1);
    reports::PageRenderer renderer(run.resources());
    const QImage image = renderer.image(run.page(0), 110);
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// Shows a window, lets it settle and takes the whole screen.
void shootScreen(QWidget& window, const QString& file, const std::function<void()>& before = {}) {
    window.show();
    // The first wait lets the window lay itself out before the optional before step fills it in;
    // the second wait lets those changes paint before the grab.
    QTimer::singleShot(500, [&] {
        if (before) before();
        QTimer::singleShot(300, [&] {
            // Window 0 grabs the whole screen, so the picture includes the coloured desk behind
            // the window, as the user sees it.
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            shot.save(file);
            std::printf("%s (%dx%d)\n", qPrintable(file), shot.width(), shot.height());
            window.close();
            QApplication::exit(0);
        });
    });
    // Each call runs its own event loop until the inner timer calls exit, which is why the
    // by-reference captures of window, file and before are still alive when the timers fire.
    QApplication::exec();
}

// Invoices a few tickets of each fortnight, as the invoicing form leaves them; the third
// invoice is annulled, its tickets free again.
void invoiceSome(data::TDM_TABLAS& dm) {
    // All four tables are opened before use and closed in reverse order at the end.
    dm.TB_CONTROL.Open();
    dm.TB_CLIENTES.Open();
    dm.TB_CDTO_CAB.Open();
    dm.TB_FAC_CDTO.Open();
    // h holds the ticket headers that get marked as invoiced; f holds the invoices.
    store::TTzDbf& h = dm.TB_CDTO_CAB;
    store::TTzDbf& f = dm.TB_FAC_CDTO;
    // Six invoices for clients 1, 2, 3, 4, 1, 2, dated 12 and 25 January, 10 and 23 February, 8
    // and 21 March (month 1 + n/2, day 12 + 14·(n%2) − n); the third one, n = 2, is the annulled
    // one.
    for (int n = 0; n < 6; ++n) {
        const bool annulled = n == 2;
        f.Append();
        f.FieldByName("CLIENTE").SetAsInteger(1 + n % 4);
        f.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 1 + n / 2, 12 + (n % 2) * 14 - n));
        f.Post();
        // The invoice number is read back after the first Post, and that value is what the tickets
        // are given in FACTURA.
        const std::string number = f.FieldByName("C_FACTURA").AsString();
        // Indices 0–3 hold the four bases, 4–7 the four taxes, and 8 the total.
        std::array<data::Money, 9> sums{};   // four bases, four taxes, total
        // The annulled invoice runs no iterations, so it claims no tickets and all its sums stay
        // zero.
        for (int t = 0; t < 3 && !annulled; ++t) {
            // The ticket keys are 40 + 97n + 5t, for example 40, 45 and 50 for the first invoice
            // and 525, 530 and 535 for the last; a key that is not found is skipped and adds
            // nothing.
            if (!h.FindExact(std::to_string(40 + n * 97 + t * 5))) continue;
            h.Edit();
            h.FieldByName("FACTURA").SetAsString(number);
            h.FieldByName("FACTURADO").SetAsString("S");
            h.Post();
            for (int c = 1; c <= 4; ++c) {
                sums[c - 1] += data::Money::parse(h.FieldByName("NETO" + std::to_string(c) + "_EU").AsString());
                sums[c + 3] += data::Money::parse(h.FieldByName("IVA" + std::to_string(c) + "_EU").AsString());
            }
            sums[8] += data::Money::parse(h.FieldByName("TOTAL_EU").AsString());
        }
        // The sums can only be written once the tickets have been read, so the invoice is edited a
        // second time.
        f.Edit();
        for (int c = 1; c <= 4; ++c) {
            f.FieldByName("NETO" + std::to_string(c) + "_EU").SetAsString(sums[c - 1].text());
            f.FieldByName("IVA" + std::to_string(c) + "_EU").SetAsString(sums[c + 3].text());
        }
        f.FieldByName("TOTAL_EU").SetAsString(sums[8].text());
        // "A" marks the invoice as annulled; every other invoice is left with an empty status.
        f.FieldByName("SITUACION").SetAsString(annulled ? "A" : "");
        f.Post();
    }
    dm.TB_FAC_CDTO.Close();
    dm.TB_CDTO_CAB.Close();
    dm.TB_CLIENTES.Close();
    dm.TB_CONTROL.Close();
}

// Each listing lives in its own block, so its model is destroyed before the next one opens; the
// recording service keeps any messages off the screen.
void listingPages(data::TDM_TABLAS& dm, const invoicing::ListingSettings& settings, const QDir& out) {
    ui::RecordingMessageService quiet;
    using Kind = invoicing::ListingDialogModel::Kind;
    {
        invoicing::ListingDialogModel sales(Kind::Sales, dm, settings, quiet);
        sales.open();
        sales.chooseMode(invoicing::ListingBy::Date);
        sales.from = QStringLiteral("01/02/2026");
        sales.to = QStringLiteral("28/02/2026");
        savePage(*sales.preparePreview(), out.filePath(QStringLiteral("listing-sales.png")));
    }
    {
        invoicing::ListingDialogModel invoices(Kind::Invoices, dm, settings, quiet);
        invoices.open();
        invoices.chooseMode(invoicing::ListingBy::Date);
        invoices.from = QStringLiteral("01/01/2026");
        // The first quarter covers all six invoice dates, the annulled one included.
        invoices.to = QStringLiteral("31/03/2026");
        savePage(*invoices.preparePreview(), out.filePath(QStringLiteral("listing-invoices.png")));
    }
    {
        invoicing::PendingInvoiceModel pending(dm, settings, quiet);
        pending.open();
        savePage(*pending.printReport(invoicing::ListingBy::Date), out.filePath(QStringLiteral("listing-pending.png")));
    }
}

// The rates are in the same order as in the listing settings, and the catalogue reads the seeded
// data folder.
invoicing::BudgetSettings budgetSettings(const data::PlainWorkstationState& state) {
    invoicing::BudgetSettings s;
    s.catalogue.dataFolder = QString::fromStdString(state.dataFolder().string());
    s.catalogue.vatRates = {10, 21, 4, 0};
    s.workDate = kToday;
    s.workYear = 2026;
    s.operatorNumber = 2;
    s.taxRegime = "P";
    return s;
}

// A budget for a client: five lines of two tax classes and a 5 % discount; its printed page.
void budgetPage(data::TDM_TABLAS& dm, const invoicing::BudgetSettings& settings, const QDir& out) {
    ui::RecordingMessageService quiet;
    // The calls follow the order of the form's fields: operator, then client, then one line per
    // quantity and code pair.
    invoicing::BudgetModel budget(dm, settings, quiet);
    budget.open();
    budget.newBudget();
    budget.leaveOperator(QStringLiteral("2"));
    budget.leaveClient(QStringLiteral("3"));
    for (auto [quantity, code] : std::vector<std::pair<const char*, int>>{{"40", 23}, {"40", 31}, {"12", 44}, {"6", 52}, {"40", 27}}) {
        // The quantity is set both before and after the line enters its reference field, and only
        // then is the code left, which brings in the article.
        budget.lines().setQuantity(QString::fromLatin1(quantity));
        budget.lines().enterReference();
        budget.lines().setQuantity(QString::fromLatin1(quantity));
        budget.leaveReference(QString::number(code));
    }
    // Leaving the open empty line before entering the 5 % discount.
    budget.escapeLine();
    budget.leaveDiscount(QStringLiteral("5"));
    savePage(*budget.printReport(), out.filePath(QStringLiteral("budget.png")));
}

void windows(data::TDM_TABLAS& dm, const invoicing::ListingSettings& settings, const data::PlainWorkstationState& state,
             const QDir& out) {
    // The file suffix comes from the screen width, so an 800-pixel screen produces names like
    // tf-ppto-800.png.
    const QString suffix = QStringLiteral("-%1.png").arg(QGuiApplication::primaryScreen()->size().width());
    ui::RecordingMessageService quiet;
    // A desk window fills the screen with a solid colour and is the parent of every form, standing
    // in for the desktop behind them.
    QWidget desk;
    QPalette colour = desk.palette();
    colour.setColor(QPalette::Window, QColor(46, 59, 85));
    desk.setPalette(colour);
    desk.setAutoFillBackground(true);
    desk.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desk.show();
    {
        invoicing::TF_IMP_ACDTO form(dm, settings, quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-imp-acdto") + suffix), [&] {
            form.chooseMode(invoicing::ListingBy::Date);
            form.edit1()->setText(QStringLiteral("01/03/2026"));
            form.chooseStatus(invoicing::SaleStatus::Impagadas);
        });
    }
    {
        invoicing::TF_IMP_FCDTO form(dm, settings, quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-imp-fcdto") + suffix));
    }
    {
        invoicing::TA_PCDTO window(dm, settings, quiet, &desk);
        shootScreen(window, out.filePath(QStringLiteral("ta-pcdto") + suffix), [&] {
            // The window moves to the last pending record and then back one, so the record shown
            // is the one before the last.
            window.move(&invoicing::PendingInvoiceModel::last);
            window.move(&invoicing::PendingInvoiceModel::prior);
        });
        invoicing::TF_IMP_ACDTO1 print(window.model(), &window);
        // shootScreen closed the window; it is shown again so that the print dialog, whose parent
        // it is, opens over it.
        window.show();
        shootScreen(print, out.filePath(QStringLiteral("tf-imp-acdto1") + suffix));
    }
    {
        invoicing::Tf_ppto form(dm, budgetSettings(state), quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-ppto") + suffix));
    }
    {
        invoicing::Tf_ppto form(dm, budgetSettings(state), quiet, &desk);
        shootScreen(form, out.filePath(QStringLiteral("tf-ppto-edicion") + suffix), [&] {
            // Focus moves through the operator and client boxes, with events processed after each
            // move, so each box's leave handling runs before the quantity is typed.
            form.pressKey(Qt::Key_F4);
            form.box("OPERADOR")->setFocus();
            QApplication::processEvents();
            form.box("CLIENTE")->setFocus();
            QApplication::processEvents();
            form.box("CANTIDAD")->setText(QStringLiteral("3"));
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The application is built before the argument check.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-listing-shots OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    ui::applyTouchStyle(app);
    // The filter is installed on the whole application, so Enter moves between fields in every
    // form that is pictured.
    app.installEventFilter(new ui::EnterAsTab(&app));
    store::setErrorMode(store::ErrorMode::Catch);
    store::setTodaySource([] { return kToday; });

    // The scratch folder is removed when it goes out of scope at the end of main.
    QTemporaryDir scratch;
    data::PlainWorkstationState state;
    state.setAppFolder(scratch.path().toStdString());
    state.setWorkDate(kToday);
    state.vat_rates = {10, 21, 4, 0};
    data::SeedOptions seed;
    // The data folder is seeded where the state points, so dm opens the seeded tables.
    seed.dataFolder = state.dataFolder();
    seed.year = 2026;
    seed.days = 73;
    seed.ticketsPerDay = 25;
    data::seedDataFolder(seed);
    data::TDM_TABLAS dm(state);
    // The invoices must exist before the listings and the pending list read them.
    invoiceSome(dm);

    invoicing::ListingSettings settings;
    settings.workDate = kToday;
    settings.workYear = 2026;
    settings.taxRegime = "P";
    settings.rates = {10, 21, 4, 0};
    listingPages(dm, settings, out);
    budgetPage(dm, budgetSettings(state), out);
    // Under the offscreen platform there is no screen to grab, so only the PNG pages are written.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) windows(dm, settings, state, out);
    return 0;
}
