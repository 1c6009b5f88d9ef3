/*
 * Builds the modal listing dialogs around a ListingModel, which the constructor opens and the
 * destructor closes. The constructor lays out the mode radio group and the two bound boxes, adds
 * the stock/value choices for Inventario and the article selection panel for Articulos, then the
 * preview and exit buttons. Typing in a bound box writes straight into the model's from/to.
 * Preview copies both boxes into the model, asks it for a report, writes back the bounds it may
 * have changed, and closes once the report has been shown. Searching and previewing go through the
 * replaceable runSearch and runPreview members, whose defaults the constructor installs.
 */
#include "listing_forms.h"

#include "report_icons.h"
#include "tqr_standard_preview.h"

#include "store/tzdbf.h"
#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/record_search.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korban::reports {
namespace {

// Any kind other than Clientes and Proveedores counts as an article kind. This decides the dialog
// height, the preview button's name and whether Enter and Esc are handled.
bool isArticleKind(ListingKind kind) { return kind != ListingKind::Clientes && kind != ListingKind::Proveedores; }

// As wide as the longest caption needs ("... Fichero de Proveedores\" - Ordenados por Códigos").
QSize formSize(ListingKind kind) {
    // Articulos is tallest because it holds the selection panel, and Inventario adds one row of
    // choice boxes. The other article kinds are 420 high, clients and providers 360.
    if (kind == ListingKind::Articulos) return {780, 590};
    if (kind == ListingKind::Inventario) return {780, 560};
    if (isArticleKind(kind)) return {780, 420};
    return {780, 360};
}

// The accessible name drops the '&' mnemonic marker, so "&Códigos" is read as "Códigos". The copy
// is needed because QString::remove changes the string in place and the caption is const.
QRadioButton* radio(const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setMinimumHeight(ui::kMinTouchSize - 8);
    QString plain = caption;
    button->setAccessibleName(plain.remove('&'));
    return button;
}

}  // namespace

// Columns is reset and then filled as five parallel lists, so index i of campos, columnas, tipos,
// longCol and indices all describe column i of the request.
void ConfigureSearch(ui::TFBusca1& search, const SearchRequest& request) {
    search.Titulo = request.title;
    search.Path = QString::fromStdString(request.folder.string());
    search.Tabla = request.table;
    search.Indice = request.index;
    search.Retorno.clear();   // the record number: the listing moves its own handle there
    search.Columns = {};
    for (const SearchColumn& column : request.columns) {
        search.Columns.campos << column.field;
        search.Columns.columnas << column.title;
        search.Columns.tipos << column.kind;
        search.Columns.longCol << column.width;
        search.Columns.indices << column.tag;
    }
}

