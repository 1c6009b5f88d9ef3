#include "form_launcher.h"

#include "drawer_report.h"
#include "novedades.h"
#include "tfconta.h"
#include "tf_clave.h"
#include "tfident.h"

namespace korban::app {

ShellFormLauncher::ShellFormLauncher(QWidget* parent, ui::MessageService& messages, StoreFactory controlStore)
    : parent_(parent), messages_(messages), controlStore_(std::move(controlStore)) {
    registerForm(FormId::Login, [this](QWidget* owner, Workstation& ws) {
        std::unique_ptr<ControlRecordStore> store = controlStore_(ws.state().data_folder);
        TF_Clave form(ws, *store, messages_, owner);
        form.exec();
    });
    registerForm(FormId::DateShift, [this](QWidget* owner, Workstation& ws) {
        TFident form(ws, messages_, owner);
        form.exec();
    });
    registerForm(FormId::Novedades, [](QWidget* owner, Workstation&) {
        Novedades form(owner);
        form.exec();
    });
}

void ShellFormLauncher::setTables(data::TDM_TABLAS* tables) {
    tables_ = tables;
    if (!tables_) return;
    registerForm(FormId::Parametros, [this](QWidget* owner, Workstation& ws) {
        TFContaServices services;
        services.printerNames = SystemPrinterNames;
        TFConta form(ws, *tables_, messages_, services, owner);
        form.exec();
    });
}

void ShellFormLauncher::registerForm(FormId form, Factory factory) { factories_[form] = std::move(factory); }

bool ShellFormLauncher::open(FormId form) {
    const auto it = factories_.find(form);
    if (it == factories_.end() || !workstation_) return false;
    it->second(parent_.data(), *workstation_);
    return true;
}

}  // namespace korban::app
