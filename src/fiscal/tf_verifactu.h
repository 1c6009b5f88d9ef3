// TF_Verifactu: the fiscal records' settings window, opened from the parameters editor (so
// behind its exclusive guard). It shows VerifactuSettingsModel's values and hands them back;
// every rule is in the model.
#pragma once

#ifndef Q_MOC_RUN
#include "fiscal/settings_model.h"
#endif

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

namespace korban::ui {
class KeyboardPanel;
class LetterToggle;
}

namespace korban::fiscal {

class TF_Verifactu : public QDialog {
    Q_OBJECT
public:
    TF_Verifactu(const std::string& dataFolder, int year, ui::MessageService& messages, QWidget* parent = nullptr);
    VerifactuSettingsModel& model() { return model_; }
    QWidget* control(const std::string& name) const;
    void acceptClicked();

private:
    QLineEdit* addText(const char* name, const QString& caption, int length, bool capitals, const std::string& value);

    VerifactuSettingsModel model_;
    std::map<std::string, QWidget*> controls_;
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
};

}  // namespace korban::fiscal
