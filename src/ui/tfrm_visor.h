// TfrmVisor1: the record search window over a RecordSearch. A read-only grid of the table in
// the current search order, the search box that drives it, the navigation, accept, column,
// filter and keyboard buttons, and three status panels. The window sees every key first
// (Enter accepts, Esc cancels, arrows and pages move, F9 repeats, F10 changes column, F11
// filters); typed characters reach the search box only when the column's kind allows them.
// Created and freed by TFBusca1::Execute for one search.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace korban::ui {

class MessageService;
class RecordGrid;
class RecordSearch;
class TouchButton;
class TouchKeyboard;

class TfrmVisor1 : public QDialog {
    Q_OBJECT
public:
    TfrmVisor1(RecordSearch& search, MessageService& messages, QWidget* parent = nullptr);
    ~TfrmVisor1() override;

    RecordGrid* grid() const { return grid_; }
    QLineEdit* searchBox() const { return ebuscar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(int key);
    void move(int how);   // 0 first, 1 prior, 2 next, 3 last
    void accept() override;
    void nextColumn();
    void toggleFilter();
    void refreshTitles();
    void refreshStatus();

    RecordSearch& search_;
    RecordGrid* grid_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* ebuscar_ = nullptr;
    QLabel* titleBand_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLabel* panel2_ = nullptr;
    TouchButton* btnActualiza_ = nullptr;
    TouchButton* btnIndice_ = nullptr;
    TouchButton* btnFiltrar_ = nullptr;
    TouchButton* btnFiltrado_ = nullptr;
    TouchKeyboard* keyboard_ = nullptr;
    bool activated_ = false;
};

}  // namespace korban::ui
