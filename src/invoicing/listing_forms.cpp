/*
 * Builds the invoicing listing dialogs as Qt widgets over their models. ListingDialog serves the
 * sales and invoice listings, TF_IMP_ACDTO1 chooses the order of the pending-tickets printout, and
 * TA_PCDTO browses the pending tickets in a grid. ListingDialog and TA_PCDTO open their model in
 * the constructor, record the result in created_, and close the model in the destructor.
 * RegisterListingForms runs a dialog only when that open worked. Keys and buttons become model
 * calls, and preview, calendar and printout go through replaceable function members that the
 * constructors set to the real preview and calendar.
 */
#include "listing_forms.h"

#include "app/form_launcher.h"
#include "data/tdm_tablas.h"
#include "reports/report_icons.h"
#include "reports/tqr_standard_preview.h"
#include "store/clock.h"
#include "ui/calendar_dialog.h"
#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/record_grid.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korban::invoicing {
namespace {

// caption is a const reference, and QString::remove changes its string in place, so a copy is
// edited. The accessible name drops the '&' mnemonic marker: "&Fecha" becomes "Fecha". The height
// is 8 below the touch minimum.
QRadioButton* radio(const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setMinimumHeight(ui::kMinTouchSize - 8);
    QString plain = caption;
    button->setAccessibleName(plain.remove('&'));
    return button;
}

// The object name is the control name the caller gives, for example "btn_salir". The icon is drawn
// by reports::drawIcon at 30 by 30.
ui::TouchButton* commandButton(const QString& caption, const char* name, int icon, QWidget* parent) {
    auto* button = new ui::TouchButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(reports::drawIcon(icon));
    button->setIconSize(QSize(30, 30));
    button->setMinimumWidth(130);
    return button;
}

// A blank store date becomes a default-constructed QDate, which is invalid.
QDate qdateOf(store::Date d) { return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day()); }

// Title band, body and the window's frame, as every dialog of the program has them.
QVBoxLayout* frameDialog(QDialog* dialog, const char* name, const QString& caption, QSize size) {
    // Sets a fixed size and the program's window frame, then adds the title band. The returned
    // body layout has stretch 1 in the outer layout, so the caller's content takes the space below
    // the band.
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(caption);
    dialog->setAccessibleName(caption);
    dialog->setFixedSize(size);
    ui::frameWindow(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(2, 2, 2, 8);
    layout->setSpacing(6);
    auto* band = ui::makeTitleBand(caption, dialog);
    band->setObjectName("banda_titulo");
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(6);
    layout->addLayout(body, 1);
    return body;
}

// Button ids equal caption indexes, and callers cast those ids straight to ListingBy or
// SaleStatus, so caption order must match those enums. Buttons fill rows of `columns`: with 2
// columns, index 3 goes to row 1, column 1.
QGroupBox* radioGroup(const QString& title, const char* name, const QStringList& captions, QButtonGroup*& group,
                      QWidget* parent, int columns) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(0);
    group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        QRadioButton* button = radio(captions[i], box);
        button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(button, i);
        grid->addWidget(button, i / columns, i % columns);
    }
    return box;
}