// The model is opened before any widget is built, and the modes, captions and sizes below are read
// from it.
ListingForm::ListingForm(ListingKind kind, const char* formName, data::TDM_TABLAS& tables,
                         std::filesystem::path dataFolder, bool quantityDecimals, ui::MessageService& messages,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      model_(kind, tables, std::move(dataFolder), quantityDecimals, messages),
      messages_(messages),
      enterAndEscape_(isArticleKind(kind)) {
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(model_.caption());
    setAccessibleName(model_.caption());
    setFixedSize(formSize(kind));
    ui::frameWindow(this);
    model_.open();

    // Both default runners keep a reference to the MessageService passed in, so that service must
    // outlive every call made through them.
    runPreview = [&messages](BandedReport& report, QWidget* owner) { PreviewReport(report, messages, owner); };
    // The search dialog lives only for this call. Its chosen() text (the record number, or empty
    // when cancelled) is what search() receives.
    runSearch = [&messages](const SearchRequest& request, QWidget* owner) {
        ui::TFBusca1 search(messages);
        search.parent = owner;
        ConfigureSearch(search, request);
        search.Execute();
        return search.chosen();
    };

    // The object name lets chooseMode find this label with findChild and retitle it when the mode
    // changes.
    auto* titleBand = ui::makeTitleBand(model_.caption(), this);
    titleBand->setObjectName("banda_titulo");
    // Modes across the top, the bounds under them, then the dialog's own parts.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 8);
    layout->setSpacing(6);
    layout->addWidget(titleBand);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(6);
    body->addWidget(buildModes());
    body->addWidget(buildBounds());
    if (kind == ListingKind::Inventario) body->addWidget(buildInventoryChoices());
    // Only Articulos has a selection panel, given the spare height. The others get a stretch
    // instead, which keeps the buttons at the bottom.
    if (kind == ListingKind::Articulos) body->addWidget(buildSelection(), 1);
    else body->addStretch(1);
    body->addWidget(buildButtons());
    layout->addLayout(body, 1);

    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    // Sets the first mode for the freshly built dialog; showEvent does the same again on every
    // show.
    chooseMode(0);
}

ListingForm::~ListingForm() { model_.close(); }

QGroupBox* ListingForm::selectionPanel() const { return selection_; }

// Button ids equal the mode index, so idClicked hands chooseMode the index directly. Modes fill
// two columns: index i goes to row i/2, column i%2, so with five modes the fifth sits alone at row
// 2, column 0.
QWidget* ListingForm::buildModes() {
    auto* box = new QGroupBox(QStringLiteral(" Selección "), this);
    box->setObjectName("RadioGroup1");
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setVerticalSpacing(0);
    modes_ = new QButtonGroup(box);
    for (std::size_t i = 0; i < model_.modes().size(); ++i) {
        QRadioButton* button = radio(model_.modes()[i].caption, box);
        button->setObjectName(QStringLiteral("modo_%1").arg(i));
        modes_->addButton(button, static_cast<int>(i));
        layout->addWidget(button, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    connect(modes_, &QButtonGroup::idClicked, this, &ListingForm::chooseMode);
    return box;
}

// makeBound builds a label, edit and search button on one grid row. toBox picks the Hasta box, the
// "btn_buscar2" name and model_.to; otherwise the Desde box, "btn_buscar1" and model_.from.
QWidget* ListingForm::buildBounds() {
    auto* box = new QGroupBox(this);
    box->setObjectName("pn_limites");
    bounds_ = box;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    auto makeBound = [&](int row, const QString& caption, const char* name, bool toBox) {
        auto* label = new QLabel(caption, box);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(caption);
        edit->setMinimumHeight(40);
        // Enter runs the preview in the article dialogs, so the box must let it through.
        if (enterAndEscape_) edit->setProperty(ui::kEnterAccepts, true);
        label->setBuddy(edit);
        auto* find = new ui::TouchButton(QString(), box);
        find->setObjectName(toBox ? "btn_buscar2" : "btn_buscar1");
        find->setIcon(drawIcon(kSearch));
        find->setIconSize(QSize(30, 30));
        find->setToolTip(QStringLiteral("Buscar (F10)"));
        // The caption is cut at its first '.', so "Desde......:" gives "Buscar Desde".
        find->setAccessibleName(QStringLiteral("Buscar ") + caption.left(caption.indexOf('.')));
        connect(find, &QPushButton::clicked, this, [this, toBox] { search(toBox); });
        // textEdited fires only on user typing, not on setText or clear, so code that fills a box
        // programmatically must set the model field itself.
        connect(edit, &QLineEdit::textEdited, this, [this, toBox](const QString& text) { (toBox ? model_.to : model_.from) = text; });
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        grid->addWidget(find, row, 2);
        return edit;
    };
    edit1_ = makeBound(0, QStringLiteral("Desde......:"), "EDIT1", false);
    edit2_ = makeBound(1, QStringLiteral("Hasta.......:"), "EDIT2", true);
    grid->setColumnStretch(3, 1);
    return box;
}

// Each group's buttons get ids 0, 1, 2 in the order listed, with the first checked when built.
// Object names follow the pattern "RadioGroup2_0". Stock choices go straight to
// model_.stockChoice; value choices go through chooseValue, which also empties the bounds.
QWidget* ListingForm::buildInventoryChoices() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto group = [&](const QString& title, const char* name, const QStringList& items, auto onChoose) {
        auto* box = new QGroupBox(title, holder);
        box->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(0);
        auto* buttons = new QButtonGroup(box);
        for (int i = 0; i < items.size(); ++i) {
            QRadioButton* button = radio(items[i], box);
            button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
            buttons->addButton(button, i);
            layout->addWidget(button);
        }
        buttons->button(0)->setChecked(true);
        connect(buttons, &QButtonGroup::idClicked, this, onChoose);
        row->addWidget(box);
    };
    group(QStringLiteral(" Existencias "), "RadioGroup2",
          {QStringLiteral("Articulos con existencias > 0"), QStringLiteral("Todos los articulos"),
           QStringLiteral("Articulos con existencias < 0")},
          [this](int id) { model_.stockChoice = id; });
    group(QStringLiteral(" Valores "), "RadioGroup3",
          {QStringLiteral("Costos/Ventas"), QStringLiteral("Costos"), QStringLiteral("Ventas")},
          [this](int id) { chooseValue(id); });
    return holder;
}

// Double-clicking a grid row adds that row's code (column 0) to the model's selection. Clicking an
// entry in the chosen list removes it by row number. The Ordenados box switches the model's
// ordering and redraws the list.
QWidget* ListingForm::buildSelection() {
    selection_ = new QGroupBox(QStringLiteral(" Artículos seleccionados "), this);
    selection_->setObjectName("pn_selec");
    auto* layout = new QVBoxLayout(selection_);
    grid_ = new QTableWidget(0, 3, selection_);
    grid_->setObjectName("DBGrid1");
    grid_->setAccessibleName(QStringLiteral("Artículos"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Referencia"), QStringLiteral("Descripción")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(30);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 70);
    grid_->setColumnWidth(1, 120);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        model_.addSelected(grid_->item(row, 0)->text());
        refreshList();
    });
    auto* side = new QVBoxLayout;
    auto* codeLabel = new QLabel(QStringLiteral("(F2) Código ->"), selection_);
    code_ = new QLineEdit(selection_);
    code_->setObjectName("b_codigo");
    code_->setAccessibleName(QStringLiteral("Código"));
    code_->setMaxLength(6);
    // "\d*" accepts digits only and also the empty text, so the box can be cleared.
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), code_));
    code_->setMinimumHeight(40);
    code_->setFixedWidth(110);
    codeLabel->setBuddy(code_);
    auto* referenceLabel = new QLabel(QStringLiteral("(F3) Referencia ->"), selection_);
    reference_ = new QLineEdit(selection_);
    reference_->setObjectName("b_referencia");
    reference_->setAccessibleName(QStringLiteral("Referencia"));
    reference_->setMaxLength(13);
    // The reference box rejects any 'W' or 'w'; every other character is allowed, up to 13
    // characters.
    reference_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^Ww]*")), reference_));
    reference_->setMinimumHeight(40);
    reference_->setFixedWidth(190);
    referenceLabel->setBuddy(reference_);
    connect(code_, &QLineEdit::textChanged, this, &ListingForm::codeChanged);
    connect(reference_, &QLineEdit::textChanged, this, &ListingForm::referenceChanged);
    list_ = new QListWidget(selection_);
    list_->setObjectName("pn_seleccionados");
    list_->setAccessibleName(QStringLiteral("Artículos seleccionados (toque uno para quitarlo)"));
    // The row number is passed as the selection index, which holds only while the list mirrors
    // model_.selected() in order; refreshList keeps it that way after every change.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        model_.removeSelected(list_->row(item));
        refreshList();
    });
    ordered_ = new QCheckBox(QStringLiteral("Ordenados"), selection_);
    ordered_->setObjectName("Ordenados");
    ordered_->setAccessibleName(QStringLiteral("Ordenados"));
    ordered_->setMinimumHeight(ui::kMinTouchSize - 8);
    connect(ordered_, &QCheckBox::toggled, this, [this](bool on) {
        model_.setOrdered(on);
        refreshList();
    });
    // The two boxes across the top, the grid and the chosen list side by side below.
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(codeLabel);
    boxes->addWidget(code_);
    boxes->addSpacing(12);
    boxes->addWidget(referenceLabel);
    boxes->addWidget(reference_);
    boxes->addStretch(1);
    side->addWidget(list_, 1);
    side->addWidget(ordered_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(grid_, 3);
    lists->addLayout(side, 1);
    auto* panel = new QVBoxLayout;
    panel->addLayout(boxes);
    panel->addLayout(lists, 1);
    layout->addLayout(panel);
    return selection_;
}

