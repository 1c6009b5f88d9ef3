// korban-screens: fills a temporary folder with the sample bar (korban-seed's data), opens the
// forms on it at both screen sizes and saves what they show as PNG files, so the screenshots in
// docs/screens are made the same way every time. Run it on a real or virtual display:
//   xvfb-run -s "-screen 0 1024x768x24" build/bin/korban-screens docs/screens
#include "settings_forms.h"

#include "catalogue/tf_fpagos.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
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

// The sample bar on a working date of the seeded year, with its data module.
struct Bar {
    explicit Bar(const std::string& folder) {
        state.setAppFolder(folder);
        state.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        state.vat_rates = {10, 21, 4, 0};
        state.clock = [] { return std::string("13:45:10"); };
        data::SeedOptions options;
        options.dataFolder = state.dataFolder();
        options.year = 2026;
        options.days = 72;
        options.ticketsPerDay = 10;
        data::seedDataFolder(options);
    }
    data::PlainWorkstationState state;
    data::TDM_TABLAS tables{state};
};

void save(QWidget& window, QSize size, const QString& file) {
    window.resize(size);
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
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
    store::setErrorMode(store::ErrorMode::Catch);
    QTemporaryDir home;
    Bar bar(home.path().toStdString());
    ui::RecordingMessageService messages;

    catalogue::TF_Fpagos fpagos(bar.tables, QString::fromStdString(bar.state.dataFolder().string()), messages, false);
    save(fpagos, QSize(780, 560), out + "/fpagos-800.png");
    fpagos.pressKey(Qt::Key_F2);
    save(fpagos, QSize(780, 560), out + "/fpagos-800-nuevo.png");
    fpagos.pressKey(Qt::Key_F6);
    save(fpagos, QSize(1000, 700), out + "/fpagos-1024.png");
    fpagos.pressKey(Qt::Key_Escape);
    SaveSettingsForms(QDir(out).absolutePath());
    return 0;
}
