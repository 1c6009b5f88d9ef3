// TF_Borrado, "Borrado de Stock": sets the stock of every article to zero ("Borrar solo Stock
// actual") or the stock and the initial stock ("Borrar  Stock actual y Inicial"), after a
// Yes/No question (one Enter on the form must not wipe a bar's stock). The articles
// are shown in a read-only grid; the reset itself is the data module's ResetStock.
#pragma once

#include "table_use.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class MessageService;
class RecordGrid;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class TF_Borrado : public QDialog {
    Q_OBJECT
public:
    TF_Borrado(data::TDM_TABLAS& tables, ui::MessageService& messages, QWidget* parent = nullptr);
    ~TF_Borrado() override;

    // False when the article file could not be opened (the message was shown).
    bool opened() const { return articles_ && articles_->ok(); }
    QCheckBox* stockOnly() const { return stockOnly_; }
    QCheckBox* stockAndInitial() const { return stockAndInitial_; }
    ui::RecordGrid* grid() const { return grid_; }
    // Accept: the checks, the question, the reset, the closing message.
    void acceptReset();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    data::TDM_TABLAS& tables_;
    ui::MessageService& messages_;
    std::unique_ptr<TableUse> articles_;
    QCheckBox* stockOnly_ = nullptr;
    QCheckBox* stockAndInitial_ = nullptr;
    ui::RecordGrid* grid_ = nullptr;
    QLabel* working_ = nullptr;
    ui::TouchButton* accept_ = nullptr;
};

}  // namespace korban::catalogue
