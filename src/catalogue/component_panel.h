// The components of a composite article: the rows of TB_ENLACES whose code is the article's
// (each names a component article and the units of it that one unit of the composite holds).
// ComponentsModel is the list's states and rules without the window: it follows the current
// article of TB_ARTICULOS through a filter of the links table, adds, stores, cancels and
// deletes rows, and refuses a row whose component code names no article. ComponentPanel is the
// window the article form opens with F8 over itself: the list, the code and units boxes, and
// keys F2 new, F3 delete, F5 accept, F6 cancel, F10 search an article for the code box, Esc
// back to the article form. Both are owned by the article form for one opening.
#pragma once

#include "ui/message_service.h"

#include "store/tzdbf.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
class RecordGrid;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class ComponentsModel {
public:
    ComponentsModel(data::TDM_TABLAS& tables, ui::MessageService& messages);
    ~ComponentsModel();

    // Whether the current article is composite: only those have components.
    bool composite() const;
    // Shows the current article's rows (the filter is set from its code); detach removes the
    // filter and cancels a row being edited.
    void attach();
    void detach();
    bool attached() const { return attached_; }

    bool editing() const;
    bool insert();            // F2
    bool remove();            // F3, after the question
    bool accept();            // F5: false keeps the row in edit (after the message)
    void cancel();            // F6
    // The component article's code typed or found for the row being edited.
    void setComponent(long long code);

private:
    data::TDM_TABLAS& tables_;
    ui::MessageService& messages_;
    bool attached_ = false;
};

class ComponentPanel : public QDialog {
    Q_OBJECT
public:
    ComponentPanel(data::TDM_TABLAS& tables, ui::MessageService& messages, const QString& article,
                   QWidget* parent = nullptr);
    ~ComponentPanel() override;

    ComponentsModel& model() { return model_; }
    ui::RecordGrid* grid() const { return grid_; }
    ui::DbEdit* codeEdit() const { return code_; }
    ui::DbEdit* unitsEdit() const { return units_; }
    ui::TouchButton* buttonNamed(const QString& objectName) const;
    // The key's action, as the window's key handler runs it.
    void pressKey(int key);
    // True when the panel was left with the button that closes the article form as well.
    bool closeAll() const { return closeAll_; }

    // The article search of F10 while a row is edited: the code chosen, empty when none.
    std::function<QString()> searchArticle;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void showState();
    void leave(bool all);

    ComponentsModel model_;
    ui::RecordGrid* grid_ = nullptr;
    ui::DbEdit* code_ = nullptr;
    ui::DbEdit* units_ = nullptr;
    std::vector<ui::TouchButton*> browseButtons_, editButtons_;
    bool closeAll_ = false;
    store::TTzDbf& links_;
    int listener_ = 0;
};

}  // namespace korban::catalogue
