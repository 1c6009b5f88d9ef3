/*
 * Builds the security copy forms. DriveForm asks CopyDrives for the copy folder plus the volumes
 * that CopyServices supplies, shows them in a list sized for touch, and keeps its note in step
 * with the chosen row; drive() turns that row back into a CopyDrive. Tib_zip's mainAction packs
 * the data folder into the chosen drive's COPIA.ZIP with the copy password, driving the gauge from
 * the progress callback. Tib_unzip's mainAction asks for confirmation, builds a RestoreRequest
 * with RestoreRequestFor, hands it to RestoreArchive and reports by outcome. Both pump events
 * during the work so the window keeps repainting.
 */
#include "copy_forms.h"

#include "app/daily_copy.h"
#include "app/workstation_state.h"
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

QString q(const std::string& text) { return QString::fromStdString(text); }

// Larger font, 48 pixel rows and per-pixel scrolling make the list usable with a finger.
QListWidget* touchList(QWidget* parent, const QString& name, const QString& accessible) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    QFont f = list->font();
    f.setPointSize(13);
    list->setFont(f);
    list->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 48px; padding-left: 8px; }"));
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

}  // namespace

// The undo folder is the daily copies folder, so the data replaced by a restore can later be taken
// back from Recuperar Diarias; services.now is passed through for naming that saved archive.
RestoreRequest RestoreRequestFor(const app::WorkstationState& state, const std::string& archive,
                                 const CopyServices& services) {
    RestoreRequest request;
    request.archive = archive;
    request.dataFolder = state.data_folder;
    request.password = state.copy_password;
    request.undoFolder = state.dailyCopyFolder();
    request.now = services.now;
    return request;
}

// ---------------------------------------------------------------- drive list

DriveForm::DriveForm(const QString& objectName, const QString& caption, const QString& explanation,
                     const QString& firstNote, const QString& notePrefix, app::Workstation& workstation,
                     ui::MessageService& messages, const CopyServices& services, QWidget* parent)
    : MaintenanceDialog(objectName, caption, parent),
      workstation_(workstation),
      messages_(messages),
      services_(services),
      notePrefix_(notePrefix) {
    // A CopyServices with no volumes function gives no volumes at all, leaving only the "C" drive.
    drives_ = CopyDrives(workstation.state().copyFolder(), services_.volumes ? services_.volumes() : std::vector<Volume>{});
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = touchList(content, QStringLiteral("DriveComboBox1"), QStringLiteral("Unidad"));
    // Rows are added in the order of drives_, so a row number is also an index into drives_;
    // chooseDrive, drive() and the note handler rely on this.
    for (const CopyDrive& d : drives_) list_->addItem(q(d.text));
    note_ = new QLabel(firstNote, content);
    note_->setObjectName(QStringLiteral("lb_nota"));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #8a1c1c;"));
    layout->addWidget(list_, 1);
    layout->addWidget(note_);
    build(explanation, content, QString(), true);
    // Row 0 is selected before the handler is connected, so the note keeps firstNote at first;
    // only a later change of row writes notePrefix_ followed by the drive's text.
    list_->setCurrentRow(0);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 (no selection) leaves the note as it is.
        if (row >= 0) note_->setText(notePrefix_ + q(drives_[static_cast<std::size_t>(row)].text));
    });
    setFixedSize(660, 500);
}

bool DriveForm::chooseDrive(const QString& letter) {
    // Letters are compared exactly, so "d" does not find drive "D".
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (q(drives_[i].letter) == letter) {
            list_->setCurrentRow(static_cast<int>(i));
            return true;
        }
    return false;
}

const CopyDrive& DriveForm::drive() const {
    const int row = list_->currentRow();
    // With no row selected the first drive, "C", is used; CopyDrives always puts it first, so
    // index 0 exists.
    return drives_.at(row < 0 ? 0 : static_cast<std::size_t>(row));
}

// ---------------------------------------------------------------- Tib_zip

Tib_zip::Tib_zip(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services,
                 QWidget* parent)
    : DriveForm(QStringLiteral("Tib_zip"), QStringLiteral("Realización de la Copia de Seguridad"),
                QStringLiteral("Elija dónde guardar la copia de seguridad de todos los datos (COPIA.ZIP, protegida "
                               "con clave)."),
                QStringLiteral("*  La copia la realiza en la carpeta COPIA del programa"),
                QStringLiteral("*  La copia la realiza en "), workstation, messages, services, parent) {
    setButtons(QStringLiteral("btn_copia"), QStringLiteral("Copiar"), QStringLiteral("btn_salir"),
               QStringLiteral("Salir"), true);
    // Enter starts the copy.
    mainButton()->setDefault(true);
}

