/*
 * Builds the article maintenance form on MaintenanceForm. The article record is spread over three
 * stacked pages chosen by a tab bar that sits above the record panel, with each box bound to a
 * TB_ARTICULOS field. Leaving the cost, price, tax, margin and short-description boxes calls the
 * ArticleRules object, which also fills a new record and completes one before it is accepted. F10
 * opens a calculator, calendar or search depending on the box, Insert opens the nested families or
 * providers form, and F8 opens the component panel of a compound article. A data listener on the
 * article table keeps the tax-rate label in step with the current record.
 */
#include "tf_articulos.h"

#include "component_panel.h"
#include "form_fields.h"
#include "nested_forms.h"
#include "picture_panel.h"

#include "data/tdm_tablas.h"
#include "reports/report_forms.h"
#include "ui/calculator.h"
#include "ui/calendar_dialog.h"
#include "ui/db_edit.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace korban::catalogue {

using ui::DbEdit;

namespace {

// deleteField names the field whose trimmed value follows the delete question.
ui::MaintenanceTexts texts() {
    ui::MaintenanceTexts t;
    t.emptyTable = QStringLiteral("Tabla de Artículos Vacia.");
    t.deleteQuestion = QStringLiteral("Esta seguro de Borrar el Artículo : ");
    t.deleteField = QStringLiteral("DESCRIPCIO");
    t.deleteEmptyTitle = QStringLiteral("No hay registros que Borrar.");
    t.listing = QStringLiteral("Relación de Artículos");
    return t;
}

// A blank stored date becomes a null QDate, so the calendar receives "no date" rather than a bogus
// one.
QDate qdateOf(const store::Date& d) { return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day()); }

void setSearch(ui::TFBusca1& s, const QString& title, const QString& folder, const char* table, const char* index,
               ui::SearchColumns columns) {
    s.Titulo = title;
    s.Path = folder;
    s.Tabla = QString::fromLatin1(table);
    s.Indice = QString::fromLatin1(index);
    // The returned field defaults to the second column's field, e.g. CODIGO_F for families; it is
    // empty when there are fewer than two columns.
    s.Retorno = columns.campos.value(1);
    s.Columns = std::move(columns);
}

}  // namespace

