// The listing dialogs TF_IMP_ART, TF_IMP_ART1, TF_IMP_ART2, TF_IMP_ART3, TF_IMP_CLI and
// TF_IMP_PRV: the radio group of modes, the two bound boxes with their search buttons, the
// valued inventory's choices, the article selection panel, and the preview and exit buttons.
// Each is shown modally from the menu and closes after its preview; the work is in
// ListingModel.
#pragma once

#include "listing_model.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QWidget;

namespace korban::ui {
class MessageService;
class TFBusca1;
class TouchButton;
}

namespace korban::reports {

// Runs the record search dialog; returns what it returns in Registro (the chosen record
// number as text, empty when cancelled).
using SearchRunner = std::function<QString(const SearchRequest& request, QWidget* parent)>;
// Sets the record search component up for a bound box's search (returning the record number).
void ConfigureSearch(ui::TFBusca1& search, const SearchRequest& request);
// Shows a report in the preview window and returns when it closes.
using PreviewRunner = std::function<void(BandedReport& report, QWidget* parent)>;

class ListingForm : public QDialog {
    Q_OBJECT
public:
    ListingForm(ListingKind kind, const char* formName, data::TDM_TABLAS& tables, std::filesystem::path dataFolder,
                bool quantityDecimals, ui::MessageService& messages, QWidget* parent = nullptr);
    ~ListingForm() override;

    ListingModel& model() { return model_; }
    QLineEdit* edit1() const { return edit1_; }
    QLineEdit* edit2() const { return edit2_; }
    QGroupBox* selectionPanel() const;
    QTableWidget* grid() const { return grid_; }
    QListWidget* selectedList() const { return list_; }
    QCheckBox* orderedBox() const { return ordered_; }

    // Replaceable by tests and by the program's own record search.
    SearchRunner runSearch;
    PreviewRunner runPreview;

    void chooseMode(int mode);
    void chooseValue(int choice);
    void search(bool toBox);
    void preview();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QWidget* buildModes();
    QWidget* buildBounds();
    QWidget* buildInventoryChoices();
    QWidget* buildSelection();
    QWidget* buildButtons();
    void fillGrid();
    void showGridRecord();
    void refreshList();
    void codeChanged(const QString& text);
    void referenceChanged(const QString& text);

    ListingModel model_;
    ui::MessageService& messages_;
    QButtonGroup* modes_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QGroupBox* bounds_ = nullptr;
    QGroupBox* selection_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QListWidget* list_ = nullptr;
    QCheckBox* ordered_ = nullptr;
    bool enterAndEscape_ = true;
};

class TF_IMP_ART : public ListingForm {
public:
    TF_IMP_ART(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
               ui::MessageService& messages, QWidget* parent = nullptr);
};
class TF_IMP_ART1 : public ListingForm {
public:
    TF_IMP_ART1(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
                ui::MessageService& messages, QWidget* parent = nullptr);
};
class TF_IMP_ART2 : public ListingForm {
public:
    TF_IMP_ART2(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
                ui::MessageService& messages, QWidget* parent = nullptr);
};
class TF_IMP_ART3 : public ListingForm {
public:
    TF_IMP_ART3(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
                ui::MessageService& messages, QWidget* parent = nullptr);
};
class TF_IMP_CLI : public ListingForm {
public:
    TF_IMP_CLI(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
               ui::MessageService& messages, QWidget* parent = nullptr);
};
class TF_IMP_PRV : public ListingForm {
public:
    TF_IMP_PRV(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,
               ui::MessageService& messages, QWidget* parent = nullptr);
};

}  // namespace korban::reports
