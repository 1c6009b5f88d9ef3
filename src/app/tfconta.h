// TFConta: the parameters editor's window, " Parámetros Generales de la Aplicación". Ten pages
// ("Empresa" .. "Varios") of boxes named as the controls of the editor, the keyboard button
// (fcImageBtn1) that shows the on-screen keyboard panel, "Aceptar" (also Enter outside an
// edit box) and "Cancelar" (also Esc). The window only shows and forwards: ParametersModel
// holds the values, the rules and the stores. Created by the main menu's guarded entry for
// one use; closing it closes the control and zone tables and clears their exclusive marks.
#pragma once

#include "parameters_model.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QTabWidget;

namespace korban::ui {
class KeyboardPanel;
class MessageService;
class TouchButton;
}  // namespace korban::ui

namespace korban::app {

// What the editor asks of the world beyond its tables, replaceable in tests.
struct TFContaServices {
    // The printers the system has, in its order (the printer picker lists them).
    std::function<std::vector<std::string>()> printerNames;
    // The printer picker for a mode (0 tickets, 1 kitchen or invoices, 2 bar) and a task name;
    // the chosen name, empty when nothing was chosen. Default: TF_Printers over printerNames.
    std::function<QString(QWidget* parent, int mode, const QString& task)> choosePrinter;
    // The folder chooser; nullopt when cancelled. Default: ui::FolderChooser.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& start)> chooseFolder;
};

class TFConta : public QDialog {
    Q_OBJECT
public:
    TFConta(Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages,
            TFContaServices services = {}, QWidget* parent = nullptr);
    ~TFConta() override;

    ParametersModel& model() { return *model_; }
    QTabWidget* pages() const { return pages_; }
    QWidget* control(const std::string& name) const;
    ui::KeyboardPanel* keyboardPanel() const { return keyboard_; }
    // Shows the page that holds a control and puts the focus on it.
    void showControl(const std::string& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Page builders (tfconta_pages.cpp).
    QWidget* buildEmpresa();
    QWidget* buildOpciones();
    QWidget* buildImpuestos();
    QWidget* buildContadores();
    QWidget* buildTickets();
    QWidget* buildTickets1();
    QWidget* buildPuertos();
    QWidget* buildRed();
    QWidget* buildEmpleados();
    QWidget* buildVarios();

    // Boxes and labels built from the field table, bound to the model.
    QWidget* box(const std::string& name, const QString& accessibleName = {});
    QLabel* label(const std::string& name, QWidget* buddy, const QString& text = {});
    ui::TouchButton* button(const char* objectName, const QString& caption, const QString& hint = {});
    QWidget* page(QWidget* content);
    void bindEdit(const std::string& name, QWidget* edit);
    void refreshControl(const std::string& name);
    void refreshAll();
    void refreshSwitches();
    void refreshDevices();
    void choosePrinter(const char* box, int mode, const QString& task);
    void chooseFolder();
    void acceptClicked();
    void setPasswordsShown(bool shown);

    std::unique_ptr<ParametersModel> model_;
    TFContaServices services_;
    std::map<std::string, QWidget*> controls_;
    std::map<std::string, QLabel*> notes_;   // device notes beside the device boxes
    QTabWidget* pages_ = nullptr;
    std::vector<QScrollArea*> scrolls_;
    ui::KeyboardPanel* keyboard_ = nullptr;
    QLabel* notice_ = nullptr;
    ui::TouchButton* helpSwitch_ = nullptr;
    ui::TouchButton* copySwitch_ = nullptr;
    bool activated_ = false;
};

}  // namespace korban::app
