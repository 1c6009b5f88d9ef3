// The cash summary windows: one window made for any of the kinds of CashSummaryKinds() by its
// form name ("Tf_caja", "Tf_cajavm", "Tf_cajaffm", ...). The period selector and the body
// follow the kind: three chart tabs (totals), the waiters' labels and chart, the two tax
// charts, the tables' list, or the families' grid, five totals and pie. Keys: Enter runs the
// query, Esc closes, F12 prints. The work is CashSummaryQuery's.
#pragma once

#include "cash_summary_query.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace korban::ui {
class TouchButton;
}

namespace korban::cash {

class RowsGrid;

class CashSummaryWindow : public QDialog {
    Q_OBJECT
public:
    CashSummaryWindow(const CashSummaryKind& kind, data::TDM_TABLAS& dm, const app::WorkstationState& state,
                      ui::MessageService& messages, devices::PrinterChannel& channel, QWidget* parent = nullptr);

    CashSummaryQuery& query() { return query_; }
    QLineEdit* firstDate() const { return first_; }
    QLineEdit* lastDate() const { return last_; }
    QComboBox* monthList() const { return month_; }
    QTabWidget* tabs() const { return tabs_; }
    const std::vector<QChartView*>& chartViews() const { return charts_; }
    const std::vector<QLabel*>& totalLabels() const { return totals_; }
    QCheckBox* methodsBox() const { return methods_; }
    QListWidget* tableList() const { return tableList_; }
    RowsGrid* familyGrid() const { return grid_; }
    ui::TouchButton* printButton() const { return print_; }

    void runQuery();   // Btn_aceptarClick
    void print();      // Btn_ImprimirClick, F12

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildPeriod();
    QWidget* buildBody();
    QWidget* buildTotals();
    QWidget* buildWaiters();
    QWidget* buildTaxes();
    QWidget* buildTables();
    QWidget* buildFamilies();
    QWidget* buildButtons();
    QWidget* chartPage(const QString& note, const char* chartName, int labelIndex);
    QLabel* totalLabel(const char* name, QWidget* parent);
    void showResult();

    CashSummaryQuery query_;
    QLineEdit* first_ = nullptr;
    QLineEdit* last_ = nullptr;
    QComboBox* month_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::vector<QChartView*> charts_;
    std::vector<QLabel*> totals_;
    std::vector<std::pair<QLabel*, QLabel*>> waiterLabels_;
    QCheckBox* methods_ = nullptr;
    QListWidget* tableList_ = nullptr;
    RowsGrid* grid_ = nullptr;
    QChartView* pie_ = nullptr;
    ui::TouchButton* print_ = nullptr;
};

// The window of that form name; nullptr when no summary has that name.
std::unique_ptr<CashSummaryWindow> MakeCashSummaryWindow(std::string_view formName, data::TDM_TABLAS& dm,
                                                         const app::WorkstationState& state, ui::MessageService& messages,
                                                         devices::PrinterChannel& channel, QWidget* parent = nullptr);

}  // namespace korban::cash
