// korban-till-shots OUTDIR: seeds a month of a bar in a scratch folder, opens both till
// windows on it at 800x600 (the waiter's with a count in progress and while opening, the
// manager's on every tab) and writes them, the two roll printouts and the first page of the
// list of tills as PNG files in OUTDIR, for a person to look at (docs/screens).
#include "cash/count_picture.h"
#include "cash/tf_resultado.h"
#include "cash/tf_resultado1.h"
#include "cash/till_boxes.h"
#include "cash/till_desk.h"
#include "cash/till_grid.h"
#include "cash/till_manager.h"
#include "cash/till_output.h"
#include "cash/till_seed.h"
#include "cash/till_window_parts.h"
#include "cash/tprn_r_cajas.h"

#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "devices/port_writer.h"
#include "reports/page_renderer.h"
#include "reports/roll_layouts.h"
#include "store/errors.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace korban;

namespace {

// Every write returns a default-built WriteResult and sends the text nowhere, so the printer
// channel below can print without any real port.
struct NoWriter : devices::PortWriter {
    devices::WriteResult write(const devices::PortTarget&, std::string_view) override { return {}; }
};

// Shows the widget and pumps the event loop five times before grab(), so pending show, layout and
// paint events have run and the picture has its final size. Prints the written path to stdout, or
// the failure to stderr. A failed file does not stop the run.
void save(QWidget& w, const QDir& out, const char* name) {
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString file = out.filePath(QString::fromLatin1(name));
    if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// Builds every page of the report but renders only page 0. With cut, the image is cropped to the
// bottom of the last band plus 6 mm, at dpi/25.4 pixels per millimetre. For example, a last band
// with top 80 and height 10 at 150 dpi gives (80+10+6)*150/25.4 = 566 pixels.
void savePage(reports::BandedReport& report, const QDir& out, const char* name, double dpi, bool cut) {
    reports::ReportRun run(report);
    run.buildAll();
    reports::PageRenderer renderer(run.resources());
    const reports::ReportPage& page = run.page(0);
    QImage image = renderer.image(page, dpi);
    // A page with no bands keeps its full height even when cut is asked for.
    if (cut && !page.bands.empty()) {
        const reports::PrintedBand& last = page.bands.back();
        image = image.copy(0, 0, image.width(), static_cast<int>((last.topMm + last.heightMm + 6) * dpi / 25.4));
    }
    const QString file = out.filePath(QString::fromLatin1(name));
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// Each index goes to box() and the result is dereferenced, so every index must name a box the
// panel has.
void type(cash::CountPanel* panel, const std::vector<std::pair<int, const char*>>& counts) {
    for (auto [box, text] : counts) panel->box(box)->setText(QString::fromLatin1(text));
}

}  // namespace

// Returns 2 without OUTDIR and 0 otherwise. Images that failed to save only show up as "cannot
// write" lines.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-till-shots OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates OUTDIR and any missing parents. Its result is not checked, so a folder
    // that cannot be made shows up later as failed saves.
    out.mkpath(QStringLiteral("."));
    ui::applyTouchStyle(app);
    // The filter gets the application as its parent, which owns and deletes it. Installed on the
    // application, it sees the events of every widget built below.
    app.installEventFilter(new ui::EnterAsTab(&app));
    store::setErrorMode(store::ErrorMode::Catch);

    // The scratch folder and the seeded data are removed when scratch leaves scope at the end of
    // main. home ends in '/' so that "Datos" becomes a subfolder.
    QTemporaryDir scratch;
    const std::string home = scratch.path().toStdString() + "/";
    const store::Date last = store::Date::fromYmd(2026, 1, 30);   // a Friday: two shifts
    cash::CashSeeder tills(last);
    data::SeedOptions seed;
    seed.dataFolder = home + "Datos";
    seed.year = 2026;
    seed.days = 30;
    seed.ticketsPerDay = 60;
    // The seeder calls this after each seeded day with the tables and that day, so till records
    // are written day by day beside the tickets. tills is captured by reference and lives past
    // seedDataFolder.
    seed.afterDay = [&](data::TDM_TABLAS& dm, store::Date day) { tills.day(dm, day); };
    data::seedDataFolder(seed);

    // dataState feeds the table set and station feeds the windows. Both get the same folder, work
    // date and shift "T", so what the windows show matches the tables.
    data::PlainWorkstationState dataState;
    dataState.setAppFolder(home);
    dataState.setWorkDate(last);
    dataState.shift_code = "T";
    dataState.vat_rates = {10, 21, 4, 0};
    data::TDM_TABLAS dm(dataState);
    app::WorkstationState station;
    station.program_folder = station.app_folder = home;
    station.data_folder = home + "Datos";
    station.setWorkDate(last);
    station.shift_code = "T";
    station.ticket_port = "LPT1";
    NoWriter writer;
    // Port names are mapped from the station's settings file, but output goes through NoWriter.
    // readyCheck always answers true, so no print waits on a port.
    devices::PrinterChannel channel(devices::PortMap(station.settingsFile()), writer);
    channel.readyCheck = [](const devices::PortTarget&) { return true; };
    ui::RecordingMessageService messages;
    // A lambda rather than a value, so each window gets a TillContext built at that moment.
    // Because it holds dm and station by reference, the date and shift changed in the second block
    // reach that desk. The fixed clock keeps the times in the pictures the same on every run.
    const auto context = [&] { return cash::TillContext{dm, station, messages, channel, [] { return std::string("23:41:07"); }}; };

    {
        cash::TF_resultado1 desk(context());
        save(desk, out, "till-desk-day.png");
        // Index 1 selects the desk's second page. The counts typed next and the keypad opened on
        // box 12 are captured there.
        desk.pages()->setCurrentIndex(1);
        type(desk.countPanel(), {{3, "6"}, {4, "11"}, {5, "9"}, {6, "7"}, {7, "14"}, {8, "23"}, {9, "12"}, {11, "8"}});
        desk.btn_keyboardClick();
        desk.keypadPanel()->follow(desk.countPanel()->box(12), false);
        save(desk, out, "till-desk-count.png");

        // The same eight box texts as typed on the desk, so the waiter printout matches the count
        // on screen.
        cash::TillCount count(false);
        for (auto [box, text] : std::vector<std::pair<int, const char*>>{
                 {3, "6"}, {4, "11"}, {5, "9"}, {6, "7"}, {7, "14"}, {8, "23"}, {9, "12"}, {11, "8"}})
            count.setText(box, text);
        // The seeded data must hold a till for the last day and shift "T", because the result of
        // find is dereferenced without a check.
        cash::TillTable table(dm, [] { return std::string("23:41:07"); });
        table.open();
        const cash::Till till = *table.find(last, "T");
        reports::TPRN_TICKET_VARIOS1 arqueo;
        cash::FillTillReport(arqueo, cash::WaiterPrintout(till, count, "23:41:07"));
        savePage(arqueo, out, "till-roll-arqueo.png", 150, true);
        // Copies the text of boxes 0 to kCountBoxes-1 from the waiter count, then adds 86,40 in
        // the voucher box, written with a decimal comma as a user would type it.
        cash::TillCount managerCount(true);
        for (int box = 0; box < cash::kCountBoxes; ++box) managerCount.setText(box, count.text(box));
        managerCount.setText(cash::kVoucherBox, "86,40");
        reports::TPRN_TICKET_VARIOS1 resumen;
        // The figures computed from the tables for the last day, shift "T" and 2026 are printed
        // beside the manager's count.
        cash::FillTillReport(resumen, cash::ManagerPrintout(till, cash::ComputeTillFigures(dm, last, "T", 2026),
                                                            managerCount, "23:41:07"));
        savePage(resumen, out, "till-roll-resumen.png", 150, true);
    }
    {
        // Moving station to the next day and shift "U" affects only the desk built below. Both
        // values are restored at the end of the block, because the manager window and the list use
        // station through the same context.
        station.setWorkDate(last.addDays(1));
        station.shift_code = "U";
        cash::TF_resultado1 desk(context());
        desk.btn_cajaClick();
        // findChild looks the box up by object name and the result is dereferenced, so a TillBox
        // named "cambio" must exist after btn_cajaClick.
        desk.findChild<cash::TillBox*>(QStringLiteral("cambio"))->setText(QStringLiteral("150"));
        save(desk, out, "till-desk-opening.png");
        station.setWorkDate(last);
        station.shift_code = "T";
    }
    {
        cash::TF_resultado manager(context());
        // Makes the third-last till the current row, so the grid shows the end of the month. For
        // example, 40 tills gives row 37.
        manager.grid()->goToRow(static_cast<int>(manager.model().tills().size()) - 3);
        save(manager, out, "till-manager-list.png");
        manager.pages()->setCurrentIndex(1);
        manager.fcImageBtn1Click();
        save(manager, out, "till-manager-day.png");
        manager.pages()->setCurrentIndex(2);
        save(manager, out, "till-manager-methods.png");
        manager.pages()->setCurrentIndex(3);
        type(manager.countPanel(), {{0, "1"}, {3, "4"}, {4, "12"}, {5, "6"}, {7, "9"}, {8, "17"}, {9, "5"}});
        manager.countPanel()->box(cash::kVoucherBox)->setText(QStringLiteral("86,40"));
        manager.btn_keyboardClick();
        manager.keypadPanel()->follow(manager.countPanel()->box(cash::kVoucherBox), true);
        save(manager, out, "till-manager-count.png");
    }
    {
        cash::TillTable table(dm, [] { return std::string("23:41:07"); });
        table.open();
        const store::Date from = store::Date::fromYmd(2026, 1, 1);
        // Takes the tills from the first of January to the last seeded day. Only the first page is
        // rendered, at 90 dpi and not cropped.
        cash::Tprn_r_Cajas list(table.between(from, last), from, last);
        savePage(list, out, "till-list.png", 90, false);
    }
    return 0;
}