void Tib_zip::mainAction() {
    const app::WorkstationState& state = workstation_.state();
    const CopyDrive target = drive();
    setBusy(true);
    gauge()->setValue(0);
    setStatus(QStringLiteral(" Haciendo Copia de Seguridad..."));
    std::error_code ec;
    // Any error here is only collected in ec; a folder that could not be made shows up as
    // ZipFolder failing below.
    std::filesystem::create_directories(target.folder, ec);
    const bool ok = app::ZipFolder(state.data_folder, target.archive(), state.copy_password,
                                   [this](std::uint64_t done, std::uint64_t total) {
                                       // Progress is a whole percentage: 50 of 200 units sets 25;
                                       // a total of zero sets 100.
                                       gauge()->setValue(total ? static_cast<int>(done * 100 / total) : 100);
                                       // Lets the window repaint and update the gauge while the
                                       // zip runs in this same thread.
                                       pump();
                                   });
    setBusy(false);
    if (!ok) {
        // As with any failure of the copy, the button stays off until the form is opened again.
        mainButton()->setEnabled(false);
        setStatus(QStringLiteral(" Error en la Copia de Seguridad."));
        messages_.error(windowTitle(), QStringLiteral("No se ha podido hacer la copia de seguridad en\n%1.\n\n"
                                                      "Compruebe que la unidad está conectada, admite escritura y "
                                                      "tiene espacio libre. Una copia anterior, si la había, sigue "
                                                      "intacta.")
                                           .arg(q(target.archive())));
        return;
    }
    // Set to 100 explicitly since the last progress report may have stayed below it.
    gauge()->setValue(100);
    setStatus(QStringLiteral(" Copia de Seguridad REALIZADA."));
    messages_.information(QStringLiteral("Operación Completa."), QStringLiteral("Proceso de Copia de Seguridad Finalizado."));
}

// ---------------------------------------------------------------- Tib_unzip

Tib_unzip::Tib_unzip(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services,
                     QWidget* parent)
    : DriveForm(QStringLiteral("Tib_unzip"), QStringLiteral("Recuperación de la Copia de Seguridad"),
                QStringLiteral("Elija de dónde recuperar la copia de seguridad (COPIA.ZIP). Los datos actuales se "
                               "sustituyen por los de la copia."),
                QStringLiteral("*  La copia la restaura de la carpeta COPIA del programa"),
                QStringLiteral("*  La copia la restaura de "), workstation, messages, services, parent) {
    setButtons(QStringLiteral("btn_restaura"), QStringLiteral("Restaurar"), QStringLiteral("btn_salir"),
               QStringLiteral("Salir"), true);
}

void Tib_unzip::mainAction() {
    const QString question = QStringLiteral(
        "¡ AVISO - Restauración de copia de Seguridad ! : Este proceso nos borra los archivos de datos\n"
        "actuales y  nos  recupera la última copia de seguridad que tengamos realizada.\n"
        "¿Esta seguro de seguir adelante?");
    // Answering no closes the form without touching the data.
    if (!messages_.askYesNo(windowTitle(), question)) {
        reject();
        return;
    }
    setBusy(true);
    gauge()->setValue(0);
    setStatus(QStringLiteral("Restaurando Copia de Seguridad..."));
    // The archive restored is COPIA.ZIP of the drive chosen in the list, and the gauge takes
    // RestoreArchive's percentages directly.
    result_ = RestoreArchive(RestoreRequestFor(workstation_.state(), drive().archive(), services_), [this](int percent) {
        gauge()->setValue(percent);
        pump();
    });
    setBusy(false);
    switch (result_.outcome) {
        // The name of the saved previous data is added only when RestoreArchive reports an undo
        // archive; just its file name is shown, not the folder.
        case RestoreOutcome::Restored:
            setStatus(QStringLiteral(" Copia de Seguridad RESTAURADA."));
            messages_.information(
                QStringLiteral("Operación Completa."),
                QStringLiteral("Proceso de Restauración Finalizado.") +
                    (result_.undoArchive.empty()
                         ? QString()
                         : QStringLiteral("\n\nLos datos de antes se han guardado en «%1» (Recuperar Diarias).")
                               .arg(q(std::filesystem::path(result_.undoArchive).filename().string()))));
            break;
        // InUse shows the shared lock title and text, as an information message rather than an
        // error.
        case RestoreOutcome::InUse:
            setStatus(QStringLiteral(" Error en el proceso de RESTAURACION."));
            messages_.information(QString::fromUtf8(texts::kLockTitle), QString::fromUtf8(texts::kLockText));
            break;
        // The reason given by RestoreArchive is shown between the error text and the note that
        // current data was left unchanged.
        case RestoreOutcome::Failed:
            setStatus(QStringLiteral(" Error en el proceso de RESTAURACION."));
            messages_.error(windowTitle(), QStringLiteral("Se han detectado errores en el Proceso de Restauración.\n\n%1"
                                                          "\n\nLos datos actuales no se han modificado.")
                                               .arg(q(result_.reason)));
            break;
    }
    // The form closes after every outcome, success or not; the caller can read what happened
    // through restoreResult().
    accept();
}

}  // namespace korban::maintenance
