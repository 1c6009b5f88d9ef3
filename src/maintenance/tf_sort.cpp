/*
 * Builds the sort-and-pack form around a SortAndPack run. The constructor picks the explanation by
 * whether the workstation's user is restricted. It sizes the gauge to the handles in kSortHandles
 * and wires onStep to advance it and onBusy to pump events during long rewrites. mainAction runs
 * the whole pass while the form is busy, reports the outcome and accepts. done refuses while busy
 * and otherwise closes every handle of the run.
 */
#include "tf_sort.h"

#include "app/workstation_state.h"
#include "maintenance_texts.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QLabel>
#include <QProgressBar>

namespace korban::maintenance {

namespace {

QString explanationText(bool restricted) {
    QString text = QStringLiteral(
        "Cuando se borra un registro, el programa deja de mostrarlo pero lo conserva en el fichero, "
        "ocupando espacio. Este proceso elimina definitivamente los registros borrados (PACK) y "
        "regenera todos los ficheros de índices (ORDENACIÓN).\n\n"
        "Puede realizarlo tantas veces como quiera: las búsquedas, las altas y las consultas serán más rápidas.");
    // The extra paragraph matches run(restricted): a restricted user gets only the reindex, with
    // no pack.
    if (restricted)
        text += QStringLiteral("\n\nCon su clave de acceso solo se regeneran los índices: los registros borrados "
                               "se conservan.");
    return text;
}

}  // namespace

Tf_sort::Tf_sort(data::TDM_TABLAS& tables, app::Workstation& workstation, app::ExclusiveAccessProbe& probe,
                 ui::MessageService& messages, QWidget* parent)
    : MaintenanceDialog(QStringLiteral("Tf_sort"), QStringLiteral("  Ordenación y Pack"), parent),
      workstation_(workstation),
      messages_(messages),
      run_(tables, workstation.state(), probe) {
    build(explanationText(workstation.state().restricted_user), nullptr, QStringLiteral("Proceso General"), false);
    setButtons(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), QStringLiteral("btn_cancelar"),
               QStringLiteral("Cancelar"), false);
    // One gauge step per table: the 27 handles give a range of 0..27, and onStep passes the number
    // of tables done.
    gauge()->setRange(0, static_cast<int>(kSortHandles.size()));
    run_.onStep = [this](int step) {
        gauge()->setValue(step);
        // repaint draws the bar at once instead of waiting for the event loop.
        gauge()->repaint();
        pause();
    };
    run_.onBusy = [this] { pump(); };
    setFixedSize(640, 440);
}

Tf_sort::~Tf_sort() = default;

void Tf_sort::mainAction() {
    setBusy(true);
    // The restricted flag is read again at run time; the explanation text took it at construction.
    result_ = run_.run(workstation_.state().restricted_user);
    setBusy(false);
    switch (result_.outcome) {
        case SortOutcome::Done: break;
        case SortOutcome::InUse:
            messages_.information(QString::fromUtf8(texts::kLockTitle), QString::fromUtf8(texts::kLockText));
            break;
        case SortOutcome::Failed:
            messages_.error(windowTitle().trimmed(),
                            QStringLiteral("No se ha podido ordenar el fichero %1:\n%2\n\n"
                                           "Los ficheros anteriores han quedado ordenados; este y los siguientes "
                                           "no se han tocado.")
                                .arg(QString::fromStdString(result_.file), QString::fromStdString(result_.reason)));
            break;
    }
    accept();
}

// However the form is left, no handle of the run stays open or exclusive.
void Tf_sort::done(int result) {
    if (busy()) return;
    run_.closeAll();
    MaintenanceDialog::done(result);
}

}  // namespace korban::maintenance
