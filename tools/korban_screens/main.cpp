// korban-screens: fills a temporary folder with the sample bar (korban-seed's data), opens the
// forms on it at both screen sizes and saves what they show as PNG files, so the screenshots in
// docs/screens are made the same way every time. Run it on a real or virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/korban-screens docs/screens
#include "catalogue_screens.h"
#include "maintenance_forms.h"
#include "cash_forms.h"
#include "settings_forms.h"

#include "app/data_bridge.h"
#include "catalogue/catalogue_settings.h"
#include "catalogue/tf_fpagos.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "sale_shots.h"
#include "table_ops_shots.h"
#include "sales/tf_vtdo_t.h"
#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

using namespace korban;

namespace {

class Workstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// The sample bar on a working date of the seeded year, with its data module.
struct Bar {
    explicit Bar(const std::string& folder) {
        app::WorkstationState& s = workstation.state_;
        s.program_folder = s.app_folder = folder + "/";
        s.data_folder = folder + "/Datos";
        s.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        s.shift_code = "U";
        s.operator_number = 1;
        s.operator_fixed = "S";
        s.fixed_prices = "N";
        s.auto_kitchen = s.auto_bar = s.auto_ticket = "N";
        s.ticket_port = "LPT1";
        s.kitchen_port = "LPT2";
        s.bar_port = s.display_port = "Nada";
        s.zone_tables = {"20", "15", "0", "0"};
        s.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
        s.zone_increase = {"0", "10", "0", "0"};
        s.vat_rates = {10, 21, 4, 0};
        s.price_mode = "I";
        s.workstation_tag = "1";
        s.startup_complete = true;
        data::SeedOptions options;
        options.dataFolder = s.data_folder;
        options.year = 2026;
        options.days = 72;
        options.ticketsPerDay = 10;
        data::seedDataFolder(options);
        view.attach(&workstation);
    }
    Workstation workstation;
    app::DataStateView view;
    data::TDM_TABLAS tables{view};
};

void save(QWidget& window, QSize size, const QString& file) {
    window.resize(size);
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

std::int64_t article(data::TDM_TABLAS& tables, const std::string& description) {
    store::TTzDbf& a = tables.TB_ARTICULOS;
    for (a.First(); !a.Eof(); a.Next())
        if (a.FieldByName("DESCRIPCIO").AsString() == description) return a.FieldByName("CODIGO").AsInteger();
    return 0;
}

// A table served with the given articles and left open.
void serve(sales::TerminalModel& t, int zone, int table, const std::vector<std::int64_t>& articles) {
    t.touchTable(zone, table);
    for (std::int64_t a : articles) t.touchArticle(a);
    t.setFocus(sales::Field::Quantity);
    t.key(sales::Key::Final);
}

// Another workstation holds a table ("A" serving, "I" opening).
void holdElsewhere(sales::TerminalModel& t, int zone, int table, const char* letter) {
    store::TTzDbf& s = t.states().stateTable(zone);
    if (!s.FindExact(t.states().key())) return;
    s.Edit();
    s.FieldByName("MS_" + std::to_string(table)).SetAsString(letter);
    s.Post();
    t.refresh();
}

void terminalShots(Bar& bar, bool large, const QString& out) {
    ui::RecordingMessageService messages;
    std::unique_ptr<sales::Tf_vtdo_t> form;
    if (large) form = std::make_unique<sales::Tf_vtdo_t_1024>(bar.tables, bar.workstation, messages);
    else form = std::make_unique<sales::Tf_vtdo_t>(bar.tables, bar.workstation, messages);
    const QSize size = large ? QSize(1024, 768) : QSize(800, 600);
    const QString suffix = large ? QStringLiteral("1024") : QStringLiteral("800");
    form->show();
    QApplication::processEvents();
    sales::TerminalModel& t = form->model();
    data::TDM_TABLAS& d = bar.tables;
    const std::int64_t cana = article(d, "Caña"), tortilla = article(d, "Tortilla"), vino = article(d, "Rioja"),
                       cafe = article(d, "Con leche"), calamares = article(d, "Calamares");
    if (!large) {
        serve(t, 1, 2, {cana, cana, tortilla});
        serve(t, 1, 7, {vino, vino, calamares});
        serve(t, 1, 12, {cafe});
        serve(t, 1, 15, {cana, calamares});
        holdElsewhere(t, 1, 4, "A");
        holdElsewhere(t, 1, 18, "I");
    }
    t.refresh();
    save(*form, size, out + "/terminal-" + suffix + "-mesas.png");

    // Opening a table on a workstation without a fixed waiter asks who serves it.
    if (!large) {
        app::WorkstationState& s = bar.workstation.state_;
        s.operator_fixed = "N";
        t.touchTable(1, 9);
        save(*form, size, out + "/terminal-" + suffix + "-camareros.png");
        t.cancelWaiter();
        s.operator_fixed = "S";
    }

    // The order screen of table 7 with lines of every colour.
    t.touchTable(1, 7);
    t.invitation();
    t.touchArticle(cafe);                      // an invitation: red
    if (!large) {
        store::TTzDbf& line = d.TB_CDTO_DET;   // a loan and an own-consumption line, as the panels book them
        line.Cancel();
        for (auto [ref, loan, own] : {std::tuple{"PRESTAMO", "S", ""}, {"AGUA", "", "S"}}) {
            line.Append();
            line.FieldByName("CODIGO").SetAsInteger(1);
            line.FieldByName("REFERENCIA").SetAsString(ref);
            line.FieldByName("DESCRIPCIO").SetAsString(loan[0] ? "PRESTAMO [13:40:02]" : "Agua (consumo propio)");
            line.FieldByName("CANTIDAD").SetAsInteger(1);
            line.FieldByName("PVP_EU").SetAsString(loan[0] ? "20.00" : "1.20");
            line.FieldByName("PVPN_EU").SetAsString(loan[0] ? "20.00" : "1.09");
            line.FieldByName("PRESTAMO").SetAsString(loan);
            line.FieldByName("CON_PROPIO").SetAsString(own);
            line.Post();
        }
        t.touchArticle(tortilla);
    }
    t.setFocus(sales::Field::Quantity);
    t.key(sales::Key::D2);
    QApplication::processEvents();
    save(*form, size, out + "/terminal-" + suffix + "-pedido.png");
    t.key(sales::Key::Final);
    tools::TableOpsShots(*form, large, out);
    form->close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applyTouchStyle(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korban-screens OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    if (argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("resumenes")) {   // only the cash summaries
        SaveCashSummaryForms(QDir(out).absolutePath());
        return 0;
    }
    store::setErrorMode(store::ErrorMode::Catch);
    QTemporaryDir home;
    Bar bar(home.path().toStdString());
    ui::RecordingMessageService messages;
    if (argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("compras")) {   // only the goods receipt
        SaveGoodsReceipt(bar.tables, catalogue::SettingsOf(bar.workstation.state()), out);
        return 0;
    }

    catalogue::TF_Fpagos fpagos(bar.tables, QString::fromStdString(bar.workstation.state().data_folder), messages, false);
    save(fpagos, QSize(780, 560), out + "/fpagos-800.png");
    fpagos.pressKey(Qt::Key_F2);
    save(fpagos, QSize(780, 560), out + "/fpagos-800-nuevo.png");
    fpagos.pressKey(Qt::Key_F6);
    save(fpagos, QSize(1000, 700), out + "/fpagos-1024.png");
    fpagos.pressKey(Qt::Key_Escape);

    bar.tables.TB_ARTICULOS.Open();
    terminalShots(bar, false, out);
    terminalShots(bar, true, out);
    // The terminals above were destroyed without their close, which leaves the sale headers'
    // scroll callback pointing at them.
    bar.tables.TB_CDTO_CAB.SetScrollCallback({});
    for (store::TTzDbf* t : bar.tables.Handles()) t->Close();
    SaveCatalogueForms(bar.tables, catalogue::SettingsOf(bar.workstation.state()), out);
    SaveSettingsForms(QDir(out).absolutePath());
    SaveMaintenanceForms(QDir(out).absolutePath());
    tools::SaleShots(QDir(out).absolutePath());
    SaveCashForms(QDir(out).absolutePath());
    SaveCashSummaryForms(QDir(out).absolutePath());
    return 0;
}
