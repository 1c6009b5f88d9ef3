// Program entry: the application title, the look, the table store's error boxes, then the
// main window, whose creation runs the start-up sequence; closing it ends the program.
#include "app/clock.h"
#include "app/data_bridge.h"
#include "app/shell_model.h"
#include "app/tf_menu.h"
#include "app/version.h"
#include "app/workstation_tag.h"
#include "modules/register_forms.h"
#include "store/clock.h"
#include "store/errors.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

namespace {

// The program's folder: KORBAN_HOME when set (an installed copy run from elsewhere), else the
// folder of the executable. KORBAN.INI and, in local mode, the data live there.
std::string programFolder() {
    const char* home = std::getenv("KORBAN_HOME");
    QString folder = home && *home ? QString::fromLocal8Bit(home) : QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KORBAN"));
    app.setApplicationDisplayName(QString::fromUtf8(korban::app::texts::kAppTitle));
    korban::ui::applyTouchStyle(app);

    korban::ui::QtMessageService messages;
    korban::store::setUserNotifier(
        {[&messages](const std::string& caption, const std::string& text) {
             messages.error(QString::fromStdString(caption),
                            QStringLiteral("KORBAN no puede continuar y se cerrará.\n\n") +
                                QString::fromStdString(text) +
                                QStringLiteral("\n\nLos ficheros de datos no se han modificado. "
                                               "Avise al servicio técnico antes de volver a abrir el programa."));
         },
         [&messages](const std::string& text) {
             messages.information(QString::fromUtf8(korban::app::texts::kAppTitle), QString::fromStdString(text));
         }});

    korban::app::SystemClock clock;
    korban::store::setTodaySource([&clock] { return clock.today(); });
    std::vector<std::string> arguments;
    for (const QString& a : app.arguments().mid(1)) arguments.push_back(a.toStdString());

    // The data module first (it opens no table), then the main window, whose state it reads.
    korban::app::DataStateView dataState;
    korban::data::TDM_TABLAS tables(dataState);
    tables.OnInformation = [&messages](const std::string& text) {
        messages.information(QString::fromUtf8(korban::app::texts::kAppTitle), QString::fromStdString(text));
    };
    korban::app::TfMenu menu({programFolder(), arguments, korban::app::MachineIdentity(), korban::app::ProgramVersion()},
                             clock, messages, &tables);
    dataState.attach(&menu.model());
    korban::modules::registerAllForms(menu.forms());
    korban::modules::registerServices(menu.model(), messages);
    menu.startUp();
    menu.showOnScreen();
    return app.exec();
}
