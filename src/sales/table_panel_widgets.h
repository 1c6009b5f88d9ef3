// The widgets of the terminal's side panels over a table: AdvancePanel (PN_ANTICIPO, the
// "Anticipos" and "Prestamos" pages with the sale's figures, the amount box and its keypad),
// NotesPanel (pn_notas, the note box with a full keyboard and the note and reservation
// buttons) and SplitPanel (pn_dividir, "Dividir cuenta": the lines to choose or the number of
// equal parts, and what the part amounts to). Thin widgets over AdvanceModel, NotesModel and
// SplitModel: they forward touches and show what the models hold. Owned by Tf_vtdo_t.
#pragma once

#ifndef Q_MOC_RUN
#include "split_model.h"
#include "table_panels.h"
#endif

#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;

namespace korban::ui {
class TouchButton;
}

namespace korban::sales {

class AdvancePanel : public QWidget {
    Q_OBJECT
public:
    AdvancePanel(AdvanceModel& model, double scale, QWidget* parent = nullptr);
    void showModel();
    QTabWidget* pages() const { return pages_; }
    QLineEdit* amountBox(AdvanceModel::Page page) const { return amount_[page == AdvanceModel::Page::Advance ? 0 : 1]; }

private:
    QWidget* buildPage(AdvanceModel::Page page, double scale);

    AdvanceModel& model_;
    QTabWidget* pages_ = nullptr;
    std::array<QLineEdit*, 2> amount_{};
    // The figures of both pages: table, zone, ticket, total, advanced, lent, pending.
    std::array<std::vector<QLabel*>, 2> figures_;
};

class NotesPanel : public QWidget {
    Q_OBJECT
public:
    NotesPanel(NotesModel& model, double scale, QWidget* parent = nullptr);
    void showModel();
    QLineEdit* noteBox() const { return edit_; }

private:
    NotesModel& model_;
    QLabel* title_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

class LinePickList;

class SplitPanel : public QWidget {
    Q_OBJECT
public:
    SplitPanel(SplitModel& model, double scale, QWidget* parent = nullptr);
    void showModel();

private:
    SplitModel& model_;
    QLabel* heading_ = nullptr;
    QLabel* parts_ = nullptr;
    QLabel* amount_ = nullptr;
    ui::TouchButton* linesMode_ = nullptr;
    ui::TouchButton* evenMode_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    LinePickList* lines_ = nullptr;
};

}  // namespace korban::sales