TF_Articulos::TF_Articulos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                           bool nested, QWidget* parent)
    : MaintenanceForm(QStringLiteral("TF_Articulos"), QStringLiteral(" Mantenimiento del Fichero de Artículos"),
                      tables.TB_ARTICULOS, messages, texts(), nested, parent),
      tables_(tables),
      settings_(settings),
      messages_(messages),
      rules_(tables.TB_ARTICULOS, settings_),
      familySearch_(messages),
      providerSearch_(messages) {
    // Names of families and providers, the components and their descriptions.
    model().openCompanions({&tables.TB_PROVEEDORES, &tables.TB_FAMILIAS, &tables.TB_ENLACES, &tables.TEMP_ARTICULOS});
    // The boxes must exist before wireRules, which looks each one up by field name.
    resize(800, 600);
    buildFields();
    wireRules();

    setGridColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 90, Qt::AlignRight | Qt::AlignVCenter, {}},
                    {QStringLiteral("DESCRIPCIO"), QStringLiteral("Descripción"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                    {QStringLiteral("DESC_CTA"), QStringLiteral("Desc. Corta"), 190, Qt::AlignLeft | Qt::AlignVCenter, {}}});
    grid()->setRowHeight(30);
    // A new record is filled by the rules, and a record is completed by them just before it is
    // accepted.
    model().onNewRecord = [this](store::TTzDbf&) { rules_.newArticle(); };
    model().beforeAccept = [this](store::TTzDbf&) { rules_.complete(); };
    printListing = [this, &tables, &messages] { reports::PrintArticulos(tables, messages, this); };
    // F8 is offered only while browsing; openComponents checks the state again.
    addBarButton(QStringLiteral("btn_enlace"), QStringLiteral("Enlaces"), QStringLiteral("F8"), Qt::Key_F8,
                 Shown::Browsing, [this] { openComponents(); });

    ui::TFBusca1& s = search();
    setSearch(s, QStringLiteral("Búsqueda en el Fichero de Artículos"), settings_.dataFolder, "DATOS_A.DBF",
              "DATOS_A.MDX", ArticleRules::searchColumns(settings_.searchMode));
    // The article search returns CODIGO whatever column order the search mode gives.
    s.Retorno = QStringLiteral("CODIGO");
    // The family and provider searches run as dialogs over this form.
    familySearch_.parent = this;
    setSearch(familySearch_, QStringLiteral("Búsqueda en el Fichero de Familias"), settings_.dataFolder, "DATOS_F.DBF",
              "DATOS_F.MDX",
              {{QStringLiteral("FAMILIA"), QStringLiteral("CODIGO_F")},
               {QStringLiteral("Familia"), QStringLiteral("Código")},
               {QStringLiteral("C"), QStringLiteral("N")},
               {QStringLiteral("450"), QStringLiteral("75")},
               {QStringLiteral("DATOS_2"), QStringLiteral("DATOS_1")}});
    providerSearch_.parent = this;
    setSearch(providerSearch_, QStringLiteral("Búsqueda en el Fichero de Proveedores"), settings_.dataFolder,
              "DATOS_P.DBF", "DATOS_P.MDX",
              {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
               {QStringLiteral("Proveedor"), QStringLiteral("Código")},
               {QStringLiteral("C"), QStringLiteral("N")},
               {QStringLiteral("450"), QStringLiteral("75")},
               {QStringLiteral("Datos_P2"), QStringLiteral("Datos_P1")}});

    // Every F10 and Insert action calls through these members, set here to the real dialogs.
    calculator = [this](double start) { return ui::Calculator::ask(start, this); };
    calendar = [this](QDate start) { return ui::AskDate(start, settings_.workDate, this); };
    nestedFamilies = [this] { return OpenNestedFamilias(tables_, settings_, messages_, this); };
    nestedProviders = [this] { return OpenNestedProveedores(tables_, settings_, messages_, this); };
    runComponents = [](ComponentPanel& panel) { panel.exec(); };

    // The listener captures this, so the destructor removes it before the form goes away.
    listener_ = tables.TB_ARTICULOS.AddDataListener([this](store::DataEvent) { showRate(); });
    // The label and the first page are set once for the record shown at start.
    showRate();
    stateShown(model().editing());
}

TF_Articulos::~TF_Articulos() { tables_.TB_ARTICULOS.RemoveDataListener(listener_); }

// Finds a box by object name, which equals its field name; null when no box has that name.
DbEdit* TF_Articulos::edit(const QString& field) const { return recordPanel()->findChild<DbEdit*>(field); }

