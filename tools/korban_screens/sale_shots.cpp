// The road of one sale on the 800x600 terminal, touched as a waiter touches it (buttons found
// by their names, the keypad's keys, the table and article buttons) and pictured at every step:
// docs/screens/venta-*.png. A seeded bar of its own, with the ticket and kitchen printers on
// files of a temporary folder.
#include "sale_shots.h"

#include "app/data_bridge.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "sales/charge_panels.h"
#include "sales/picture_grid.h"
#include "sales/slip_report.h"
#include "sales/tf_vtdo_t.h"
#include "sales/zone_grid.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "reports/report_export.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace korban::tools {

namespace {

class Workstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

class Shots {
public:
    Shots(sales::Tf_vtdo_t& form, QString out) : form_(form), out_(std::move(out)) {}

    void save(const char* name) {
        QApplication::processEvents();
        const QString file = out_ + "/venta-" + QString::fromLatin1(name) + ".png";
        if (!form_.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
        else std::printf("%s\n", qPrintable(file));
    }
    void press(const char* objectName) {
        if (auto* b = form_.findChild<QAbstractButton*>(QString::fromLatin1(objectName))) b->click();
        else std::fprintf(stderr, "korban-screens: no button %s\n", objectName);
        QApplication::processEvents();
    }
    void table(int zone, int number) {
        if (sales::TableButtonWidget* b = form_.zoneGrid(zone)->button(number)) b->click();
        QApplication::processEvents();
    }
    // An article by its caption: the families are touched until its button shows.
    void article(const QString& caption) {
        sales::PictureGrid* families = form_.families();
        for (int f = 0; f < families->cellCount(); ++f) {
            if (!families->buttonAt(f)->isVisible()) continue;
            families->buttonAt(f)->click();
            QApplication::processEvents();
            sales::PictureGrid* articles = form_.articles();
            for (int a = 0; a < articles->cellCount(); ++a)
                if (articles->buttonAt(a)->isVisible() && articles->buttonAt(a)->accessibleName() == caption) {
                    articles->buttonAt(a)->click();
                    QApplication::processEvents();
                    return;
                }
        }
        std::fprintf(stderr, "korban-screens: no article %s\n", qPrintable(caption));
    }
    // Digits and commas on the terminal's keypad.
    void keys(const char* typed) {
        for (const char* k = typed; *k; ++k)
            press(*k == ',' ? "btn_comma" : QStringLiteral("btn_%1").arg(QLatin1Char(*k)).toLatin1().constData());
    }

private:
    sales::Tf_vtdo_t& form_;
    QString out_;
};

}  // namespace

void SaleShots(const QString& out) {
    QTemporaryDir home;
    const std::string folder = home.path().toStdString() + "/";
    Workstation ws;
    app::WorkstationState& s = ws.state_;
    s.program_folder = s.app_folder = folder;
    s.data_folder = folder + "Datos";
    s.setWorkDate(store::Date::fromYmd(2026, 3, 14));
    s.shift_code = "U";
    s.operator_number = 1;
    s.operator_fixed = "S";
    s.fixed_prices = "S";
    s.auto_ticket = s.auto_kitchen = "S";
    s.auto_bar = "N";
    s.drawer_after_sale = "S";
    s.ticket_port = folder + "ticket.prn";
    s.kitchen_port = folder + "cocina.prn";
    s.bar_port = s.display_port = "Nada";
    s.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
    s.sales_screen = "0";
    s.zone_tables = {"20", "15", "0", "0"};
    s.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
    s.zone_increase = {"0", "10", "0", "0"};
    s.vat_rates = {10, 21, 4, 0};
    s.price_mode = "I";
    s.workstation_tag = "SHOTS";
    s.startup_complete = true;
    for (const std::string& port : {s.ticket_port, s.kitchen_port}) std::fclose(std::fopen(port.c_str(), "w"));
    data::SeedOptions options;
    options.dataFolder = s.data_folder;
    options.year = 2026;
    data::seedDataFolder(options);
    app::DataStateView view;
    view.attach(&ws);
    data::TDM_TABLAS tables(view);
    ui::RecordingMessageService messages;

    sales::Tf_vtdo_t form(tables, ws, messages);
    form.resize(800, 600);
    form.show();
    Shots shot(form, out);
    shot.save("1-mesas");

    shot.table(1, 5);   // a free table: a new sale
    shot.article(QStringLiteral("Tortilla"));
    shot.article(QStringLiteral("Caña"));
    shot.article(QStringLiteral("Tinto"));
    shot.press("btn_invitacion");   // the next article is on the house
    shot.article(QStringLiteral("Cola"));
    shot.save("2-pedido");
    shot.press("btn_final");   // the service ends: the kitchen slip goes by itself
    shot.save("3-mesa-abierta");

    shot.press("btn_cerrar");
    shot.save("4-cerrar");
    shot.table(1, 5);
    shot.save("5-importe");
    shot.press("btn_fpago");
    shot.save("6-formas-pago");
    shot.press("DBCtrlGrid4_1");   // EFECTIVO: the amount is typed
    shot.keys("10");
    shot.press("btn_enter");
    shot.save("7-cambio");
    shot.press("btn_final");
    shot.save("8-cobrada");
    // A charged table is free with its note cleared: say so if the picture shows otherwise.
    if (sales::TableButtonWidget* five = form.zoneGrid(1)->button(5); five && (!five->note().isEmpty() || five->letter() != "N"))
        std::fprintf(stderr, "korban-screens: table 5 shows '%s' (%s) after its charge\n", qPrintable(five->note()),
                     five->letter().c_str());

    // A second table paid short: the rest is booked to a client.
    shot.table(1, 9);
    shot.article(QStringLiteral("Calamares"));
    shot.article(QStringLiteral("Rioja"));
    shot.press("btn_final");
    shot.press("btn_cerrar");
    shot.table(1, 9);
    shot.keys("5");
    shot.press("btn_final");
    if (auto* client = form.findChild<QLineEdit*>(QStringLiteral("IMP_CLIENTE"))) {
        client->setText(QStringLiteral("GARCIA LOPEZ, ANTONIO"));
        form.model().charging().setPendingClient(client->text());
        form.model().notify();
    }
    shot.save("9-pendiente");
    shot.press("bsSkinButtonLabel5");
    shot.save("10-cobrada-pendiente");
    form.close();

    // The kitchen slip of a "USB" port, as the pass reads it.
    sales::SlipReportData slip;
    slip.role = sales::SlipRole::Kitchen;
    slip.table = QStringLiteral("SALON/5");
    slip.waiter = QStringLiteral("ANA");
    slip.printed = QStringLiteral("14/03/2026 13:45");
    slip.note = QStringLiteral("Sin sal");
    slip.lines = {{data::Money::whole(2), "Tortilla"},
                  {data::Money::whole(1), "Calamares"},
                  {data::Money::whole(3), "Croquetas caseras de jamón ibérico con alioli de la casa"}};
    sales::SlipReport report(slip);
    reports::ReportRun run(report);
    const QString png = out + QStringLiteral("/comanda-cocina-usb.png");
    const reports::ExportResult written = reports::ExportReport(run, png);
    if (written.files.isEmpty()) {
        std::fprintf(stderr, "korban-screens: cannot write %s: %s\n", qPrintable(png), qPrintable(written.message));
    } else {
        if (written.files.front() != png) {
            QFile::remove(png);
            QFile::rename(written.files.front(), png);
        }
        std::printf("%s\n", qPrintable(png));
    }
    if (!messages.shown().empty())
        for (const ui::Message& m : messages.shown())
            std::fprintf(stderr, "korban-screens: message %s: %s\n", qPrintable(m.title), qPrintable(m.text));
}

}  // namespace korban::tools