// Client and provider dialogs name their preview button "Btn_Imprimir", and their tooltip leaves
// out Intro because Enter does nothing there. The exit button calls done() directly, bypassing the
// reject() override, so it closes every kind of dialog.
QWidget* ListingForm::buildButtons() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* printer = new QLabel(holder);
    printer->setObjectName("Image1");
    printer->setPixmap(ReportIconPixmap(kPrint));
    printer->setAccessibleName(QStringLiteral("Impresora"));
    row->addWidget(printer);
    row->addStretch(1);
    const bool party = !isArticleKind(model_.kind());
    auto* previewButton = new ui::TouchButton(QStringLiteral("Vista Previa"), holder);
    previewButton->setObjectName(party ? "Btn_Imprimir" : "BOTON_PREVIEW");
    previewButton->setIcon(drawIcon(kWhole));
    previewButton->setIconSize(QSize(30, 30));
    previewButton->setToolTip(party ? QStringLiteral("Ver el listado antes de imprimirlo")
                                    : QStringLiteral("Ver el listado antes de imprimirlo (Intro)"));
    previewButton->setMinimumWidth(170);
    connect(previewButton, &QPushButton::clicked, this, &ListingForm::preview);
    auto* exitButton = new ui::TouchButton(QStringLiteral("Salir"), holder);
    exitButton->setObjectName("btn_salir");
    exitButton->setIcon(drawIcon(kExit));
    exitButton->setIconSize(QSize(30, 30));
    exitButton->setMinimumWidth(130);
    connect(exitButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    row->addWidget(previewButton);
    row->addWidget(exitButton);
    return holder;
}

