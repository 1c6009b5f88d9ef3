// The cash summaries at 800 x 600 on a sample bar of their own with payments out, pending
// sales and collections: every window with a result, each chart tab, the family pie, and the
// day summary's roll report and the family page report.
#include "cash_forms.h"

#include "app/data_bridge.h"
#include "cash/cash_summary_print.h"
#include "cash/cash_summary_seed.h"
#include "cash/cash_summary_window.h"
#include "cash/till_seed.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "devices/port.h"
#include "reports/page_renderer.h"
#include "reports/roll_layouts.h"
#include "store/clock.h"
#include "ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace korban;

namespace {

// A workstation whose state is a public field filled in by SaveCashSummaryForms; its change
// notices are dropped.
class SummaryWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

class Silent : public devices::PortWriter {
public:
    // Discards every write, so no printer port is touched.
    devices::WriteResult write(const devices::PortTarget&, std::string_view) override { return {}; }
};

void shot(QWidget& window, const QString& folder, const QString& name) {
    // Pending events run first, so the grab shows the query's result and the current tab.
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

void page(reports::BandedReport& report, const QString& file, double dpi, bool cut) {
    reports::ReportRun run(report);
    run.buildAll();
    // A report with no pages gives no file; otherwise only the first page is drawn, cut at 6 mm
    // under the last band when cut is set.
    if (run.pageCount() == 0) return;
    reports::PageRenderer renderer(run.resources());
    const reports::ReportPage& first = run.page(0);
    QImage image = renderer.image(first, dpi);
    if (cut && !first.bands.empty()) {
        const reports::PrintedBand& last = first.bands.back();
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

}  // namespace

void SaveCashSummaryForms(const QString& out) {
    const store::Date today = store::Date::fromYmd(2026, 3, 14);
    store::setTodaySource([today] { return today; });
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/";
    data::SeedOptions seed;
    seed.dataFolder = folder + "Datos";
    seed.year = 2026;
    seed.days = 73;
    // 73 days of 30 tickets each, 2190 in all.
    seed.ticketsPerDay = 30;
    std::unique_ptr<cash::CashSeeder> cashSeed;
    // The seeder calls this after each day. The cash seeder is made on the first day and kept for
    // the rest, and each day's sales are spread before that day's cash records are added. cashSeed
    // is declared before seeding, so the captured reference stays valid while seedDataFolder runs.
    seed.afterDay = [&cashSeed, today](data::TDM_TABLAS& dm, store::Date day) {
        if (!cashSeed) cashSeed = std::make_unique<cash::CashSeeder>(today);
        cash::SpreadSeededSales(dm, day);
        cashSeed->day(dm, day);
    };
    data::seedDataFolder(seed);

    SummaryWorkstation ws;
    app::WorkstationState& s = ws.state_;
    s.app_folder = folder;
    s.data_folder = folder + "Datos";
    s.setWorkDate(today);
    s.shift_code = "U";
    s.vat_rates = {10, 21, 4, 0};
    s.price_mode = "I";
    s.ticket_port = "LPT1";
    s.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
    s.workstation_tag = "1";
    app::DataStateView dataState;
    dataState.attach(&ws);
    data::TDM_TABLAS tables(dataState);
    ui::RecordingMessageService messages;
    Silent writer;
    devices::PrinterChannel channel{devices::PortMap(""), writer};

    // Each pair is a form name for MakeCashSummaryWindow and the base name of that window's
    // pictures.
    const std::pair<const char*, const char*> windows[] = {
        {"Tf_caja", "resumen-dia"},          {"Tf_cajam", "resumen-mes"},
        {"Tf_cajaa", "resumen-anno"},        {"Tf_cajaf", "resumen-fechas"},
        {"Tf_cajav", "resumen-vendedores"},  {"Tf_cajavm", "resumen-vendedores-mes"},
        {"Tf_cajava", "resumen-vendedores-anno"},
        {"Tf_cajai", "resumen-impuestos"},   {"Tf_cajams", "resumen-mesas"},
        {"Tf_cajamsa", "resumen-mesas-anno"}, {"Tf_cajafm", "resumen-familias"},
        {"Tf_cajamfm", "resumen-familias-mes"}, {"Tf_cajaafm", "resumen-familias-anno"},
        {"Tf_cajaffm", "resumen-familias-fechas"}, {"Tf_cajamsm", "resumen-mesas-mes"},
    };
    for (const auto& [form, name] : windows) {
        auto w = cash::MakeCashSummaryWindow(form, tables, s, messages, channel);
        // A name the factory does not make gives null, and that entry is skipped.
        if (!w) continue;
        // Only windows that have both date fields get the first date typed in; their last date
        // stays as the window sets it.
        if (w->firstDate() && w->lastDate()) w->firstDate()->setText(QStringLiteral("01/03/2026"));
        w->show();
        w->runQuery();
        const QString base = QString::fromLatin1(name);
        shot(*w, out, base);
        // The first tab is in the base picture. Later tabs add their 1-based number, so tab index
        // 1 of the day window is saved as resumen-dia-2.png.
        if (QTabWidget* tabs = w->tabs())
            for (int t = 1; t < tabs->count(); ++t) {
                tabs->setCurrentIndex(t);
                shot(*w, out, base + QLatin1Char('-') + QString::number(t + 1));
            }
        // The day summary also prints its roll report, from the query's summary, the shift code
        // and the payment method names read from the tables.
        if (std::string(form) == "Tf_caja") {
            cash::DayCashPrint print{*w->query().summary(), s.shift_code, true, cash::ReadMethodNames(tables)};
            reports::TPRN_TICKET_VARIOS roll;
            cash::FillDayCashRoll(roll, print);
            page(roll, out + QStringLiteral("/resumen-dia-rollo.png"), 160, true);
        }
        if (std::string(form) == "Tf_cajafm") {
            // The family summary also prints its page report from the query's family totals.
            cash::Tprn_rcajafms report(*w->query().families());
            page(report, out + QStringLiteral("/tprn-rcajafms.png"), 110, false);
        }
        // Hidden before the next window is made; w itself is released when the loop moves on.
        w->hide();
    }
}
