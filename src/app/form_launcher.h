// The forms the menu opens, by FormId: the shell's own (login, working date, release notes)
// and those the function modules register as they are built. A FormId with no form makes the
// menu say, in a message, that the function is not available yet. Owned by the main window.
#pragma once

#include "control_record.h"
#include "shell_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MessageService;
}

namespace korban::app {

class ShellFormLauncher : public FormLauncher {
public:
    // Runs one function's form modally over parent and returns when it closes.
    using Factory = std::function<void(QWidget* parent, Workstation& workstation)>;
    using StoreFactory = std::function<std::unique_ptr<ControlRecordStore>(const std::string& dataFolder)>;

    ShellFormLauncher(QWidget* parent, ui::MessageService& messages, StoreFactory controlStore);
    void setWorkstation(Workstation* workstation) { workstation_ = workstation; }
    // The data module the function forms open their tables through (none in shell tests).
    // With it the parameters editor can be opened.
    void setTables(data::TDM_TABLAS* tables);
    data::TDM_TABLAS* tables() const { return tables_; }
    // The message boxes the function forms speak through.
    ui::MessageService& messages() const { return messages_; }
    void registerForm(FormId form, Factory factory);
    bool open(FormId form) override;

private:
    QPointer<QWidget> parent_;
    ui::MessageService& messages_;
    StoreFactory controlStore_;
    Workstation* workstation_ = nullptr;
    data::TDM_TABLAS* tables_ = nullptr;
    std::map<FormId, Factory> factories_;
};

}  // namespace korban::app