void TF_Articulos::buildFields() {
    store::TTzDbf& t = tables_.TB_ARTICULOS;
    QWidget* panel = recordPanel();
    CompactPanel(panel);
    // Three pages, so that a whole article fits an 800x600 screen above its browse grid: what
    // is typed for every article, the stock and purchase figures, and the button picture.
    // The tabs live outside the record panel, which is disabled while browsing, so that the
    // stock and the picture of the article in the grid can be looked at without editing it.
    pages_ = new QStackedWidget(panel);
    pages_->setObjectName("pc_articulo");
    // Three caption columns side by side: captions a point smaller than elsewhere.
    pages_->setStyleSheet(QStringLiteral("QLabel { font-size: 9pt; }"));
    tabs_ = new QTabBar;
    tabs_->setObjectName("tab_paginas");
    tabs_->setAccessibleName(QStringLiteral("Páginas del artículo"));
    tabs_->setExpanding(false);
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 34px; min-width: 170px; font-size: 11pt; "
                                        "padding: 0px 12px; }"));
    // Each call adds a page to the stack and a tab in the same position, so tab i always shows
    // page i.
    const auto page = [&](const QString& title, const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(title);
        auto* layout = new QGridLayout(w);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setHorizontalSpacing(4);
        layout->setVerticalSpacing(3);
        pages_->addWidget(w);
        tabs_->addTab(title);
        return std::pair{w, layout};
    };
    auto [fields, g] = page(QStringLiteral("Artículo"), "ts_articulo");
    auto [stock, gs] = page(QStringLiteral("Existencias y compras"), "ts_existencias");
    auto [pictures, gp] = page(QStringLiteral("Imagen del botón"), "ts_imagen");
    const auto box = [&](BoxPlace place, const char* caption, const char* field) {
        return AddBox(g, place, QString::fromUtf8(caption), t, QString::fromLatin1(field), fields);
    };
    const auto stockBox = [&](BoxPlace place, const char* caption, const char* field) {
        return AddBox(gs, place, QString::fromUtf8(caption), t, QString::fromLatin1(field), stock);
    };
    // A caption-less read-only box that takes the place of a box-and-caption pair by spanning four
    // columns.
    const auto name = [&](QGridLayout* grid, QWidget* parent, int row, int column, const char* field, const char* accessible) {
        DbEdit* e = AddBox(grid, {row, column, 3, 0}, QString(), t, QString::fromLatin1(field), parent);
        MakeReadOnly(e);
        e->setAccessibleName(QString::fromUtf8(accessible));
        grid->removeWidget(e);
        grid->addWidget(e, row, column, 1, 4);   // over the caption column of the pair it replaces
        return e;
    };
    // Width in pixels shared by all the amount boxes.
    const int amount = 92;
    DbEdit* codigo = box({0, 0, 1, 80}, "Código :", "CODIGO");
    DbEdit* referencia = box({0, 2, 1, 150}, "Referencia  Principal :", "REFERENCIA");
    DbEdit* mostrar = box({0, 4, 1, 44}, "Mostrar en Ventas :", "MOSTRAR");
    DbEdit* descripcion = box({1, 0, 5, 0}, "Descripción :", "DESCRIPCIO");
    DbEdit* corta = box({2, 0, 1, 140}, "Descripción  Corta :", "DESC_CTA");
    DbEdit* familia = box({2, 2, 1, 50}, "Familia :", "FAMILIA");
    name(g, fields, 2, 4, "D_FAMILIA", "Nombre de la familia");
    DbEdit* iva = box({3, 0, 1, 44}, "IVA :", "IVA");
    DbEdit* salida = box({3, 2, 1, 44}, "Impresión en Cocina :", "SALIDA");
    DbEdit* simple = box({3, 4, 1, 44}, "Art.'S'imple o 'C'ompuesto :", "SIMPLE");
    DbEdit* costo = box({4, 0, 1, amount}, "Costo (s.iva) :", "COSTO_EU");
    DbEdit* costoi = box({4, 2, 1, amount}, "Costo (c.iva) :", "COSTOI_EU");
    DbEdit* margen = box({4, 4, 1, 60}, "Margen :", "MARGEN");
    DbEdit* pvp = box({5, 0, 1, amount}, "PVP  (s.iva) :", "PVP_EU");
    DbEdit* pvp0 = box({5, 2, 1, amount}, "PVP  (c.iva) :", "PVP0_EU");
    DbEdit* porciones = box({5, 4, 1, 60}, "Porciones: ", "UDS0");
    DbEdit* existencia = stockBox({0, 0, 1, amount}, "Existencias :", "EXISTENCIA");
    DbEdit* minimo = stockBox({0, 2, 1, amount}, "Stock Min. :", "STOCK_M");
    DbEdit* inicial = stockBox({0, 4, 1, amount}, "Stock Ini. :", "STOCK_I");
    DbEdit* valor = stockBox({1, 0, 1, amount}, "Valor Costo :", "VALOR_EU");
    DbEdit* valorVenta = stockBox({1, 2, 1, amount}, "Valor Venta :", "VALOR_V_EU");
    DbEdit* proveedor = stockBox({2, 0, 1, 50}, "Proveedor :", "PROVEEDOR");
    name(gs, stock, 2, 2, "DPROVEEDOR", "Nombre del proveedor");
    DbEdit* compra = stockBox({3, 0, 1, 120}, "Ultima Compra :", "ULT_C");
    stockBox({3, 2, 1, 120}, "Ultima Venta :", "ULT_V");
    gs->setColumnStretch(5, 1);
    gs->setRowStretch(4, 1);

    // The rate label goes beside the IVA box: the box is taken out of the grid and put back in the
    // same cell inside a row layout with the label.
    rate_ = new QLabel(fields);
    rate_->setObjectName("lb_iva");
    rate_->setAccessibleName(QStringLiteral("Tipo de IVA"));
    g->removeWidget(iva);
    auto* ivaCell = new QHBoxLayout;
    ivaCell->setSpacing(6);
    ivaCell->addWidget(iva);
    ivaCell->addWidget(rate_, 1);
    g->addLayout(ivaCell, 3, 1);
    // The margin box is moved the same way, followed by a "%" sign.
    auto* percent = new QLabel(QStringLiteral("%"), fields);
    g->removeWidget(margen);
    auto* marginCell = new QHBoxLayout;
    marginCell->setSpacing(4);
    marginCell->addWidget(margen);
    marginCell->addWidget(percent, 1);
    g->addLayout(marginCell, 4, 5);
    // The long caption is swapped for a shorter one and kept as the tooltip; nothing happens if no
    // caption has that name.
    if (QLabel* l = fields->findChild<QLabel*>(QStringLiteral("lb_SIMPLE"))) l->setText(QStringLiteral("Simple/Compuesto :"));
    if (QLabel* l = fields->findChild<QLabel*>(QStringLiteral("lb_SIMPLE"))) l->setToolTip(QStringLiteral("Art.'S'imple o 'C'ompuesto"));
    g->setColumnStretch(5, 1);

    // Code and reference are never typed here; the two stock values are read-only too.
    for (DbEdit* e : {codigo, referencia, valor, valorVenta}) MakeReadOnly(e);
    for (DbEdit* e : {descripcion, corta}) MakeText(e);
    for (DbEdit* e : {codigo, referencia}) e->setAlignment(Qt::AlignRight);
    for (DbEdit* e : {mostrar, simple}) MakeText(e);
    // MOSTRAR takes only yes/no keys; SIMPLE and SALIDA keys pass through the rules' own filter
    // and transform.
    mostrar->setKeyFilter(DbEdit::yesNo);
    simple->setKeyFilter(ArticleRules::simpleKey);
    salida->setUpperCase(true);
    salida->setKeyTransform(ArticleRules::kitchenKey);
    for (DbEdit* e : {familia, iva, proveedor, margen}) MakeWhole(e);
    for (DbEdit* e : {costo, costoi, pvp, pvp0, porciones}) MakeAmount(e);
    // Stock boxes show as many decimals as the settings give for quantities.
    for (DbEdit* e : {existencia, minimo, inicial}) MakeStock(e, settings_.quantityDecimals);
    for (DbEdit* e : {valor, valorVenta}) e->setAlignment(Qt::AlignRight);
    MakeDate(compra);
    MakeDate(edit(QStringLiteral("ULT_V")));
    // The price mode decides which member of each pair is typed; the other follows.
    const bool gross = settings_.grossTyped();
    // With gross prices typed, the net price and net cost become read-only, and the other way
    // round.
    MakeReadOnly(gross ? pvp : pvp0);
    MakeReadOnly(gross ? costo : costoi);

    PicturePanelSetup setup;
    setup.loadName = QStringLiteral("btn_1");
    setup.clearName = QStringLiteral("Btn_2");
    setup.designName = QStringLiteral("btn_diseno");
    setup.fileDialogTitle = QStringLiteral("Artículos - Localización del Gráfico");
    setup.designCaption = QStringLiteral("Carteleria / Botones de Artículos - Diseño Libre");
    setup.designSize = QSize(252, 152);
    setup.appFolder = settings_.appFolder;
    picture_ = new PicturePanel(t, messages_, setup, panel);
    picture_->designFontSize = 20;
    // The free design text is the article's trimmed description, read when the design is drawn; t
    // refers to the table owned by tables_.
    picture_->designText = [&t] { return QString::fromStdString(t.FieldByName("DESCRIPCIO").AsString()).trimmed(); };
    // The button as the terminal draws it, at its own proportions.
    picture_->setFixedSize(300, 190);
    gp->addWidget(picture_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* hint = new QLabel(QStringLiteral("Imagen del botón del artículo en la pantalla de ventas."), pictures);
    hint->setWordWrap(true);
    hint->setObjectName("lb_imagen");
    gp->addWidget(hint, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    gp->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // Choosing a tab shows the page at the same index.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    // Every box on every page reports its keys here, so Tab can cross pages.
    for (DbEdit* e : pages_->findChildren<DbEdit*>()) e->installEventFilter(this);
    // The tab bar becomes the record header, outside the panel that is disabled while browsing.
    setRecordHeader(tabs_);
    // Editing starts at MOSTRAR, on the first page.
    setFirstEdit(mostrar);
}

void TF_Articulos::wireRules() {
    // Each rule runs when focus leaves its box, after the typed value is in the field.
    const auto onLeave = [this](const char* field, std::function<void()> rule) {
        connect(edit(QString::fromLatin1(field)), &DbEdit::left, this, std::move(rule));
    };
    onLeave("COSTO_EU", [this] { rules_.costLeft(); });
    onLeave("COSTOI_EU", [this] { rules_.grossCostLeft(); });
    onLeave("PVP_EU", [this] { rules_.priceLeft(); });
    onLeave("PVP0_EU", [this] { rules_.grossPriceLeft(); });
    onLeave("IVA", [this] { taxLeft(); });
    // The margin rule receives the box's text as typed.
    onLeave("MARGEN", [this] { rules_.marginLeft(edit(QStringLiteral("MARGEN"))->text()); });
    onLeave("DESC_CTA", [this] { rules_.shortDescriptionLeft(); });

    // F10 opens the calculator on every amount and stock box.
    for (const char* field : {"COSTO_EU", "COSTOI_EU", "PVP_EU", "PVP0_EU", "EXISTENCIA", "STOCK_M", "STOCK_I"}) {
        DbEdit* box = edit(QString::fromLatin1(field));
        box->setKeyAction(Qt::Key_F10, [this, box] { calculatorIn(box); });
    }
    // F10 on the two date boxes opens the calendar instead.
    for (const char* field : {"ULT_C", "ULT_V"}) {
        DbEdit* box = edit(QString::fromLatin1(field));
        box->setKeyAction(Qt::Key_F10, [this, box] { calendarIn(box); });
    }
    DbEdit* familia = edit(QStringLiteral("FAMILIA"));
    // On the family and provider boxes, F10 or a double click searches and Insert opens the nested
    // form.
    familia->setKeyAction(Qt::Key_F10, [this] { searchFamily(); });
    familia->setKeyAction(Qt::Key_Insert, [this] { openFamilies(); });
    connect(familia, &DbEdit::doubleClicked, this, &TF_Articulos::searchFamily);
    DbEdit* proveedor = edit(QStringLiteral("PROVEEDOR"));
    proveedor->setKeyAction(Qt::Key_F10, [this] { searchProvider(); });
    proveedor->setKeyAction(Qt::Key_Insert, [this] { openProviders(); });
    connect(proveedor, &DbEdit::doubleClicked, this, &TF_Articulos::searchProvider);
}

void TF_Articulos::stateShown(bool editing) {
    // The picture buttons follow the editing state.
    if (picture_) picture_->setEditing(editing);
    // Adding or editing starts on the first page, where the first box is.
    if (editing && tabs_) tabs_->setCurrentIndex(0);
}

// Selects the tab of whichever page contains the box; the tab change then shows that page.
void TF_Articulos::showBox(QWidget* box) {
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(box)) tabs_->setCurrentIndex(i);
}