// Each time the dialog appears it returns to the first mode with empty bounds and focus in the
// Desde box.
void ListingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    modes_->button(0)->setChecked(true);
    chooseMode(0);
    edit1_->setFocus();
}

// The button is checked from model_.mode() rather than from the argument, so whatever mode the
// model settles on is the one shown. In a selection mode both boxes are disabled, get the default
// 32767 length limit and 87 width, and lose their validator. Outside one, the mode supplies
// length, width and a digits-only validator when digitsOnly is set. selection_ is null outside
// Articulos, hence the guard.
void ListingForm::chooseMode(int mode) {
    model_.chooseMode(mode);
    if (QAbstractButton* button = modes_->button(model_.mode())) button->setChecked(true);
    const ListingMode& m = model_.currentMode();
    setWindowTitle(model_.caption());
    if (auto* band = findChild<QLabel*>("banda_titulo")) band->setText(model_.caption());
    for (QLineEdit* edit : {edit1_, edit2_}) {
        edit->clear();
        edit->setEnabled(!m.selection);
        edit->setMaxLength(m.selection ? 32767 : m.maxLength);
        edit->setFixedWidth(m.selection ? 87 : m.width);
        edit->setValidator(m.digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit)
                                        : nullptr);
    }
    // The bounds mean nothing to a selection, which takes their place.
    bounds_->setVisible(!m.selection);
    if (selection_) {
        selection_->setVisible(m.selection);
        if (m.selection) {
            fillGrid();
            refreshList();
        }
    }
}

// A new value choice empties both bounds on screen.
void ListingForm::chooseValue(int choice) {
    model_.chooseValue(choice);
    edit1_->clear();
    edit2_->clear();
}

// There is no search in a selection mode, nor when the model offers no request. A blank result
// means the search was cancelled. acceptSearch turns the record number into the bound's value, and
// the box then shows it; setText does not echo back through textEdited.
void ListingForm::search(bool toBox) {
    if (model_.currentMode().selection) return;
    const std::optional<SearchRequest> request = model_.searchRequest();
    if (!request) return;
    const QString registro = runSearch(*request, this);
    if (registro.trimmed().isEmpty()) return;
    model_.acceptSearch(registro, toBox);
    (toBox ? edit2_ : edit1_)->setText(toBox ? model_.to : model_.from);
}

// The boxes are copied into the model first, because programmatic changes never reached it through
// textEdited. preparePreview may rewrite from/to, so they are shown again. A null report keeps the
// dialog open with focus on Desde. Otherwise the report is destroyed after the preview returns and
// before the dialog accepts.
void ListingForm::preview() {
    model_.from = edit1_->text();
    model_.to = edit2_->text();
    std::unique_ptr<BandedReport> report = model_.preparePreview();
    edit1_->setText(model_.from);
    edit2_->setText(model_.to);
    if (!report) {
        edit1_->setFocus();
        return;
    }
    if (selection_) selection_->hide();
    runPreview(*report, this);
    report.reset();
    accept();
}

// Esc and any other route into reject() are ignored for clients and providers.
void ListingForm::reject() {
    // The client and provider dialogs do not close on Esc; their exit button closes them.
    if (enterAndEscape_) QDialog::reject();
}

