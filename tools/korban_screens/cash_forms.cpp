// The sales queries at 800 x 600 on a sample bar of their own: TF_Consope's three pages on a
// ticket whose lines show the line colours, the day and range Z windows with a result, the
// statistics chooser in day and date modes, and the Z as a page report and as a roll list.
#include "cash_forms.h"

#include "app/data_bridge.h"
#include "cash/consope_model.h"
#include "cash/tf_consope.h"
#include "cash/tf_g_esta.h"
#include "cash/tprn_z.h"
#include "cash/z_printout.h"
#include "cash/z_windows.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "devices/port.h"
#include "reports/page_renderer.h"
#include "reports/report_output.h"
#include "reports/roll_layouts.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <set>

using namespace korban;

namespace {

// A workstation whose state is a plain public field, filled in directly by SaveCashForms; its
// change notices are dropped.
class CashWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// Nothing reaches a port while the windows are pictured.
class NoWriter : public devices::PortWriter {
public:
    // Every write returns a default WriteResult and sends nothing anywhere.
    devices::WriteResult write(const devices::PortTarget&, std::string_view) override { return {}; }
};

void save(QWidget& window, const QString& folder, const QString& name) {
    // Pending layout and paint events run first, so the grab shows the window as it was last
    // changed.
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

void savePage(reports::BandedReport& report, const QString& file, double dpi, bool cut) {
    reports::ReportRun run(report);
    run.buildAll();
    // A report with no pages writes no file and prints nothing. Otherwise only page 0 is drawn.
    if (run.pageCount() == 0) return;
    reports::PageRenderer renderer(run.resources());
    const reports::ReportPage& page = run.page(0);
    QImage image = renderer.image(page, dpi);
    if (cut && !page.bands.empty()) {
        const reports::PrintedBand& last = page.bands.back();
        // The same cut as a printer roll: the last band's bottom plus 6 mm, turned into pixel rows
        // at dpi.
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// The line colours of the ticket in view.
std::set<cash::LineColour> coloursShown(cash::ConsopeModel& model) {
    std::set<cash::LineColour> colours;
    store::TTzDbf& l = model.lines();
    // An empty ticket gives an empty set. Otherwise every line is walked and its three flags are
    // mapped to one colour. The set keeps each colour once, so its size is the number of different
    // colours.
    if (l.IsEmpty()) return colours;
    for (l.First(); !l.Eof(); l.Next())
        colours.insert(cash::ColourOfLine(l.FieldByName("CON_PROPIO").AsString(), l.FieldByName("INVITACION").AsString(),
                                          l.FieldByName("PRESTAMO").AsString()));
    // Rewinding leaves the lines on their first record, as the window shows them.
    l.First();
    return colours;
}

// Back from the last ticket to the one showing the most line colours.
void showColourfulTicket(cash::ConsopeModel& model) {
    store::TTzDbf& headers = model.headers();
    std::size_t best = 0;
    // The starting ticket is the fallback: if no ticket has any line, it stays chosen.
    std::uint32_t bestRecord = headers.RecNo();
    // At most 400 tickets are tried, stepping back from the current header until Bof. Only a
    // strictly larger count replaces the best, so among equal counts the latest ticket wins:
    // counts 1, 3, 3, 2 seen backwards keep the first 3.
    for (int i = 0; i < 400 && !headers.Bof(); ++i) {
        const std::size_t colours = coloursShown(model).size();
        if (colours > best) best = colours, bestRecord = headers.RecNo();
        model.priorHeader();
    }
    headers.Go(bestRecord);
    // Go moves the header table directly, and followHeader is then called on the model for that
    // record.
    model.followHeader();
}

}  // namespace

void SaveCashForms(const QString& out) {
    const store::Date today = store::Date::fromYmd(2026, 3, 14);
    // Today is pinned to the work date set below, so seeding and the queries agree on the day.
    store::setTodaySource([today] { return today; });
    QTemporaryDir temp;
    // The trailing slash lets app_folder and the data folder be built by plain concatenation.
    const std::string folder = temp.path().toStdString() + "/";
    data::SeedOptions seed;
    seed.dataFolder = folder + "Datos";
    seed.year = 2026;
    // 73 days of 12 tickets each, 876 tickets in all.
    seed.days = 73;
    seed.ticketsPerDay = 12;
    data::seedDataFolder(seed);

    CashWorkstation ws;
    app::WorkstationState& s = ws.state_;
    s.app_folder = folder;
    // This must match seed.dataFolder, so the tables open the seeded files.
    s.data_folder = folder + "Datos";
    s.setWorkDate(today);
    s.vat_rates = {10, 21, 4, 0};
    s.price_mode = "I";
    s.ticket_port = "LPT1";
    s.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
    s.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
    s.workstation_tag = "1";
    app::DataStateView dataState;
    // The view is attached to the workstation before the tables are built on it.
    dataState.attach(&ws);
    data::TDM_TABLAS tables(dataState);
    ui::RecordingMessageService messages;
    NoWriter writer;
    // An empty port map with the discarding writer, so printing from these windows reaches no
    // port.
    devices::PrinterChannel channel{devices::PortMap(""), writer};

    {
        cash::TF_Consope window(cash::ConsopeServices{tables, ws, messages, channel, nullptr});
        // If the window was not created, none of its three pictures is saved.
        if (window.created()) {
            window.show();
            // The ticket is chosen after show and before the pages are switched, so all three
            // pictures show the same ticket.
            showColourfulTicket(window.model());
            window.pages()->setCurrentIndex(0);
            save(window, out, QStringLiteral("consope-operaciones"));
            window.pages()->setCurrentIndex(1);
            save(window, out, QStringLiteral("consope-consumo-interno"));
            window.pages()->setCurrentIndex(2);
            save(window, out, QStringLiteral("consope-invitaciones"));
            window.hide();
        }
    }
    {
        cash::Tf_cajaz day(tables, s, messages, channel);
        day.show();
        day.runQuery();
        save(day, out, QStringLiteral("z-dia"));
        // Only the range window's first date is typed before its query runs; its last date stays
        // as the window sets it.
        cash::Tf_cajafz range(tables, s, messages, channel);
        range.show();
        range.firstDate()->setText(QStringLiteral("01/03/2026"));
        range.runQuery();
        save(range, out, QStringLiteral("z-fechas"));

        // The page report is built from the range result and the roll list from the day result.
        const cash::ZResult& z = *range.query().result();
        cash::Tprn_z page(z, true);
        savePage(page, out + QStringLiteral("/tprn-z.png"), 110, false);
        reports::TPRN_TICKET_VARIOS3 roll;
        cash::FillZRoll(roll, *day.query().result(), false);
        // The roll is rendered at 160 dpi and cut below its last band.
        savePage(roll, out + QStringLiteral("/z-lista-rollo.png"), 160, true);
    }
    {
        const cash::SummaryWindows none;
        // Both choosers get the same empty SummaryWindows; each one is pictured in its own mode.
        cash::TF_G_Esta dayChooser(cash::SummaryMode::Day, none, messages);
        dayChooser.show();
        save(dayChooser, out, QStringLiteral("estadisticas-dia"));
        dayChooser.hide();
        cash::TF_G_Esta dates(cash::SummaryMode::Dates, none, messages);
        dates.show();
        save(dates, out, QStringLiteral("estadisticas-fechas"));
    }
}