// messages is captured by reference, so the MessageService must outlive the returned runner.
reports::PreviewRunner defaultPreview(ui::MessageService& messages) {
    return [&messages](reports::BandedReport& report, QWidget* owner) { reports::PreviewReport(report, messages, owner); };
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TF_IMP_ACDTO and TF_IMP_FCDTO

ListingDialog::ListingDialog(ListingDialogModel::Kind kind, const char* formName, data::TDM_TABLAS& tables,
                             ListingSettings settings, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(kind, tables, std::move(settings), messages) {
    // Both hooks can be replaced before the dialog runs. askDate passes the typed date and today
    // to ui::AskDate.
    runPreview = defaultPreview(messages);
    askDate = [](QDate start, QWidget* owner) { return ui::AskDate(start, qdateOf(store::today()), owner); };
    const bool sales = kind == ListingDialogModel::Kind::Sales;
    // The sales listing is taller because it adds the status group.
    QVBoxLayout* body = frameDialog(this, formName, model_.caption(), QSize(620, sales ? 470 : 340));
    body->addWidget(buildModes());
    body->addWidget(buildBounds());
    if (sales) body->addWidget(buildStatus());
    body->addStretch(1);
    body->addWidget(buildButtons("BOTON_PREVIEW"));
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    // Callers check created() before exec, so a dialog whose model failed to open is never shown.
    created_ = model_.open();
    // Number mode is chosen last, after edit1_ and edit2_ exist, because chooseMode sets their
    // validators and texts.
    chooseMode(ListingBy::Number);
}

ListingDialog::~ListingDialog() { model_.close(); }

QWidget* ListingDialog::buildModes() {
    auto* box = radioGroup(QStringLiteral(" Selección "), "RadioGroup1", model_.modeCaptions(), modes_, this, 2);
    // Clicked ids are cast to ListingBy, so the model's mode captions must follow that enum's
    // order.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { chooseMode(static_cast<ListingBy>(id)); });
    return box;
}

QWidget* ListingDialog::buildBounds() {
    auto* box = new QGroupBox(this);
    box->setObjectName("pn_limites");
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    auto makeBound = [&](int row, const QString& caption, const char* name) {
        auto* label = new QLabel(caption, box);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(caption);
        edit->setMaxLength(50);
        edit->setFixedWidth(180);
        edit->setMinimumHeight(ui::kMinTouchSize - 4);
        edit->setToolTip(QStringLiteral("F10: calendario, en la selección por fecha"));
        // Enter previews from either box.
        edit->setProperty(ui::kEnterAccepts, true);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        return edit;
    };
    edit1_ = makeBound(0, QStringLiteral("Desde......:"), "EDIT1");
    edit2_ = makeBound(1, QStringLiteral("Hasta.......:"), "EDIT2");
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* ListingDialog::buildStatus() {
    auto* box = radioGroup(QStringLiteral(" Estado "), "ListBox1", ListingDialogModel::statusCaptions(), statuses_,
                           this, 2);
    // Status id 0 starts checked.
    statuses_->button(0)->setChecked(true);
    connect(statuses_, &QButtonGroup::idClicked, this, [this](int id) { chooseStatus(static_cast<SaleStatus>(id)); });
    return box;
}

QWidget* ListingDialog::buildButtons(const char* previewName) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* printer = new QLabel(holder);
    printer->setObjectName("Image1");
    printer->setPixmap(reports::ReportIconPixmap(reports::kPrint));
    printer->setAccessibleName(QStringLiteral("Impresora"));
    row->addWidget(printer);
    row->addStretch(1);
    auto* previewButton = commandButton(QStringLiteral("Vista Previa"), previewName, reports::kWhole, holder);
    previewButton->setToolTip(QStringLiteral("Ver el listado antes de imprimirlo (Intro)"));
    previewButton->setMinimumWidth(170);
    connect(previewButton, &QPushButton::clicked, this, &ListingDialog::preview);
    auto* exitButton = commandButton(QStringLiteral("Salir"), "btn_salir", reports::kExit, holder);
    exitButton->setToolTip(QStringLiteral("Cerrar (Esc)"));
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(previewButton);
    row->addWidget(exitButton);
    return holder;
}

// Each time the dialog is shown, focus goes to the first bound with its text selected, so typing
// replaces it.
void ListingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edit1_->setFocus();
    edit1_->selectAll();
}

void ListingDialog::chooseMode(ListingBy mode) {
    model_.chooseMode(mode);
    // Also checks the matching button, so a call from the constructor shows the mode as well.
    modes_->button(static_cast<int>(mode))->setChecked(true);
    for (QLineEdit* edit : {edit1_, edit2_}) {
        // By number only digits reach the box; by date anything may be typed, and the preview
        // says what is not a date.
        edit->setValidator(model_.digitsOnly()
                               ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit)
                               : nullptr);
    }
    // The bound texts come from the model for the chosen mode. They are set after the validators,
    // and setText is not filtered by a validator.
    edit1_->setText(model_.from);
    edit2_->setText(model_.to);
}

