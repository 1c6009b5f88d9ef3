// TfMenu: the main window, a two-level touch menu. Twelve picture buttons choose a group (or
// open the drawer and the working date), the sub-menu shows the group's functions, and the
// header and status bar show the company, the shift, the operator, the date and the copy and
// network indicators. It owns the ShellModel (and with it the workstation state) for the run;
// everything it shows comes from the model, every touch goes to it.
#pragma once

#include "form_launcher.h"
#include "shell_model.h"
#include "tflash.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QTimer;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MessageService;
class PictureButton;
class TouchButton;
}  // namespace korban::ui

namespace korban::app {

class TfMenu : public QMainWindow {
    Q_OBJECT
public:
    // tables: the data module, whose TB_CONTROL the shell uses; without it (tests) the shell
    // opens control.dbf with a handle of its own.
    TfMenu(ShellSetup setup, Clock& clock, ui::MessageService& messages, data::TDM_TABLAS* tables = nullptr,
           int splashMs = 4000);
    ~TfMenu() override;

    // The start-up sequence (the window's creation); then showOnScreen().
    void startUp();
    // Maximised on a screen of exactly 800 x 600, otherwise the design size, centred.
    void showOnScreen();

    ShellModel& model() { return *model_; }
    ShellFormLauncher& forms() { return *forms_; }
    ui::PictureButton* groupButton(int group) const { return groupButtons_.at(group - 1); }
    ui::TouchButton* subButton(int slot) const { return subButtons_.at(slot - 1); }
    QWidget* notAllowedPanel() const { return panelNo_; }
    QWidget* informationPanel() const { return information_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildGroups();
    QWidget* buildSubMenu();
    void buildStatusBar();
    void groupTouched(int group);
    void subTouched(int slot);
    void showNotAllowed();
    void openHelp();
    void refresh();
    void refreshInformation();
    void showDeclaration();

    ui::MessageService& messages_;
    std::unique_ptr<ShellFormLauncher> forms_;
    std::unique_ptr<FlashSplash> splash_;
    std::unique_ptr<ExclusiveAccessProbe> probe_;
    std::unique_ptr<ShellModel> model_;

    std::array<ui::PictureButton*, kGroupCount> groupButtons_{};
    std::array<ui::TouchButton*, kSubButtonCount> subButtons_{};
    QLabel* lbEmpresa_ = nullptr;
    QLabel* lbTurno_ = nullptr;
    QLabel* groupTitle_ = nullptr;
    QLabel* lbTorre_ = nullptr;
    QWidget* subPanel_ = nullptr;
    QWidget* information_ = nullptr;
    QLabel* lbVersion_ = nullptr;
    QLabel* informationText_ = nullptr;
    ui::TouchButton* declaration_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* panelNo_ = nullptr;
    ui::TouchButton* exit_ = nullptr;
    QLabel* statusp0_ = nullptr;
    QLabel* statusp1_ = nullptr;
    QWidget* cpSi_ = nullptr;
    QWidget* cpNo_ = nullptr;
    QWidget* cpRed_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* notAllowedTimer_ = nullptr;
};

}  // namespace korban::app