// Enter and Esc return without passing the key on in every dialog kind. This keeps QDialog's
// default-button and close handling out, even where they trigger nothing. F10 searches for
// whichever bound box has focus. F2 and F3 jump to the code and reference boxes only in a
// selection mode that has a panel.
void ListingForm::keyPressEvent(QKeyEvent* event) {
    const bool selection = model_.currentMode().selection;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enterAndEscape_) preview();
        return;
    case Qt::Key_Escape:
        if (enterAndEscape_) QDialog::reject();
        return;
    case Qt::Key_F10:
        if (edit1_->hasFocus()) search(false);
        else if (edit2_->hasFocus()) search(true);
        return;
    case Qt::Key_F2:
        if (selection && code_) code_->setFocus();
        return;
    case Qt::Key_F3:
        if (selection && reference_) reference_->setFocus();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// The grid shows the article file in the handle's order, and follows the handle's record.
void ListingForm::fillGrid() {
    // The loop moves the table handle across the whole file, so its position is bookmarked first
    // and restored afterwards. Each cell stores the record number under Qt::UserRole for
    // showGridRecord to match. The rows are gathered before the grid is sized once.
    store::TTzDbf& table = model_.table();
    const store::Bookmark here = table.GetBookmark();
    grid_->setRowCount(0);
    std::vector<std::array<QString, 3>> rows;
    std::vector<std::uint32_t> recnos;
    for (table.First(); !table.Eof() && !table.IsEmpty(); table.Next()) {
        rows.push_back({QString::fromStdString(table.FieldByName("CODIGO").AsString()),
                        QString::fromStdString(table.FieldByName("REFERENCIA").AsString()),
                        QString::fromStdString(table.FieldByName("DESCRIPCIO").AsString())});
        recnos.push_back(table.RecNo());
    }
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            item->setData(Qt::UserRole, recnos[r]);
            grid_->setItem(r, c, item);
        }
    }
    // With no valid bookmark the handle stays where the loop left it, at the end of the file.
    if (here.valid()) table.GotoBookmark(here);
    showGridRecord();
}

// Scans the rows for the handle's current record number. If none matches, the grid keeps its
// previous selection.
void ListingForm::showGridRecord() {
    const std::uint32_t recno = model_.table().RecNo();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        if (grid_->item(r, 0)->data(Qt::UserRole).toUInt() == recno) {
            grid_->selectRow(r);
            grid_->scrollToItem(grid_->item(r, 0));
            return;
        }
    }
}

// Blank text and failed seeks change nothing. A seek may switch the table's active index tag; the
// grid is then refilled, since its row order follows that tag, before the found record is
// selected.
void ListingForm::codeChanged(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    const std::string before = model_.table().ActiveTag();
    if (!model_.seekCode(text)) return;
    if (model_.table().ActiveTag() != before) fillGrid();
    showGridRecord();
}

void ListingForm::referenceChanged(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    const std::string before = model_.table().ActiveTag();
    if (!model_.seekReference(text)) return;
    if (model_.table().ActiveTag() != before) fillGrid();
    showGridRecord();
}

// Rebuilds the list from the model so row numbers match selection indices.
void ListingForm::refreshList() {
    list_->clear();
    list_->addItems(model_.selected());
}

// Defines each dialog's constructor: it passes its kind and its own class name as the object name,
// so TF_IMP_ART3 becomes an Inventario listing named "TF_IMP_ART3".
#define KORBAN_LISTING_FORM(Name, Kind)                                                                            \
    Name::Name(data::TDM_TABLAS& tables, std::filesystem::path dataFolder, bool quantityDecimals,                 \
               ui::MessageService& messages, QWidget* parent)                                                     \
        : ListingForm(Kind, #Name, tables, std::move(dataFolder), quantityDecimals, messages, parent) {}

KORBAN_LISTING_FORM(TF_IMP_ART, ListingKind::Articulos)
KORBAN_LISTING_FORM(TF_IMP_ART1, ListingKind::Tarifas)
KORBAN_LISTING_FORM(TF_IMP_ART2, ListingKind::Minimos)
KORBAN_LISTING_FORM(TF_IMP_ART3, ListingKind::Inventario)
KORBAN_LISTING_FORM(TF_IMP_CLI, ListingKind::Clientes)
KORBAN_LISTING_FORM(TF_IMP_PRV, ListingKind::Proveedores)

#undef KORBAN_LISTING_FORM

}  // namespace korban::reports
