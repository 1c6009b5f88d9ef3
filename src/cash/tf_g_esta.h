// TF_G_Esta, the statistics chooser ("Estadisticas Varias"): the radio group " Opciones " of
// the mode the main menu opened it in, Btn_aceptar (or Enter) opening the chosen summary
// window modally, btn_cancelar (or Esc) leaving. The work is SummaryChooser's.
#pragma once

#include "summary_chooser.h"

#include <QDialog>

class QButtonGroup;
class QRadioButton;

namespace korban::cash {

class TF_G_Esta : public QDialog {
    Q_OBJECT
public:
    TF_G_Esta(SummaryMode mode, const SummaryWindows& windows, ui::MessageService& messages, QWidget* parent = nullptr);

    SummaryChooser& chooser() { return chooser_; }
    QRadioButton* option(int index) const;
    void accept() override;   // Btn_aceptar

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    SummaryChooser chooser_;
    QButtonGroup* options_ = nullptr;
};

}  // namespace korban::cash
