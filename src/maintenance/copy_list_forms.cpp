/*
 * Lists the archives of the daily copy folder in a touch-sized list and acts on the ones picked:
 * TF_RCOPIA restores one chosen copy over the data, and TF_BCOPIA deletes any number of them. Both
 * build on CopyListForm, which reads the folder once in its constructor and adds the list rows in
 * the same order as its copies_ vector, so a row number is also an index into copies_. Each
 * mainAction asks for confirmation, does the work through the restore and daily-copy functions,
 * reports the outcome and closes the window with accept().
 */
#include "app/workstation_state.h"
#include "copy_forms.h"
#include "maintenance_texts.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include <filesystem>

namespace korban::maintenance {

namespace {

// Copy names, paths and captions come from the filesystem side as std::string; this turns them
// into the QString the widgets take.
QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CopyListForm::CopyListForm(const QString& objectName, const QString& caption, const QString& heading,
                           const QString& explanation, bool several, app::Workstation& workstation,
                           ui::MessageService& messages, QWidget* parent)
    : MaintenanceDialog(objectName, caption, parent), workstation_(workstation), messages_(messages) {
    // The folder is read once here, so the list does not follow later changes to the folder until
    // the form is opened again.
    copies_ = ListCopies(workstation.state().dailyCopyFolder());
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(content);
    list_->setObjectName(QStringLiteral("FileListBox1"));
    list_->setAccessibleName(QStringLiteral("Copias internas"));
    QFont f = list_->font();
    f.setPointSize(12);
    list_->setFont(f);
    list_->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 48px; padding-left: 8px; }"));
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Several copies are marked by touching each one; a second touch unmarks it.
    list_->setSelectionMode(several ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    // Rows are added in copies_ order, and touchCopy, selected() and the path label rely on that
    // to map a row number straight to its copy.
    for (const CopyFile& c : copies_) list_->addItem(q(c.caption));
    layout->addWidget(list_, 1);
    if (!several) {
        auto* caption = new QLabel(QStringLiteral("Fichero Seleccionado"), content);
        caption->setObjectName(QStringLiteral("lb_seleccionado"));
        path_ = new QLabel(content);
        path_->setObjectName(QStringLiteral("lb_fichero"));
        path_->setAccessibleName(QStringLiteral("Fichero Seleccionado"));
        path_->setWordWrap(true);
        path_->setStyleSheet(QStringLiteral("background: white; border: 1px solid #9aa8c0; padding: 4px;"));
        layout->addWidget(caption);
        layout->addWidget(path_);
        // Only the single-choice form shows the full path of the current row; a row of -1, meaning
        // no current row, clears the label.
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            path_->setText(row >= 0 ? q(copies_[static_cast<std::size_t>(row)].path) : QString());
        });
    }
    // When there are no copies the loop above added nothing, so this placeholder becomes row 0.
    // Disabling the list keeps it from being picked, and selected() never looks at it because
    // copies_ is empty.
    if (copies_.empty()) list_->addItem(QStringLiteral("(No hay copias internas en ") +
                                        q(workstation.state().dailyCopyFolder()) + QStringLiteral(")"));
    if (copies_.empty()) list_->setEnabled(false);
    // No gauge caption and no status line are passed, so these forms show only the heading, the
    // explanation, the list, the gauge and the buttons.
    build(explanation, content, QString(), false, heading);
    setFixedSize(660, 540);
}

// Picks a copy by its file name, as a touch would. In the deletion form the row flips between
// marked and unmarked; in the restore form it becomes the current row, which a single-selection
// list also selects. Returns false when no listed copy has that name, and the selection stays as
// it was.
bool CopyListForm::touchCopy(const QString& name) {
    for (std::size_t i = 0; i < copies_.size(); ++i)
        if (q(copies_[i].name) == name) {
            QListWidgetItem* item = list_->item(static_cast<int>(i));
            if (list_->selectionMode() == QAbstractItemView::MultiSelection) item->setSelected(!item->isSelected());
            else list_->setCurrentRow(static_cast<int>(i));
            return true;
        }
    return false;
}

// Returns pointers into copies_ in list order. They stay valid as long as the form does, since
// copies_ is not changed after the constructor.
std::vector<const CopyFile*> CopyListForm::selected() const {
    std::vector<const CopyFile*> chosen;
    for (std::size_t i = 0; i < copies_.size(); ++i)
        if (list_->item(static_cast<int>(i))->isSelected()) chosen.push_back(&copies_[i]);
    return chosen;
}

// ---------------------------------------------------------------- TF_RCOPIA

TF_RCOPIA::TF_RCOPIA(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services,
                     QWidget* parent)
    : CopyListForm(QStringLiteral("TF_RCOPIA"), QStringLiteral("Recuperación de Datos (Copias Internas)"),
                   QStringLiteral("RECUPERACIÓN DE COPIAS"),
                   QStringLiteral("El programa hace una copia interna de todas sus tablas la primera vez que se "
                                  "abre cada día. Elija la fecha de la que quiere recuperar los datos."),
                   false, workstation, messages, parent),
      services_(services) {
    setButtons(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), QStringLiteral("btn_salir"),
               QStringLiteral("Salir"), true);
}

