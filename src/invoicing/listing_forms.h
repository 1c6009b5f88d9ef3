// The windows of the sales and invoice listings: the dialogs TF_IMP_ACDTO (sales) and
// TF_IMP_FCDTO (issued invoices), the window of sales not invoiced TA_PCDTO and its print
// dialog TF_IMP_ACDTO1. Each is shown modally and forwards to its model (listing_model.h,
// listing_pending.h); a listing dialog closes after its preview.
#pragma once

#include "listing_pending.h"

#include "reports/listing_forms.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace korban::app {
class ShellFormLauncher;
}
namespace korban::ui {
class RecordGrid;
}

namespace korban::invoicing {

// Opens the calendar on a date box's date; returns the chosen date, or nothing.
using DateAsker = std::function<std::optional<QDate>(QDate start, QWidget* parent)>;

class ListingDialog : public QDialog {
    Q_OBJECT
public:
    ListingDialog(ListingDialogModel::Kind kind, const char* formName, data::TDM_TABLAS& tables,
                  ListingSettings settings, ui::MessageService& messages, QWidget* parent = nullptr);
    ~ListingDialog() override;

    // False when its tables could not be opened (the message has been shown): do not show it.
    bool created() const { return created_; }
    ListingDialogModel& model() { return model_; }
    QLineEdit* edit1() const { return edit1_; }
    QLineEdit* edit2() const { return edit2_; }

    // Replaceable by tests.
    reports::PreviewRunner runPreview;
    DateAsker askDate;

    void chooseMode(ListingBy mode);
    void chooseStatus(SaleStatus status);
    void preview();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildModes();
    QWidget* buildBounds();
    QWidget* buildStatus();
    QWidget* buildButtons(const char* previewName);
    void pickDate(QLineEdit* box);

    ListingDialogModel model_;
    bool created_ = false;
    QButtonGroup* modes_ = nullptr;
    QButtonGroup* statuses_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
};

class TF_IMP_ACDTO : public ListingDialog {
public:
    TF_IMP_ACDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages,
                 QWidget* parent = nullptr);
};

class TF_IMP_FCDTO : public ListingDialog {
public:
    TF_IMP_FCDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages,
                 QWidget* parent = nullptr);
};

// The print dialog of TA_PCDTO: the order of the listing, preview, exit.
class TF_IMP_ACDTO1 : public QDialog {
    Q_OBJECT
public:
    TF_IMP_ACDTO1(PendingInvoiceModel& pending, QWidget* parent = nullptr);

    reports::PreviewRunner runPreview;
    void chooseOrder(ListingBy order);
    ListingBy order() const { return order_; }
    void preview();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PendingInvoiceModel& pending_;
    QButtonGroup* orders_ = nullptr;
    ListingBy order_ = ListingBy::Number;
};

class TA_PCDTO : public QDialog {
    Q_OBJECT
public:
    TA_PCDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages,
             QWidget* parent = nullptr);
    ~TA_PCDTO() override;

    bool created() const { return created_; }
    PendingInvoiceModel& model() { return model_; }
    ui::RecordGrid* grid() const { return grid_; }

    // Runs the print dialog; tests replace it to drive TF_IMP_ACDTO1 themselves.
    std::function<void(PendingInvoiceModel& pending, QWidget* parent)> runPrintDialog;
    void print();
    void move(void (PendingInvoiceModel::*step)());

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PendingInvoiceModel model_;
    bool created_ = false;
    ui::RecordGrid* grid_ = nullptr;
};

// "List.Oper. Mesas", "Listado Facturas" and "Ptes. Facturar".
void RegisterListingForms(app::ShellFormLauncher& launcher);

}  // namespace korban::invoicing
