// Tf_ppto, "Confección de Presupuestos": the budget form. A thin window over BudgetModel: the
// button bar, the header panel (pn_op1), the line panel with its state pictures, the lines
// grid (p_datos), the totals panel with "DTO :" and the status bar. Keys and the order of the
// boxes live here; every rule is the model's. A box's rule runs when the box is left (Enter,
// Tab or a touch elsewhere); a refusal keeps the focus in it.
#pragma once

#include "budget_model.h"

#include "reports/listing_forms.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace korban::app {
class ShellFormLauncher;
}
namespace korban::ui {
class RecordGrid;
class TouchButton;
}  // namespace korban::ui

namespace korban::invoicing {

class Tf_ppto : public QDialog {
    Q_OBJECT
public:
    Tf_ppto(data::TDM_TABLAS& tables, const BudgetSettings& settings, ui::MessageService& messages,
            QWidget* parent = nullptr);
    ~Tf_ppto() override;

    bool opened() const { return model_.opened(); }
    BudgetModel& model() { return model_; }

    // The searches and nested forms answer through these (tests replace them): a budget's
    // number, a client's code, an article's code; empty when nothing was chosen.
    std::function<QString()> chooseBudget, chooseClient, createClient, chooseArticle, createArticle;
    // F8 (the price check), F12 (the drawer) and the preview of F11.
    std::function<void()> priceCheck, openDrawer;
    reports::PreviewRunner runPreview;

    QLineEdit* box(const char* name) const;
    ui::RecordGrid* grid() const { return grid_; }
    QLabel* statePicture() const;   // the one shown
    QString statusText() const;
    QString totalText() const;
    // What the key does in this window now (tests and the buttons use it).
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLineEdit* addBox(QWidget* panel, const char* name, const QString& accessible, int maxLength);
    QWidget* buildButtons();
    QWidget* buildHeader();
    QWidget* buildLine();
    QWidget* buildTotals();
    void showAll();
    void showHeader();
    void showLine();
    void showTotals();
    void focusBox(BudgetModel::Box box);
    void focusBox(QLineEdit* target);
    QLineEdit* boxOf(BudgetModel::Box box) const;
    // The rule of the box being left; false: the focus stays in it.
    bool leave(QLineEdit* box);
    bool boxKey(QLineEdit* box, QKeyEvent* event);
    void print();

    BudgetModel model_;
    QWidget* header_ = nullptr;
    QWidget* linePanel_ = nullptr;
    QLabel* pictures_[3] = {};
    QLabel* netLabels_[4] = {};
    QLabel* nets_[4] = {};
    QLabel* taxLabels_[4] = {};
    QLabel* taxes_[4] = {};
    QLabel* total_ = nullptr;
    QLabel* statusPosition_ = nullptr;
    QLabel* statusState_ = nullptr;
    ui::RecordGrid* grid_ = nullptr;
    std::vector<ui::TouchButton*> browseButtons_;
    QLineEdit *operator_ = nullptr, *date_ = nullptr, *number_ = nullptr, *client_ = nullptr, *clientName_ = nullptr,
              *rate_ = nullptr;
    QLineEdit *quantity_ = nullptr, *reference_ = nullptr, *description_ = nullptr, *price_ = nullptr,
              *amount_ = nullptr, *discount_ = nullptr;
    int listener_ = -1;
    bool leaving_ = false;   // a rule is running: the focus moves it makes are not leaves
};

// "Presupuestos".
void RegisterBudgetForm(app::ShellFormLauncher& launcher);

}  // namespace korban::invoicing