// Tab and Enter go on from the last box of a page to the first of the next one (and back),
// which Qt would skip because the other pages are hidden.
bool TF_Articulos::eventFilter(QObject* watched, QEvent* event) {
    // Only plain Tab, Shift+Tab and Backtab are handled here; all other events, and those with
    // Ctrl or Alt, go to the base form.
    if (event->type() != QEvent::KeyPress) return MaintenanceForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if ((key->key() != Qt::Key_Tab && !back) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return MaintenanceForm::eventFilter(watched, event);
    // The candidates are the enabled boxes that take Tab focus, page by page; while browsing the
    // panel is disabled, so the list is empty and Qt keeps the key.
    std::vector<QWidget*> boxes;
    for (int i = 0; i < pages_->count(); ++i)
        for (DbEdit* box : pages_->widget(i)->findChildren<DbEdit*>())
            if ((box->focusPolicy() & Qt::TabFocus) && box->isEnabled()) boxes.push_back(box);
    const auto at = std::find(boxes.begin(), boxes.end(), watched);
    // The watched object is not a listed box, so Qt moves the focus as usual.
    if (at == boxes.end()) return false;
    // With boxes [a, b, c] on page 0 and [d, e] on page 1, Tab on c gives index 3, which is d.
    const long target = (at - boxes.begin()) + (back ? -1 : 1);
    // At the first or last box the key is left to Qt, so focus does not wrap around.
    if (target < 0 || target >= static_cast<long>(boxes.size())) return false;
    const auto pageOf = [this](QWidget* w) { return pages_->indexOf(w->parentWidget()); };
    // Within one page Qt's own order already works, so only page crossings are taken over.
    if (pageOf(boxes[target]) == pageOf(*at)) return false;
    // The target page is shown first, because a box on a hidden page cannot take focus.
    showBox(boxes[target]);
    boxes[target]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void TF_Articulos::showRate() {
    if (!rate_) return;
    store::TTzDbf& t = tables_.TB_ARTICULOS;
    QString text;
    // An empty table shows no rate while browsing, but a record being inserted into it still does.
    if (t.Active() && !(t.IsEmpty() && t.State() == store::DataSetState::Browse)) {
        const long long taxClass = t.FieldByName("IVA").AsInteger();
        // Only tax classes 1 to 4 have a rate; if the settings give 10 for class 2, the label
        // reads "10 %", and any other class leaves it blank.
        if (taxClass >= 1 && taxClass <= 4) text = QStringLiteral("%1 %").arg(settings_.rate(taxClass));
    }
    rate_->setText(text);
}

void TF_Articulos::taxLeft() {
    // A refused tax class keeps the focus in the IVA box after the warning.
    if (rules_.taxLeft()) return;
    messages_.warning(QStringLiteral("Valor Incorrecto."), QStringLiteral("Debe seleccionar (1-4) para el tipo de iva."));
    edit(QStringLiteral("IVA"))->setFocus();
}

void TF_Articulos::calculatorIn(DbEdit* box) {
    store::TTzField& f = tables_.TB_ARTICULOS.FieldByName(box->field().toStdString());
    // The calculator opens on the field's current value; a cancelled calculator changes nothing
    // and leaves the focus where it is.
    const auto result = calculator(f.AsFloat());
    if (!result) return;
    // The result is written only when ArticleRules::calculatorValue accepts it; otherwise the
    // field stays as it was.
    if (const auto value = ArticleRules::calculatorValue(*result)) f.SetAsInteger(*value);
    box->setFocus();
}

void TF_Articulos::calendarIn(DbEdit* box) {
    store::TTzField& f = tables_.TB_ARTICULOS.FieldByName(box->field().toStdString());
    // The calendar starts on the stored date, or none when it is blank; a cancelled choice leaves
    // the field alone.
    const auto chosen = calendar(qdateOf(f.AsDate()));
    if (chosen) f.SetAsDate(store::Date::fromYmd(chosen->year(), chosen->month(), chosen->day()));
    box->setFocus();
}

namespace {

// A code found by a search or given back by a nested form goes into the article's box.
void putCode(store::TTzDbf& t, const char* field, const QString& code) {
    // An empty or non-numeric code, as from a cancelled search, leaves the field unchanged.
    bool ok = false;
    const long long value = code.trimmed().toLongLong(&ok);
    if (ok) t.FieldByName(field).SetAsInteger(value);
}

}  // namespace

void TF_Articulos::searchFamily() {
    // Searches and nested forms act only while a record is being added or edited.
    if (!model().editing()) return;
    store::TTzDbf& families = tables_.TB_FAMILIAS;
    // With no families there is nothing to choose from, so the search is not opened.
    if (!families.Active() || families.IsEmpty()) {
        messages_.information(ui::maintenance::kSearchEmptyTitle, QStringLiteral("Tabla de Familias Vacia."));
        return;
    }
    familySearch_.Execute();
    // The chosen code replaces the box's value only when it is numeric.
    putCode(tables_.TB_ARTICULOS, "FAMILIA", familySearch_.chosen());
    edit(QStringLiteral("FAMILIA"))->setFocus();
}

void TF_Articulos::openFamilies() {
    if (!model().editing()) return;
    putCode(tables_.TB_ARTICULOS, "FAMILIA", nestedFamilies());
    edit(QStringLiteral("FAMILIA"))->setFocus();
}

void TF_Articulos::searchProvider() {
    if (!model().editing()) return;
    store::TTzDbf& providers = tables_.TB_PROVEEDORES;
    if (!providers.Active() || providers.IsEmpty()) {
        messages_.information(ui::maintenance::kSearchEmptyTitle, QStringLiteral("Tabla de Proveedores Vacia."));
        return;
    }
    providerSearch_.Execute();
    putCode(tables_.TB_ARTICULOS, "PROVEEDOR", providerSearch_.chosen());
    edit(QStringLiteral("PROVEEDOR"))->setFocus();
}

void TF_Articulos::openProviders() {
    if (!model().editing()) return;
    putCode(tables_.TB_ARTICULOS, "PROVEEDOR", nestedProviders());
    edit(QStringLiteral("PROVEEDOR"))->setFocus();
}

QString TF_Articulos::searchArticleCode() {
    // Returns an empty code when the form is in no state to search.
    if (!model().canSearch()) return {};
    search().Execute();
    return search().chosen();
}

void TF_Articulos::openComponents() {
    store::TTzDbf& t = tables_.TB_ARTICULOS;
    // The panel opens only for a compound article ("C") while browsing, never on an empty table.
    if (!opened() || model().editing() || t.IsEmpty() || t.FieldByName("SIMPLE").AsString() != "C") return;
    ComponentPanel panel(tables_, messages_, QString::fromStdString(t.FieldByName("DESCRIPCIO").AsString()), this);
    panel.searchArticle = [this] {
        // The article form browses while its panel is open, so the search may run.
        search().Execute();
        return search().chosen();
    };
    runComponents(panel);
    // The panel can ask for every window to close, and then this form is rejected too.
    if (panel.closeAll()) reject();
}

}  // namespace korban::catalogue
