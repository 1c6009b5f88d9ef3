/*
 * Builds the year-end close form around a YearEndClose run. The constructor wires the run's
 * onStart and onStep to the gauge and pumps events after each, so the window keeps painting.
 * mainAction runs the close while the form is busy, reports InUse or Failed through the message
 * service and then accepts. done refuses to close while busy; otherwise it closes the run's tables
 * before closing the form, so any way out leaves them closed.
 */
#include "tf_cierre.h"

#include "app/workstation_state.h"
#include "maintenance_texts.h"
#include "ui/message_service.h"

#include <QProgressBar>

#include <algorithm>

namespace korban::maintenance {

TF_Cierre::TF_Cierre(data::TDM_TABLAS& tables, app::Workstation& workstation, app::ExclusiveAccessProbe& probe,
                     ui::MessageService& messages, QWidget* parent)
    : MaintenanceDialog(QStringLiteral("TF_Cierre"), QStringLiteral(" Cierre del Ejercicio Actual"), parent),
      messages_(messages),
      run_(tables, workstation.state(), probe) {
    build(QStringLiteral("El cierre del ejercicio o periodo actual actualiza el campo \"Stock Inicial\" del fichero "
                         "de artículos con el valor del campo \"Existencia Actual\".\n\n"
                         "Así se conoce el stock con el que empieza cada nuevo año o periodo."),
          nullptr, QString(), false);
    setButtons(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), QStringLiteral("btn_salir"),
               QStringLiteral("Salir"), true);
    gauge()->setObjectName(QStringLiteral("grealizado"));
    gauge()->setAccessibleName(QStringLiteral("Artículos cerrados"));
    // onStart gets the article count before the loop: 250 articles make the range 0..250, and each
    // posted article moves the bar one step.
    run_.onStart = [this](int count) {
        // A range of 0..0 would make the gauge a busy indicator: an empty file shows 0 %.
        gauge()->setRange(0, std::max(count, 1));
        gauge()->setValue(0);
        pump();
    };
    run_.onStep = [this](int posted) {
        gauge()->setValue(posted);
        pump();
    };
    setFixedSize(600, 380);
}

TF_Cierre::~TF_Cierre() = default;

void TF_Cierre::mainAction() {
    setBusy(true);
    // run returns only when every article is posted or the loop stops. Busy is set around it so
    // that done ignores close requests that arrive through pump.
    result_ = run_.run();
    setBusy(false);
    switch (result_.outcome) {
        case CloseOutcome::Done: break;
        case CloseOutcome::InUse:
            messages_.information(QString::fromUtf8(texts::kLockTitle), QString::fromUtf8(texts::kCloseLockText));
            break;
        case CloseOutcome::Failed:
            messages_.error(windowTitle().trimmed(),
                            QStringLiteral("No se ha podido terminar el cierre:\n%1\n\n"
                                           "Los artículos ya recorridos (%2) tienen su nuevo stock inicial; "
                                           "puede repetir el cierre cuando se resuelva.")
                                .arg(QString::fromStdString(result_.reason))
                                .arg(result_.posted));
            break;
    }
    // accept goes through done, which now finds busy cleared and closes the run's tables.
    accept();
}

void TF_Cierre::done(int result) {
    if (busy()) return;
    run_.closeAll();
    MaintenanceDialog::done(result);
}

}  // namespace korban::maintenance
