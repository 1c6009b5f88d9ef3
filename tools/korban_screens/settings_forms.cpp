// The settings forms at 800 x 600: the parameters editor (every page, and with the on-screen
// keyboard up), the printer picker, the printing switches and the folder chooser, on the
// sample bar in a temporary folder of their own.
#include "settings_forms.h"

#include "app/control_record.h"
#include "app/data_bridge.h"
#include "app/settings.h"
#include "app/tf_pimpre.h"
#include "app/tf_printers.h"
#include "app/tfconta.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/folder_chooser.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace korban;

namespace {

// The same public-state workstation as in the other shot files; stateChanged does nothing.
class ScreensWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// Unlike the show-then-grab helpers of the other files, this one does not call show(), so every
// caller shows the window first.
void save(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// Turns a tab caption into a file name part. "./" becomes "-" before any remaining dots are
// dropped, so "Imp./Caja" gives "imp-caja". If the dots were removed first, the slash would
// survive and "imp/caja" would point into a subfolder.
QString slug(QString page) {
    page = page.toLower();
    page.replace(QStringLiteral("./"), QStringLiteral("-"));
    page.replace(QLatin1Char('_'), QLatin1Char('-'));
    page.remove(QLatin1Char('.'));
    return page;
}

}  // namespace

void SaveSettingsForms(const QString& out) {
    // A fixed day keeps the work date and the control record year at 2026 on every run.
    const store::Date today = store::Date::fromYmd(2026, 3, 14);
    store::setTodaySource([today] { return today; });

    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/";
    // The data is seeded before the settings are read, so the control record looked up below is
    // found in the seeded folder.
    data::SeedOptions seed;
    seed.dataFolder = folder + "Datos";
    seed.year = 2026;
    data::seedDataFolder(seed);

    ScreensWorkstation ws;
    app::WorkstationState& s = ws.state_;
    s.program_folder = folder;
    app::ReadStartupSettings(app::IniFile(s.settingsFile()), s);
    // The network folder is cleared before resolveFolders, so a network folder named in the
    // settings file does not steer the folders away from the temporary one.
    s.network_folder.clear();
    s.resolveFolders();
    s.setWorkDate(today);
    // These port values are set after the settings file is read, so they are the ones the forms
    // picture.
    s.ticket_port = "LPT1";
    s.kitchen_port = "COM1";
    s.bar_port = "Nada";
    s.display_port = "COM2";
    s.auto_ticket = "S";
    {
        app::DbfControlRecordStore control(s.data_folder);
        app::ControlRecordScope scope(control);
        // The state takes the values of the 2026 control record only if one is found. Otherwise it
        // keeps what the settings file gave.
        if (const auto record = control.find(2026)) app::FillStateFromControl(*record, s);
    }
    app::DataStateView dataState;
    dataState.attach(&ws);
    data::TDM_TABLAS tables(dataState);
    ui::RecordingMessageService messages;
    // A fixed printer list is handed to the forms in place of the system's printers, so every run
    // shows the same names.
    const std::vector<std::string> printers = {"Epson TM-T20 (Barra)", "Star TSP100 Cocina", "HP LaserJet Oficina"};

    {
        app::TFContaServices services;
        services.printerNames = [printers] { return printers; };
        app::TFConta form(ws, tables, messages, services);
        form.setFixedSize(800, 600);
        form.show();
        // One picture per tab, each named from the tab's caption through slug().
        for (int i = 0; i < form.pages()->count(); ++i) {
            form.pages()->setCurrentIndex(i);
            save(form, out, QStringLiteral("parametros-") + slug(form.pages()->tabText(i)));
        }
        form.pages()->setCurrentIndex(0);
        // A text field gets focus before the keyboard panel is toggled up. The next shot then
        // moves the focus to a field on the fourth page while the panel stays up. The last toggle
        // takes the panel down before the form is destroyed.
        form.control("DOMICILIO")->setFocus();
        form.keyboardPanel()->toggle();
        save(form, out, QStringLiteral("parametros-teclado"));
        form.pages()->setCurrentIndex(3);
        form.control("N_CREDITO")->setFocus();
        save(form, out, QStringLiteral("parametros-teclado-numerico"));
        form.keyboardPanel()->toggle();
    }
    {
        app::TF_Printers picker(printers);
        // The picker is given a mode and a task before it is shown, so the picture has them set.
        picker.mode = 1;
        picker.task = QStringLiteral("Cocina");
        picker.show();
        save(picker, out, QStringLiteral("impresoras"));
    }
    {
        app::TF_Pimpre switches(ws, messages);
        switches.show();
        save(switches, out, QStringLiteral("impresion-automatica"));
        switches.hide();
    }
    {
        // Three subfolders under "servidor" give the chooser a small tree to show.
        QDir(temp.path()).mkpath(QStringLiteral("servidor/korban/Datos"));
        QDir(temp.path()).mkpath(QStringLiteral("servidor/copias"));
        QDir(temp.path()).mkpath(QStringLiteral("servidor/documentos"));
        ui::FolderChooser chooser(QStringLiteral("Localización de la Carpeta Remota"), temp.path() + QStringLiteral("/servidor"));
        chooser.show();
        save(chooser, out, QStringLiteral("carpeta-red"));
    }
}
