// Tf_unifica: the modal "Mover/Juntar/Unificar mesas/cuentas abiertas" form the terminal's
// "Unir" button opens. Two pages ("Unir/Juntar Mesas", "Mover Mesa"), each with its two table
// choices, a numeric keypad for the focused number, its help text, and the check, accept and
// close buttons. A thin window over UnificaModel.
#pragma once

#ifndef Q_MOC_RUN
#include "unifica_model.h"
#endif

#include <QDialog>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace korban::ui {
class NumericKeypad;
class TouchButton;
}  // namespace korban::ui

namespace korban::sales {

class LinePickList;
class TableChoiceBox;
class TerminalModel;

// A form's fixed help text, as one paragraph in a band (shared with Tf_recupera).
QLabel* helpText(const QString& text, const char* name, QWidget* parent);

class Tf_unifica : public QDialog {
    Q_OBJECT
public:
    Tf_unifica(TerminalModel& terminal, QWidget* parent = nullptr);
    ~Tf_unifica() override;

    UnificaModel& model() { return model_; }
    QTabWidget* pages() const { return pages_; }
    TableChoiceBox* choiceBox(UnificaModel::Page page, UnificaModel::Which which) const;
    ui::TouchButton* button(const QString& objectName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage(UnificaModel::Page page);
    void showModel();

    UnificaModel model_;
    QTabWidget* pages_ = nullptr;
    std::array<std::array<TableChoiceBox*, 2>, 3> boxes_{};
    std::array<ui::TouchButton*, 3> accept_{};
    std::array<ui::NumericKeypad*, 3> keypads_{};
    LinePickList* lineList_ = nullptr;
};

}  // namespace korban::sales
