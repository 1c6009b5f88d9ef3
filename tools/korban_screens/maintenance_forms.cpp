// The maintenance forms on the sample bar in a temporary folder of their own, with a few daily
// copies and a USB stick to choose.
#include "maintenance_forms.h"

#include "app/daily_copy.h"
#include "app/exclusive_access.h"
#include "app/workstation_state.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "maintenance/copy_forms.h"
#include "maintenance/tf_cierre.h"
#include "maintenance/tf_sort.h"
#include "store/clock.h"
#include "ui/message_service.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <filesystem>

using namespace korban;

namespace {

// A Workstation whose state sits in a public field, so the function below fills it directly;
// stateChanged has an empty body, so edits made through editState notify nothing.
class ShotWorkstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// The window is shown and pending events are run before grab(), so the picture holds the laid-out,
// painted form. A failed save is only reported on stderr and nothing is returned, so the later
// shots still run.
void shot(QWidget& window, const QString& folder, const QString& name) {
    window.show();
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

}  // namespace

void SaveMaintenanceForms(const QString& out) {
    // A fixed day keeps the work date, the seeded year and the daily copy dates the same on every
    // run. The clock source is handed back at the end of the function.
    const store::Date today = store::Date::fromYmd(2026, 3, 14);
    store::setTodaySource([today] { return today; });
    // The temporary folder and everything seeded into it are removed when `temp` goes out of
    // scope. That happens after every form block below has already been destroyed.
    QTemporaryDir temp;
    // The trailing slash matters because the other folders are made by plain concatenation, e.g.
    // data_folder becomes "<temp>/Datos".
    const std::string folder = temp.path().toStdString() + "/";

    ShotWorkstation ws;
    app::WorkstationState& s = ws.state_;
    s.program_folder = s.app_folder = folder;
    s.data_folder = folder + "Datos";
    s.setWorkDate(today);
    // The daily copies made below and the copy forms shown later all work with this password.
    s.copy_password = "zbt4710";
    data::SeedOptions seed;
    seed.dataFolder = s.data_folder;
    seed.year = 2026;
    seed.days = 20;
    // Seeding has to come before TDM_TABLAS opens the tables. It also has to come before
    // MakeDailyCopy packs the data folder.
    data::seedDataFolder(seed);
    // TDM_TABLAS is given its own plain state with the same app folder and date, not the
    // workstation `ws`.
    data::PlainWorkstationState dataState;
    dataState.setAppFolder(temp.path().toStdString());
    dataState.setWorkDate(today);
    data::TDM_TABLAS tables(dataState);

    // Both folders must exist before MakeDailyCopy writes into the daily copy folder.
    std::filesystem::create_directories(s.dailyCopyFolder());
    std::filesystem::create_directories(s.copyFolder());
    // Six copies from 9 to 14 March, plus one from the month before, give the copy lists several
    // entries. The names the forms touch below, such as 2026-3-12.zip, are expected to match
    // copies made here.
    for (int day : {9, 10, 11, 12, 13, 14})
        app::MakeDailyCopy(s.data_folder, s.dailyCopyFolder(), store::Date::fromYmd(2026, 3, day), s.copy_password);
    app::MakeDailyCopy(s.data_folder, s.dailyCopyFolder(), store::Date::fromYmd(2026, 2, 28), s.copy_password);

    ui::RecordingMessageService messages;
    app::DbfExclusiveAccessProbe probe;
    maintenance::CopyServices services;
    // The volume list is a stub of two fixed entries, a USB key and a network share, so the copy
    // and restore forms list drives without reading the machine's mounts.
    services.volumes = [] {
        return std::vector<maintenance::Volume>{{"/media/bar/USBKEY", "USBKEY", "vfat", true},
                                                {"/mnt/nas/copias", "copias", "cifs", true}};
    };

    {
        // Each form lives in its own block, so it is destroyed before the next one is built.
        maintenance::Tf_sort sort(tables, ws, probe, messages);
        shot(sort, out, QStringLiteral("ordenar-purgar"));
        // A part-filled gauge pictures the form in the middle of its work.
        sort.gauge()->setValue(11);
        shot(sort, out, QStringLiteral("ordenar-purgar-proceso"));
    }
    {
        maintenance::Tib_zip zip(ws, messages, services);
        zip.chooseDrive(QStringLiteral("D"));
        shot(zip, out, QStringLiteral("copia-seguridad"));
    }
    {
        maintenance::Tib_unzip unzip(ws, messages, services);
        shot(unzip, out, QStringLiteral("restaurar-copia"));
    }
    {
        maintenance::TF_RCOPIA daily(ws, messages, services);
        daily.touchCopy(QStringLiteral("2026-3-12.zip"));
        shot(daily, out, QStringLiteral("recuperar-diarias"));
    }
    {
        maintenance::TF_BCOPIA remove(ws, messages);
        remove.touchCopy(QStringLiteral("2026-2-28.zip"));
        remove.touchCopy(QStringLiteral("2026-3-9.zip"));
        shot(remove, out, QStringLiteral("borrar-diarias"));
    }
    {
        maintenance::TF_Cierre close(tables, ws, probe, messages);
        shot(close, out, QStringLiteral("cierre-anual"));
    }
    // Hands the clock back to its normal source once every picture is taken.
    store::setTodaySource(nullptr);
}