void ListingDialog::chooseStatus(SaleStatus status) {
    model_.status = status;
    if (statuses_) statuses_->button(static_cast<int>(status))->setChecked(true);
}

// Box texts go to the model, which may change them, so they are copied back before the result is
// checked. A null report means a bound was refused. failedBox says which: 1 means the second box,
// anything else the first.
void ListingDialog::preview() {
    model_.from = edit1_->text();
    model_.to = edit2_->text();
    std::unique_ptr<reports::BandedReport> report = model_.preparePreview();
    edit1_->setText(model_.from);
    edit2_->setText(model_.to);
    if (!report) {
        QLineEdit* box = model_.failedBox() == 1 ? edit2_ : edit1_;
        box->setFocus();
        box->selectAll();
        return;
    }
    // The report is freed before accept closes the dialog.
    runPreview(*report, this);
    report.reset();
    accept();
}

void ListingDialog::pickDate(QLineEdit* box) {
    // Works only in date mode. The box text is read as day/month/year, and the chosen date is
    // written back as dd/MM/yyyy. A calendar closed without a choice leaves the box unchanged.
    if (model_.mode() != ListingBy::Date || !askDate) return;
    const store::Date typed = store::Date::fromDmy(box->text().toStdString());
    if (const std::optional<QDate> chosen = askDate(qdateOf(typed), this))
        box->setText(chosen->toString(QStringLiteral("dd/MM/yyyy")));
}

// Enter previews from anywhere in the dialog, and Esc closes it. F10 opens the calendar only for
// the focused bound. Other keys keep Qt's handling.
void ListingDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: preview(); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_F10:
        if (edit1_->hasFocus()) pickDate(edit1_);
        else if (edit2_->hasFocus()) pickDate(edit2_);
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// Both listings are ListingDialog, differing only in kind and object name.
TF_IMP_ACDTO::TF_IMP_ACDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages,
                           QWidget* parent)
    : ListingDialog(ListingDialogModel::Kind::Sales, "TF_IMP_ACDTO", tables, std::move(settings), messages, parent) {}

TF_IMP_FCDTO::TF_IMP_FCDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages,
                           QWidget* parent)
    : ListingDialog(ListingDialogModel::Kind::Invoices, "TF_IMP_FCDTO", tables, std::move(settings), messages,
                    parent) {}

// ---------------------------------------------------------------------------------------------
// TF_IMP_ACDTO1

