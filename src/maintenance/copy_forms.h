// The forms of the security copy and of the daily copies:
//  - Tib_zip ("Seguridad") packs the data folder into COPIA.ZIP on the chosen drive;
//  - Tib_unzip ("Restaurar") restores COPIA.ZIP of the chosen drive;
//  - TF_RCOPIA ("Recuperar Diarias") restores the daily copy chosen in the list;
//  - TF_BCOPIA ("Borrar Diarias") deletes the daily copies marked in the list.
// Restores go through RestoreArchive (checked in staging, swapped in whole, the data as it was
// saved in the daily copies folder first). The forms only show and forward.
#pragma once

#include "copy_drives.h"
#include "daily_copies.h"
#include "maintenance_dialog.h"
#include "restore.h"

#include <ctime>
#include <functional>
#include <vector>

class QListWidget;

namespace korban::app {
class Workstation;
struct WorkstationState;
}  // namespace korban::app

namespace korban::ui {
class MessageService;
}

namespace korban::maintenance {

// What the copy forms take from the system; tests give their own.
struct CopyServices {
    std::function<std::vector<Volume>()> volumes = UserVolumes;
    std::function<std::time_t()> now;   // names the archive saved before a restore
};

// A restore of `archive` over the workstation's data folder, saving the data as it was in the
// daily copies folder.
RestoreRequest RestoreRequestFor(const app::WorkstationState& state, const std::string& archive,
                                 const CopyServices& services);

// The drive list and its note, shared by Tib_zip and Tib_unzip.
class DriveForm : public MaintenanceDialog {
    Q_OBJECT
public:
    QListWidget* driveList() const { return list_; }
    QLabel* note() const { return note_; }
    const std::vector<CopyDrive>& drives() const { return drives_; }
    // Chooses the drive with that letter, as a touch on its row does; false when not listed.
    bool chooseDrive(const QString& letter);

protected:
    DriveForm(const QString& objectName, const QString& caption, const QString& explanation, const QString& firstNote,
              const QString& notePrefix, app::Workstation& workstation, ui::MessageService& messages,
              const CopyServices& services, QWidget* parent);
    const CopyDrive& drive() const;

    app::Workstation& workstation_;
    ui::MessageService& messages_;
    CopyServices services_;

private:
    QListWidget* list_ = nullptr;
    QLabel* note_ = nullptr;
    QString notePrefix_;
    std::vector<CopyDrive> drives_;
};

class Tib_zip : public DriveForm {
    Q_OBJECT
public:
    Tib_zip(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services = {},
            QWidget* parent = nullptr);

protected:
    void mainAction() override;
};

class Tib_unzip : public DriveForm {
    Q_OBJECT
public:
    Tib_unzip(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services = {},
              QWidget* parent = nullptr);
    const RestoreResult& restoreResult() const { return result_; }

protected:
    void mainAction() override;

private:
    RestoreResult result_;
};

// The list of the daily copies folder, shared by TF_RCOPIA and TF_BCOPIA.
class CopyListForm : public MaintenanceDialog {
    Q_OBJECT
public:
    QListWidget* copyList() const { return list_; }
    const std::vector<CopyFile>& copies() const { return copies_; }
    // Selects (or, with several allowed, toggles) the copy of that name, as a touch does.
    bool touchCopy(const QString& name);

protected:
    CopyListForm(const QString& objectName, const QString& caption, const QString& heading,
                 const QString& explanation, bool several, app::Workstation& workstation,
                 ui::MessageService& messages, QWidget* parent);
    std::vector<const CopyFile*> selected() const;
    QLabel* selectedPath() const { return path_; }

    app::Workstation& workstation_;
    ui::MessageService& messages_;

private:
    QListWidget* list_ = nullptr;
    QLabel* path_ = nullptr;
    std::vector<CopyFile> copies_;
};

class TF_RCOPIA : public CopyListForm {
    Q_OBJECT
public:
    TF_RCOPIA(app::Workstation& workstation, ui::MessageService& messages, const CopyServices& services = {},
              QWidget* parent = nullptr);
    const RestoreResult& restoreResult() const { return result_; }

protected:
    void mainAction() override;

private:
    CopyServices services_;
    RestoreResult result_;
};

class TF_BCOPIA : public CopyListForm {
    Q_OBJECT
public:
    TF_BCOPIA(app::Workstation& workstation, ui::MessageService& messages, QWidget* parent = nullptr);

protected:
    void mainAction() override;
};

}  // namespace korban::maintenance
