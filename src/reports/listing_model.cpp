/*
 * Drives a printed listing of articles, clients or providers. It picks the table and the list of
 * modes for the kind, opens only the tables that are not already open, and on each mode choice
 * sets the index order and empties the bounds. On preview it fills empty bounds with defaults,
 * checks them, builds an xBase filter and returns the kind's report bound to the filtered table.
 * The article selection mode works differently: the chosen codes are copied into an exclusively
 * opened temporary table, and the report is bound to that table. close() undoes the work in
 * reverse order and also runs from the destructor.
 */
#include "listing_model.h"

#include "catalogue_layouts.h"

#include "data/tdm_tablas.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

#include <algorithm>
#include <charconv>

namespace korban::reports {
namespace {

// The upper default of the 50-character text modes, as long as their boxes allow.
const QString kFiftyZ(50, 'Z');

// Families are ordered by Datos_A5 in the valued inventory and by Datos_A1 in the other article
// kinds.
std::vector<ListingMode> articleModes(ListingKind kind) {
    const std::string familyTag = kind == ListingKind::Inventario ? "Datos_A5" : "Datos_A1";
    // The member order is caption, tag, maxLength, width, fromDefault, toDefault, numeric,
    // digitsOnly, field, message. Only the code mode limits its boxes to digits, although the
    // family mode is numeric too.
    std::vector<ListingMode> modes = {
        {QStringLiteral("por &Códigos de Artículos"), "Datos_A1", 7, 87, "0", "9999999", true, true, "CODIGO",
         QStringLiteral("El Codigo Inicial no puede ser mayor que el final")},
        {QStringLiteral("por &Descripción de Artículos"), "Datos_A2", 50, 416, "A", kFiftyZ, false, false, "DESCRIPCIO",
         QStringLiteral("El Articulo Inicial no puede ser mayor que el Final")},
        {QStringLiteral("por &Familias de Artículos"), familyTag, 7, 87, "0", "9999999", true, false, "FAMILIA",
         QStringLiteral("La Familia Inicial no puede ser mayor que la final")},
        {QStringLiteral("por &Referencias de Artículos"), "Datos_A4", 15, 120, "", QString(15, '9'), false, false,
         "REFERENCIA", QStringLiteral("La Referencia Inicial no puede ser mayor que la Final")},
    };
    // Only the plain article file gets the selection mode. It is appended fifth, at index 4, and
    // keeps the defaults of its other members, so it has no field, no bounds and is not numeric.
    if (kind == ListingKind::Articulos) {
        ListingMode selection;
        selection.caption = QStringLiteral("por &Selección");
        selection.tag = "Datos_A1";
        selection.selection = true;
        modes.push_back(selection);
    }
    return modes;
}

// The code mode is always index 0 and the name mode index 1; chooseMode's provider captions rely
// on this order.
std::vector<ListingMode> partyModes(bool clients) {
    const QString who = clients ? QStringLiteral("Clientes") : QStringLiteral("Proveedores");
    return {
        {QStringLiteral("por &Códigos de ") + who, clients ? "Datos_C1" : "Datos_P1", 7, 87, "0", "9999999", true, true,
         "CODIGO", QStringLiteral("El Codigo Inicial no puede ser mayor que el final")},
        {(clients ? QStringLiteral("por &Nombre de ") : QStringLiteral("por &Nombres de ")) + who,
         clients ? "Datos_C2" : "Datos_P2", 50, 416, "A", kFiftyZ, false, false, "NOMBRE",
         clients ? QStringLiteral("El Cliente Inicial no puede ser mayor que el Final")
                 : QStringLiteral("El Proveedor Inicial no puede ser mayor que el Final")},
    };
}

QString captionOf(ListingKind kind) {
    switch (kind) {
    case ListingKind::Articulos: return QStringLiteral("Consultas Impresas \"Fichero de Articulos");
    case ListingKind::Tarifas: return QStringLiteral("Consultas Impresas \"Fichero de Articulos - Listado de Tarifas\"");
    case ListingKind::Minimos: return QStringLiteral("Consultas Impresas \"Listado de Articulos Bajo Minimos\"");
    case ListingKind::Inventario:
        return QStringLiteral("Consultas Impresas \"Listado de Articulos - Inventario Valorado\"");
    case ListingKind::Clientes: return QStringLiteral("Consultas Impresas \"Fichero de Clientes");
    case ListingKind::Proveedores: return QStringLiteral("Consultas Impresas \"Fichero de Proveedores");
    }
    // Reached only for a value outside the enum.
    return {};
}

// The four article kinds all list TB_ARTICULOS.
bool isArticles(ListingKind kind) { return kind != ListingKind::Clientes && kind != ListingKind::Proveedores; }

// The whole trimmed text must parse: " 42 " gives 42, while "4a", "", "+5" and values beyond long
// long give nullopt.
std::optional<long long> wholeNumber(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Comparison of typed text as the stored bytes compare: the Latin-1 code of each letter.
bool textAbove(const QString& a, const QString& b) { return a.toLatin1() > b.toLatin1(); }

// The temporary table's structure, one string per field. pvp1_eu to pvp5_eu appear here but not in
// kCopiedFields, so they stay empty.
const char* const kTemporaryFields[] = {
    "codigo, N, 6, 0",     "r_codigo, C, 6, 0",   "referencia, C, 13, 0", "descripcio, C, 50, 0", "familia, N, 3, 0",
    "iva, N, 1, 0",        "costo_eu, N, 9, 2",   "costoi_eu, N, 9, 2",   "pvp_eu, N, 9, 2",      "pvp0_eu, N, 9, 2",
    "pvp1_eu, N, 9, 2",    "pvp2_eu, N, 9, 2",    "pvp3_eu, N, 9, 2",     "pvp4_eu, N, 9, 2",     "pvp5_eu, N, 9, 2",
    "stock_m, N, 7, 2",    "existencia, N, 8, 2", "stock_i, N, 8, 2",     "proveedor, N, 3, 0",   "ult_c, D, 8, 0",
    "ult_v, D, 8, 0"};

const char* const kCopiedFields[] = {"CODIGO",  "R_CODIGO", "REFERENCIA", "DESCRIPCIO", "FAMILIA", "IVA",
                                     "COSTO_EU", "COSTOI_EU", "PVP_EU",    "PVP0_EU",   "STOCK_M", "EXISTENCIA",
                                     "STOCK_I", "PROVEEDOR", "ULT_C",      "ULT_V"};

}  // namespace

// Uses the first delimiter that does not occur in the text: O'Brien becomes "O'Brien", and a'b"c
// becomes [a'b"c]. When all three occur, a'b"c] becomes [a'b"c].
QString XbaseLiteral(const QString& text) {
    if (!text.contains('\'')) return '\'' + text + '\'';
    if (!text.contains('"')) return '"' + text + '"';
    if (!text.contains(']')) return '[' + text + ']';
    // No delimiter is free: the closing brackets cannot be part of a bound.
    QString cleaned = text;
    cleaned.remove(']');
    return '[' + cleaned + ']';
}

ListingModel::ListingModel(ListingKind kind, data::TDM_TABLAS& tables, std::filesystem::path dataFolder,
                           bool quantityDecimals, ui::MessageService& messages)
    : kind_(kind),
      tables_(tables),
      dataFolder_(std::move(dataFolder)),
      quantityDecimals_(quantityDecimals),
      messages_(messages),
      caption_(captionOf(kind)) {
    // table_ points into the caller's TDM_TABLAS and is never owned.
    if (isArticles(kind)) {
        modes_ = articleModes(kind);
        table_ = &tables.TB_ARTICULOS;
    } else {
        modes_ = partyModes(kind == ListingKind::Clientes);
        table_ = kind == ListingKind::Clientes ? &tables.TB_CLIENTES : &tables.TB_PROVEEDORES;
    }
}

ListingModel::~ListingModel() { close(); }

// Only tables found closed are opened and recorded in opened_, so close() shuts exactly those.
// Deleted records are hidden only on the tables opened here.
void ListingModel::open() {
    std::vector<store::TTzDbf*> wanted;
    if (isArticles(kind_)) wanted = {&tables_.TB_FAMILIAS, &tables_.TB_ARTICULOS};
    else if (kind_ == ListingKind::Clientes) wanted = {&tables_.TB_FPAGOS, &tables_.TB_CLIENTES};
    else wanted = {&tables_.TB_PROVEEDORES};
    for (store::TTzDbf* t : wanted) {
        if (t->Active()) continue;   // a caller's open table stays as it is
        t->HideDeletedRecs = true;
        t->Open();
        opened_.push_back(t);
    }
}

// Can be called twice, because temporary_ is reset and opened_ is cleared. The temporary table is
// closed first, then the filter is removed, then the tables are closed in reverse order of
// opening.
void ListingModel::close() {
    if (temporary_) {
        temporary_->Close();
        temporary_.reset();
    }
    // The filter is cleared even on a table the caller had open, so that table comes back
    // unfiltered.
    if (table_->Active()) table_->SetFilterTo("");
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) (*it)->Close();
    opened_.clear();
}

void ListingModel::chooseMode(int mode) {
    // An out-of-range index is pulled into range: with five modes, 7 becomes 4 and -1 becomes 0.
    mode_ = std::clamp(mode, 0, static_cast<int>(modes_.size()) - 1);
    from.clear();
    to.clear();
    // The selection list is emptied only when the selection mode is chosen, including when it is
    // chosen again.
    if (currentMode().selection) selected_.clear();
    // Before open(), no order is set here; preparePreview sets it anyway.
    if (table_->Active()) table_->SetOrderToTag(currentMode().tag);
    if (kind_ == ListingKind::Proveedores)
        caption_ = mode_ == 0 ? QStringLiteral("Consultas Impresas \"Fichero de Proveedores\" - Ordenados por Códigos")
                              : QStringLiteral("Consultas Impresas \"Fichero de Proveedores\" - Ordenados por Nombres");
}

void ListingModel::chooseValue(int choice) {
    // choices in makeReport has three entries, so the clamp keeps this value a valid index.
    valueChoice_ = std::clamp(choice, 0, 2);
    chooseMode(mode_);
}

// Switches to the code order and leaves it there. On a miss the bookmark puts the record pointer
// back where it was.
bool ListingModel::seekCode(const QString& code) {
    if (code.trimmed().isEmpty()) return false;
    table_->SetOrderToTag("Datos_A1");
    const store::Bookmark before = table_->GetBookmark();
    if (table_->FindExact(code.trimmed().toStdString())) return true;
    table_->GotoBookmark(before);
    return false;
}

// The blank check trims, but the search uses the text as typed, so leading or trailing spaces
// become part of the key.
bool ListingModel::seekReference(const QString& reference) {
    if (reference.trimmed().isEmpty()) return false;
    table_->SetOrderToTag("Datos_A4");
    const store::Bookmark before = table_->GetBookmark();
    if (table_->FindExact(reference.toStdString())) return true;
    table_->GotoBookmark(before);
    return false;
}

void ListingModel::addSelected(const QString& code) {
    const QString entry = code.trimmed();
    // The code is trimmed before the duplicate check, so " 12" and "12" count as one entry.
    if (entry.isEmpty() || selected_.contains(entry)) return;
    selected_ << entry;
    // The list is sorted as text, so "10" comes before "9".
    if (ordered_) selected_.sort();
}

void ListingModel::removeSelected(int index) {
    if (index >= 0 && index < selected_.size()) selected_.removeAt(index);
}

// Turning ordering off keeps the current order, and later codes are appended at the end.
void ListingModel::setOrdered(bool ordered) {
    ordered_ = ordered;
    if (ordered_) selected_.sort();
}

std::optional<SearchRequest> ListingModel::searchRequest() {
    if (table_->RecordCount() == 0) {
        const QString what = kind_ == ListingKind::Clientes      ? QStringLiteral("Tabla de Clientes Vacia.")
                             : kind_ == ListingKind::Proveedores ? QStringLiteral("Tabla de Proveedores Vacia.")
                                                                 : QStringLiteral("Tabla de Artículos Vacia.");
        messages_.information(QStringLiteral("No hay registros que buscar."), what);
        return std::nullopt;
    }
    SearchRequest request;
    request.folder = dataFolder_;
    if (isArticles(kind_)) {
        request.title = QStringLiteral("Busqueda en el Fichero de Articulos");
        request.table = QStringLiteral("DATOS_A.DBF");
        request.index = QStringLiteral("DATOS_A.MDX");
        const SearchColumn code{QStringLiteral("Código"), "Codigo", "Datos_a1", "N", {}};
        const SearchColumn text{QStringLiteral("Descripción"), "Descripcio", "Datos_a2", "C", {}};
        const SearchColumn reference{QStringLiteral("Referencia"), "Referencia", "Datos_a4", "C", {}};
        const SearchColumn family{QStringLiteral("Familia"), "Familia", "Datos_a3", "N", {}};
        // The current mode's column comes first. The selection mode (index 4) falls to the default
        // and puts the code column first.
        switch (mode_) {
        case 1: request.columns = {text, code, reference, family}; break;
        case 2: request.columns = {family, text, reference, code}; break;
        case 3: request.columns = {reference, text, code, family}; break;
        default: request.columns = {code, text, reference, family}; break;
        }
    } else {
        const bool clients = kind_ == ListingKind::Clientes;
        request.title = clients ? QStringLiteral("Busqueda en el Fichero de Clientes")
                                : QStringLiteral("Busqueda en el Fichero de Proveedores");
        request.table = clients ? QStringLiteral("DATOS_C.DBF") : QStringLiteral("DATOS_P.DBF");
        request.index = clients ? QStringLiteral("DATOS_C.MDX") : QStringLiteral("DATOS_P.MDX");
        // The client and provider columns carry fixed widths of 75 and 450 pixels; the article
        // columns keep the grid's width.
        const SearchColumn code{QStringLiteral("Código"), "Codigo", clients ? "Datos_C1" : "Datos_p1", "N", "75"};
        const SearchColumn name{clients ? QStringLiteral("Cliente") : QStringLiteral("Proveedor"), "Nombre",
                                clients ? "Datos_c2" : "Datos_p2", "C", "450"};
        request.columns = mode_ == 0 ? std::vector<SearchColumn>{code, name} : std::vector<SearchColumn>{name, code};
    }
    return request;
}

void ListingModel::acceptSearch(const QString& registro, bool toBox) {
    bool ok = false;
    // An empty or non-numeric answer, or a record number of 0, fails here, and the bounds stay as
    // they were. A successful Go moves table_'s record pointer.
    const unsigned recno = registro.trimmed().toUInt(&ok);
    if (!ok || recno == 0 || !table_->Go(recno)) return;
    const QString value = QString::fromStdString(table_->FieldByName(currentMode().field.toStdString()).AsString());
    (toBox ? to : from) = value;
}

// For example, numeric bounds "100" and "99" are refused; equal bounds pass. Text bounds are
// refused when "B" is the from bound and "A" the to bound.
bool ListingModel::checkBounds() {
    const ListingMode& m = currentMode();
    if (m.numeric) {
        for (const QString& bound : {from, to}) {
            // Each bound is checked on its own, so the error names the text that did not parse.
            if (!wholeNumber(bound)) {
                messages_.error(QStringLiteral("Error"), QStringLiteral("'%1' no es un valor entero válido.").arg(bound));
                return false;
            }
        }
        if (*wholeNumber(from) > *wholeNumber(to)) {
            messages_.information(QStringLiteral("Información"), m.message);
            return false;
        }
        return true;
    }
    if (textAbove(from, to)) {
        messages_.information(QStringLiteral("Información"), m.message);
        return false;
    }
    return true;
}

// Relies on checkBounds having passed, because numeric bounds are dereferenced without a check.
// Numbers are re-printed, so " 007" becomes 7: code bounds 5 and 20 give "CODIGO>=5 .AND.
// CODIGO<=20".
QString ListingModel::buildFilter() const {
    const ListingMode& m = currentMode();
    QString filter;
    if (m.numeric)
        filter = QStringLiteral("%1>=%2 .AND. %1<=%3").arg(m.field, QString::number(*wholeNumber(from)),
                                                           QString::number(*wholeNumber(to)));
    else
        filter = QStringLiteral("%1>=%2 .AND. %1<=%3").arg(m.field, XbaseLiteral(from), XbaseLiteral(to));
    if (kind_ == ListingKind::Minimos)
        filter += mode_ == 0 ? QStringLiteral(" .AND. EXISTENCIA < STOCK_M") : QStringLiteral(" .AND. EXISTENCIA <= STOCK_M");
    if (kind_ == ListingKind::Inventario) {
        // Stock choice 1 adds no stock condition.
        if (stockChoice == 0) filter += QStringLiteral(" .AND. EXISTENCIA > 0");
        else if (stockChoice == 2) filter += QStringLiteral(" .AND. EXISTENCIA < 0");
    }
    return filter;
}

std::unique_ptr<BandedReport> ListingModel::preparePreview() {
    // The selection mode skips bounds and filter entirely.
    if (currentMode().selection) return prepareSelection();
    const ListingMode& m = currentMode();
    // The defaults are written back into from and to, so the boxes show them. The reference mode's
    // empty default leaves from empty.
    if (from.isEmpty()) from = m.fromDefault;
    if (to.isEmpty()) to = m.toDefault;
    if (!checkBounds()) return nullptr;
    filter_ = buildFilter();
    table_->SetOrderToTag(m.tag);
    table_->SetFilterTo(filter_.toStdString());
    // The order, the filter and First run in that sequence so the report starts on the first
    // matching record of the mode's order.
    table_->First();
    return makeReport(*table_);
}

std::unique_ptr<BandedReport> ListingModel::makeReport(store::TTzDbf& bound) {
    // Quantities show two decimals only when quantityDecimals_ is set.
    const QString quantityMask = quantityDecimals_ ? QStringLiteral("###,##0.00") : QStringLiteral("###,##0");
    switch (kind_) {
    case ListingKind::Articulos: return std::make_unique<Tprn_Articulos1>(bound);
    case ListingKind::Tarifas: {
        auto report = std::make_unique<Tprn_Articulos2>(bound);
        report->element(QStringLiteral("db_pvp")).field = QStringLiteral("PVP0_EU");
        report->element(QStringLiteral("db_pvp")).mask = QStringLiteral("###,###,##0.00");
        return report;
    }
    case ListingKind::Minimos: {
        auto report = std::make_unique<Tprn_Articulos3>(bound);
        report->element(QStringLiteral("db_existencia")).mask = quantityMask;
        report->element(QStringLiteral("db_stock_m")).mask = quantityMask;
        return report;
    }
    case ListingKind::Inventario: {
        std::unique_ptr<BandedReport> report;
        // The family mode (index 2) uses its own report class.
        if (mode_ == 2) report = std::make_unique<Tprn_Articulos4a>(bound);
        else report = std::make_unique<Tprn_Articulos4>(bound);
        report->element(QStringLiteral("db_existencia")).mask = quantityMask;
        // The value choice: headings, fields and which totals show.
        struct Values {
            const char* heading1;
            const char* field1;
            const char* heading2;
            const char* field2;
            bool firstTotal;
        };
        // Choice 0 shows the cost and sale totals with both sums. Choice 1 shows unit cost and
        // cost total, hides the first sum and adds up valor_eu. Choice 2 shows unit sale and sale
        // total and adds up valor_v_eu.
        static const Values choices[] = {{"Costo TT.", "valor_eu", "Venta TT.", "VALOR_V_EU", true},
                                         {"Costo", "COSTO_EU", "Costo TT.", "valor_eu", false},
                                         {"Venta", "PVP_EU", "Venta TT.", "VALOR_V_EU", false}};
        const Values& v = choices[valueChoice_];
        report->element(QStringLiteral("lb_valor1")).text = QString::fromUtf8(v.heading1);
        report->element(QStringLiteral("db_valor1")).field = QString::fromUtf8(v.field1);
        report->element(QStringLiteral("lb_valor2")).text = QString::fromUtf8(v.heading2);
        report->element(QStringLiteral("db_valor2")).field = QString::fromUtf8(v.field2);
        report->element(QStringLiteral("sum_valor1")).visible = v.firstTotal;
        report->element(QStringLiteral("sum_valor2")).field =
            valueChoice_ == 1 ? QStringLiteral("sum(valor_eu)") : QStringLiteral("sum(valor_v_eu)");
        return report;
    }
    case ListingKind::Clientes: return std::make_unique<Tprn_clientes>(bound);
    case ListingKind::Proveedores: return std::make_unique<Tprn_proveedores>(bound);
    }
    // Reached only for a kind outside the enum.
    return nullptr;
}

void ListingModel::openTemporary() {
    // Every workstation shares the one datos_tmp.dbf in the data folder. Its structure must be
    // assigned before Open.
    temporary_ = std::make_unique<store::TTzDbf>("datos_tmp");
    temporary_->DbfFileName = (dataFolder_ / "datos_tmp.dbf").string();
    temporary_->DbfFields.assign(std::begin(kTemporaryFields), std::end(kTemporaryFields));
    // Emptying the file needs it to itself: a second workstation listing a selection at the
    // same moment is told to wait rather than having its rows mixed with these.
    temporary_->SetExclusive(true);
    temporary_->Open();
    // Zap removes rows left from any earlier selection.
    temporary_->Zap();
}

std::unique_ptr<BandedReport> ListingModel::prepareSelection() {
    // filterText() is empty after a selection preview. The code order lets FindExact match codes.
    filter_.clear();
    table_->SetOrderToTag("Datos_A1");
    try {
        // The store's error mode is Catch while the temporary table opens, and any std::exception
        // from it is taken to mean that another workstation holds the file.
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        openTemporary();
    } catch (const std::exception&) {
        temporary_.reset();
        messages_.information(QStringLiteral("Selección de Artículos"),
                              QStringLiteral("Otro puesto está listando una selección de artículos en este momento.\n"
                                             "Vuelva a intentarlo dentro de unos segundos."));
        return nullptr;
    }
    store::TTzDbf& tmp = *temporary_;
    // Rows are appended in the list's current order, sorted or not.
    for (const QString& code : selected_) {
        if (!table_->FindExact(code.toStdString())) continue;   // no longer there: left out
        tmp.Append();
        for (const char* field : kCopiedFields) {
            store::TTzField& source = table_->FieldByName(field);
            // Null source fields are skipped, so their temporary field stays blank.
            if (source.IsNull()) continue;
            tmp.FieldByName(field).SetAsString(source.AsString());
        }
        tmp.Post();
    }
    tmp.First();
    // The report is bound to the temporary table, which stays open in temporary_ until close().
    return makeReport(tmp);
}

}  // namespace korban::reports