void TF_RCOPIA::mainAction() {
    const std::vector<const CopyFile*> chosen = selected();
    // With nothing chosen the button does nothing and the window stays open.
    if (chosen.empty()) return;
    const QString question = QStringLiteral(
        "¡AVISO - Restauración de copia de Seguridad! :\n"
        " Este proceso  nos  rescupera  los  datos que\n"
        " teniamos  en  la fecha seleccionada. Toda la\n"
        " información posterior a esa fecha se perdera\n"
        " de forma definitiva.\n"
        " ¿Esta seguro de seguir adelante?");
    if (!messages_.askYesNo(windowTitle(), question)) return;
    // While busy, the buttons, Enter, Esc and closing are all refused, so the dialog cannot be
    // closed under the running restore. The progress callback still moves the gauge and lets the
    // window paint through pump().
    setBusy(true);
    gauge()->setValue(0);
    // Only the first chosen copy is used, since this list allows one choice. result_ is kept so
    // the menu can read it after exec() and reload its settings when the outcome is Restored.
    result_ = RestoreArchive(RestoreRequestFor(workstation_.state(), chosen.front()->path, services_), [this](int percent) {
        gauge()->setValue(percent);
        pump();
    });
    // Busy must be cleared before the accept() below, because done() ignores every close request
    // while busy.
    setBusy(false);
    switch (result_.outcome) {
        case RestoreOutcome::Restored:
            messages_.information(windowTitle(), QStringLiteral("Copia Restaurada :\n"
                                                                "Acabamos de restaurar los datos a partir de la fecha "
                                                                "seleccionada."));
            // When the data folder had files, the restore saved them first as an undo archive;
            // this message shows only that archive's file name, not its full path.
            messages_.information(
                QStringLiteral("Copia Restaurada."),
                QStringLiteral("Acabamos de restaurar los datos a partir de\nla fecha seleccionada.") +
                    (result_.undoArchive.empty()
                         ? QString()
                         : QStringLiteral("\n\nLos datos de antes se han guardado como «%1» en esta misma lista.")
                               .arg(q(std::filesystem::path(result_.undoArchive).filename().string()))));
            break;
        case RestoreOutcome::InUse:
            messages_.information(QString::fromUtf8(texts::kLockTitle), QString::fromUtf8(texts::kLockText));
            break;
        case RestoreOutcome::Failed:
            messages_.error(windowTitle(), QStringLiteral("Error de Proceso :\n"
                                                          "No se ha podido restaurar la copia de seguridad "
                                                          "seleccionada.\n\n%1\n\nLos datos actuales no se han "
                                                          "modificado.")
                                               .arg(q(result_.reason)));
            break;
    }
    // The window closes after every outcome, so a failed attempt is retried by opening the form
    // again.
    accept();
}

// ---------------------------------------------------------------- TF_BCOPIA

TF_BCOPIA::TF_BCOPIA(app::Workstation& workstation, ui::MessageService& messages, QWidget* parent)
    : CopyListForm(QStringLiteral("TF_BCOPIA"), QStringLiteral("Borrado de Datos (Copias Internas)"),
                   QStringLiteral("BORRADO DE COPIAS"),
                   QStringLiteral("Puede borrar las copias internas antiguas para liberar espacio en el disco. "
                                  "Marque con el dedo o el ratón las copias que quiere borrar."),
                   true, workstation, messages, parent) {
    setButtons(QStringLiteral("btn_aceptar"), QStringLiteral("Aceptar"), QStringLiteral("btn_salir"),
               QStringLiteral("Salir"), true);
    // Deleting reports no progress, so the gauge is hidden.
    gauge()->hide();
}

void TF_BCOPIA::mainAction() {
    const std::vector<const CopyFile*> chosen = selected();
    if (chosen.empty()) return;
    const QString question = QStringLiteral(
        "¡AVISO - Proceso irreversible! :\n"
        " Este proceso  nos  borra los archivos\n"
        " de copias que hemos seleccionado.    \n"
        " ¿Esta seguro de seguir adelante?");
    if (!messages_.askYesNo(windowTitle(), question)) return;
    std::vector<std::string> names;
    // Only the bare file names are passed: DeleteCopies joins each one to the folder and refuses
    // anything that is not a plain name.
    for (const CopyFile* c : chosen) names.push_back(c->name);
    const std::vector<std::string> failed = DeleteCopies(workstation_.state().dailyCopyFolder(), names);
    if (failed.empty()) {
        messages_.information(QStringLiteral("Copia Borrada."), QStringLiteral("Acabamos de borrar los fichero seleccionados."));
    } else {
        QStringList list;
        for (const std::string& name : failed) list << q(name);
        // The count deleted is the number chosen minus the number failed. For example, 3 chosen
        // with 1 failing reads "2 de las 3", followed by the failing names one per line.
        messages_.warning(QStringLiteral("Copia Borrada."),
                          QStringLiteral("Se han borrado %1 de las %2 copias seleccionadas. No se han podido borrar:\n%3")
                              .arg(static_cast<int>(names.size() - failed.size()))
                              .arg(static_cast<int>(names.size()))
                              .arg(list.join('\n')));
    }
    // Because the form closes here, a reopened form lists the folder again without the deleted
    // files.
    accept();
}

}  // namespace korban::maintenance