TF_IMP_ACDTO1::TF_IMP_ACDTO1(PendingInvoiceModel& pending, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), pending_(pending) {
    // This dialog has no model of its own. It works on the pending model passed in, which must
    // outlive the dialog. runPreview is left to the caller.
    QVBoxLayout* body = frameDialog(this, "TF_IMP_ACDTO1", QStringLiteral("Consultas Impresas \"Albaranes de Credito\""),
                                    QSize(560, 250));
    body->addWidget(radioGroup(QStringLiteral(" Selección "), "RadioGroup1", PendingInvoiceModel::printModeCaptions(),
                               orders_, this, 2));
    // Button 0 starts checked.
    orders_->button(0)->setChecked(true);
    connect(orders_, &QButtonGroup::idClicked, this, [this](int id) { chooseOrder(static_cast<ListingBy>(id)); });
    body->addStretch(1);
    auto* row = new QHBoxLayout;
    auto* printer = new QLabel(this);
    printer->setObjectName("Image1");
    printer->setPixmap(reports::ReportIconPixmap(reports::kPrint));
    printer->setAccessibleName(QStringLiteral("Impresora"));
    row->addWidget(printer);
    row->addStretch(1);
    auto* previewButton = commandButton(QStringLiteral("Vista Previa"), "BOTON_PREVIEW", reports::kWhole, this);
    previewButton->setMinimumWidth(170);
    previewButton->setToolTip(QStringLiteral("Ver el listado antes de imprimirlo (Intro)"));
    connect(previewButton, &QPushButton::clicked, this, &TF_IMP_ACDTO1::preview);
    auto* exitButton = commandButton(QStringLiteral("Salir"), "btn_salir", reports::kExit, this);
    exitButton->setToolTip(QStringLiteral("Cerrar (Esc)"));
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(previewButton);
    row->addWidget(exitButton);
    body->addLayout(row);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

void TF_IMP_ACDTO1::chooseOrder(ListingBy order) {
    order_ = order;
    orders_->button(static_cast<int>(order))->setChecked(true);
}

// printReport builds the printout in the chosen order. restorePrintOrder is called after the
// preview, and also when no runPreview is set, before the dialog closes.
void TF_IMP_ACDTO1::preview() {
    std::unique_ptr<reports::BandedReport> report = pending_.printReport(order_);
    if (runPreview) runPreview(*report, this);
    report.reset();
    pending_.restorePrintOrder();
    accept();
}

void TF_IMP_ACDTO1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: preview(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// TA_PCDTO

TA_PCDTO::TA_PCDTO(data::TDM_TABLAS& tables, ListingSettings settings, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(tables, std::move(settings), messages) {
    // The print dialog gets the default preview here, because its own constructor sets none.
    // messages is captured by reference.
    runPrintDialog = [&messages](PendingInvoiceModel& pending, QWidget* owner) {
        TF_IMP_ACDTO1 dialog(pending, owner);
        dialog.runPreview = defaultPreview(messages);
        dialog.exec();
    };
    QVBoxLayout* body = frameDialog(this, "TA_PCDTO", PendingInvoiceModel::caption(), QSize(790, 560));
    // The model is opened before the grid is made. The grid gets the headers data set only if the
    // open worked.
    created_ = model_.open();
    grid_ = new ui::RecordGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setAccessibleName(QStringLiteral("Albaranes pendientes de facturar"));
    grid_->setColumns({{QStringLiteral("N_ALBARAN"), QStringLiteral("Nº Albaran"), 110, Qt::AlignRight | Qt::AlignVCenter, {}},
                       {QStringLiteral("FECHA"), QStringLiteral("Fecha"), 110, Qt::AlignLeft | Qt::AlignVCenter, {}},
                       {QStringLiteral("NOMBRE"), QStringLiteral("Cliente"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                       {QStringLiteral("TTBASE_EU"), QStringLiteral("Importe Base"), 130, Qt::AlignRight | Qt::AlignVCenter, {}},
                       {QStringLiteral("TOTAL_EU"), QStringLiteral("Total Venta"), 130, Qt::AlignRight | Qt::AlignVCenter, {}}});
    if (created_) grid_->setDataSet(&model_.headers());
    body->addWidget(grid_, 1);

    auto* bar = new QHBoxLayout;
    // Each navigation button calls a PendingInvoiceModel member through a member pointer, the same
    // members the Home, PgUp, PgDn and End keys use.
    struct Nav {
        const char* name;
        const char* caption;
        int icon;
        void (PendingInvoiceModel::*step)();
    };
    const Nav navs[] = {{"btn_primero", "Primero", reports::kFirst, &PendingInvoiceModel::first},
                        {"btn_anterior", "Anterior", reports::kPrior, &PendingInvoiceModel::prior},
                        {"btn_siguiente", "Siguiente", reports::kNext, &PendingInvoiceModel::next},
                        {"btn_ultimo", "Ultimo", reports::kLast, &PendingInvoiceModel::last}};
    for (const Nav& nav : navs) {
        auto* button = new ui::TouchButton(QString(), this);
        button->setObjectName(QString::fromLatin1(nav.name));
        button->setIcon(reports::drawIcon(nav.icon));
        button->setIconSize(QSize(30, 30));
        button->setAccessibleName(QString::fromLatin1(nav.caption));
        button->setToolTip(QString::fromLatin1(nav.caption));
        // step is copied out of the array, because navs is local to the constructor and gone
        // before any click.
        const auto step = nav.step;
        connect(button, &QPushButton::clicked, this, [this, step] { move(step); });
        bar->addWidget(button);
    }
    bar->addStretch(1);
    auto* printButton = commandButton(QStringLiteral("F12"), "btn_imprimir", reports::kPrint, this);
    printButton->setAccessibleName(QStringLiteral("Imprimir"));
    printButton->setToolTip(QStringLiteral("Imprimir el listado (F12)"));
    connect(printButton, &QPushButton::clicked, this, &TA_PCDTO::print);
    auto* exitButton = commandButton(QStringLiteral("Esc"), "btn_salir", reports::kExit, this);
    exitButton->setAccessibleName(QStringLiteral("Salir"));
    exitButton->setToolTip(QStringLiteral("Cerrar (Esc)"));
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(printButton);
    bar->addWidget(exitButton);
    body->addLayout(bar);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

TA_PCDTO::~TA_PCDTO() {
    // The grid lets go of the data set before the model closes its tables.
    grid_->setDataSet(nullptr);
    model_.close();
}

void TA_PCDTO::move(void (PendingInvoiceModel::*step)()) {
    // A model that did not open ignores navigation.
    if (!model_.isOpen()) return;
    (model_.*step)();
}

void TA_PCDTO::print() {
    // Printing needs an open model and a print dialog hook. The grid is reloaded after the dialog
    // closes, because the printout changed and then restored the model's order.
    if (!model_.isOpen() || !runPrintDialog) return;
    runPrintDialog(model_, this);
    grid_->reload();
}

void TA_PCDTO::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home: move(&PendingInvoiceModel::first); return;
    case Qt::Key_PageUp: move(&PendingInvoiceModel::prior); return;
    case Qt::Key_PageDown: move(&PendingInvoiceModel::next); return;
    case Qt::Key_End: move(&PendingInvoiceModel::last); return;
    case Qt::Key_F12: print(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------

void RegisterListingForms(app::ShellFormLauncher& launcher) {
    using Open = std::function<void(data::TDM_TABLAS&, ListingSettings, ui::MessageService&, QWidget*)>;
    // Each form is registered with the launcher and opens only when the launcher has tables.
    // Settings are read from the workstation's state at each opening.
    const auto add = [&launcher](app::FormId id, Open open) {
        launcher.registerForm(id, [&launcher, open](QWidget* parent, app::Workstation& workstation) {
            if (launcher.tables())
                open(*launcher.tables(), ListingSettingsOf(workstation.state()), launcher.messages(), parent);
        });
    };
    add(app::FormId::ListOperMesas, [](data::TDM_TABLAS& t, ListingSettings s, ui::MessageService& m, QWidget* p) {
        // A dialog whose model failed to open is destroyed without being shown.
        TF_IMP_ACDTO dialog(t, std::move(s), m, p);
        if (dialog.created()) dialog.exec();
    });
    add(app::FormId::ListadoFacturas, [](data::TDM_TABLAS& t, ListingSettings s, ui::MessageService& m, QWidget* p) {
        TF_IMP_FCDTO dialog(t, std::move(s), m, p);
        if (dialog.created()) dialog.exec();
    });
    add(app::FormId::PtesFacturar, [](data::TDM_TABLAS& t, ListingSettings s, ui::MessageService& m, QWidget* p) {
        TA_PCDTO window(t, std::move(s), m, p);
        if (window.created()) window.exec();
    });
}

}  // namespace korban::invoicing
