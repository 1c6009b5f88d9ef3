/*
 * Keeps the budget being browsed or edited on the header table TB_PRE_CAB and hands its lines to a
 * catalogue::LineEntry over TB_PRE_DET, filtered by the header's key. open() must run first: it
 * opens the tables, builds the line entry and enters Consulta. newBudget() or modifyBudget() locks
 * the header record and enters Edicion. The box rules then run in form order: operator, client,
 * reference and the line boxes, then the discount, which stores the header, releases the lock and
 * returns to Consulta. Each step that changes what the form shows emits changed(). The returned
 * Box tells the form which box to focus next.
 */
#include "budget_model.h"

#include "budget_report.h"
#include "budget_totals.h"
#include "document_number.h"

#include "app/workstation_state.h"
#include "catalogue/table_use.h"
#include "data/tdm_tablas.h"
#include "devices/ticket_reports.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

namespace korban::invoicing {

using store::DataSetState;
using store::TTzDbf;
namespace texts = budget_texts;

namespace {

// Trimmed, so padded fixed-width fields compare and display without trailing blanks.
QString fieldText(TTzDbf& t, const char* field) { return QString::fromStdString(t.FieldByName(field).AsString()).trimmed(); }

// A whole number typed in a box: empty is 0; anything else that is not digits is nothing.
std::optional<long long> wholeNumber(const QString& text) {
    // Examples: " 7 " gives 7, "" gives 0, "abc" and "-3" give nothing, and "+4" also gives
    // nothing even though toLongLong accepts it.
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const long long value = t.toLongLong(&ok);
    if (!ok || value < 0 || t.startsWith('+')) return std::nullopt;
    return value;
}

// Tells the line entry which line fields hold the line number, tax class and price, and what to
// copy when an article is chosen.
catalogue::LineLayout budgetLineLayout(const BudgetSettings& settings, TTzDbf& header) {
    catalogue::LineLayout layout;
    layout.lineNumber = "N_LINEA";
    layout.taxClass = "T_IVA";
    layout.price = "PVP_EU";
    const catalogue::CatalogueSettings rates = settings.catalogue;
    // The header is captured by reference, so each call reads the header's FECHA as it is at that
    // moment; IVA takes the rate for the article's tax class, not the class itself.
    layout.fromArticle = [rates, &header](TTzDbf& article, TTzDbf& line) {
        line.FieldByName("FECHA").SetAsDate(header.FieldByName("FECHA").AsDate());
        line.FieldByName("IVA").SetAsInteger(rates.rate(article.FieldByName("IVA").AsInteger()));
        line.FieldByName("PVP_EU").SetAsString(article.FieldByName("PVP0_EU").AsString());
        line.FieldByName("COSTO_EU").SetAsString(article.FieldByName("COSTO_EU").AsString());
    };
    // Recomputed before every store: quantity 3 and price 1.50 give IMPORTE_EU "4.50", rounded to
    // two decimals.
    layout.beforeStore = [](TTzDbf& line) {
        const data::Money quantity = data::Money::parse(line.FieldByName("CANTIDAD").AsString());
        const data::Money price = data::Money::parse(line.FieldByName("PVP_EU").AsString());
        line.FieldByName("IMPORTE_EU").SetAsString(quantity.times(price).text(2));
    };
    return layout;
}

}  // namespace

// operatorFixed needs exactly "S", while fixedPrices holds unless the value is exactly "N", so an
// empty setting means fixed prices.
BudgetSettings BudgetSettingsOf(const app::WorkstationState& state) {
    BudgetSettings s;
    s.catalogue = catalogue::SettingsOf(state);
    s.workDate = state.work_date;
    s.workYear = state.work_year;
    s.operatorNumber = state.operator_number;
    s.operatorFixed = state.operator_fixed == "S";
    s.fixedPrices = state.fixed_prices != "N";
    s.taxRegime = state.tax_regime;
    return s;
}

BudgetModel::BudgetModel(data::TDM_TABLAS& tables, BudgetSettings settings, ui::MessageService& messages,
                         QObject* parent)
    : QObject(parent), tables_(tables), settings_(std::move(settings)), messages_(messages) {}

// In Catch mode a failing cancel or unlock cannot throw out of the destructor. The line entry is
// destroyed before the table uses, which are released in reverse of their opening order.
BudgetModel::~BudgetModel() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        if (lines_) lines_->cancelLine();
        if (opened_ && headers().State() != DataSetState::Browse) headers().Cancel();
        unlockBudget();
    } catch (const std::exception&) {
    }
    lines_.reset();
    while (!uses_.empty()) uses_.pop_back();   // the headers first, the control record last
}

TTzDbf& BudgetModel::headers() const { return tables_.TB_PRE_CAB; }

// The tables are opened in this order so that TB_CONTROL is released last.
bool BudgetModel::open() {
    const struct {
        TTzDbf* table;
        const char* message;
    } order[] = {
        {&tables_.TB_CONTROL, "Se ha producido un Error: No se puede abrir el Fichero de Parámetros."},
        {&tables_.TB_FPAGOS, "Se ha producido un Error: No se puede abrir el Fichero de Formas de Pago."},
        {&tables_.TB_CLIENTES, "Se ha producido un Error: No se puede abrir el Fichero de Clientes."},
        {&tables_.TB_FAMILIAS, "Se ha producido un Error: No se puede abrir el Fichero de Familias de Artículos."},
        {&tables_.TB_ARTICULOS, "Se ha producido un Error: No se puede abrir el Fichero de Artículos."},
        {&tables_.TB_PRE_DET, "Se ha producido un Error: No se puede abrir el Fichero de Presupuestos Detalle."},
        {&tables_.TB_PRE_CAB, "Se ha producido un Error: No se puede abrir el Fichero de Presupuestos Cab."},
    };
    for (const auto& t : order) {
        uses_.push_back(std::make_unique<catalogue::TableUse>(*t.table));
        // On the first table that fails, the uses opened so far are released, newest first, and
        // that table's message is shown.
        if (!uses_.back()->ok()) {
            status_ = texts::kClosed;
            while (!uses_.empty()) uses_.pop_back();
            return failed(QString::fromUtf8(t.message));
        }
    }
    // The searches in leaveClient and findBudget use FindExact, which looks things up through
    // these tags.
    tables_.TB_ARTICULOS.SetOrderToTag("DATOS_A1");
    tables_.TB_CLIENTES.SetOrderToTag("DATOS_C1");
    headers().SetOrderToTag("DATOS_1");
    // The form opens on the last budget in DATOS_1 order.
    headers().Last();
    lines_ = std::make_unique<catalogue::LineEntry>(tables_, tables_.TB_PRE_DET, tables_.TB_ARTICULOS,
                                                     budgetLineLayout(settings_, headers()), messages_, this);
    // Changes in the lines reach the form through the model's own changed signal.
    connect(lines_.get(), &catalogue::LineEntry::linesChanged, this, &BudgetModel::changed);
    attachLines();
    opened_ = true;
    setState(State::Consulta, texts::kBrowsing);
    return true;
}

// Always returns false, so callers can report and fail in one return statement.
bool BudgetModel::failed(const QString& text) {
    messages_.error(texts::kIncomplete, text);
    return false;
}

// Not Eof: Last() leaves it set on the last record.
bool BudgetModel::hasBudget() const { return opened_ && !headers().IsEmpty(); }

// The stored N_ALBARAN is combined with the work year, for example number 42 in year
// settings_.workYear.
QString BudgetModel::numberText() const {
    if (!hasBudget()) return {};
    return documentNumber(settings_.workYear, static_cast<long>(headers().FieldByName("N_ALBARAN").AsInteger()));
}

void BudgetModel::setState(State state, const QString& status) {
    state_ = state;
    status_ = status;
    emit changed();
}

// With no budget the key is empty, which leaves the grid without lines.
void BudgetModel::attachLines() { lines_->attach(hasBudget() ? headers().KeyText("C_ALBARAN") : std::string()); }

int BudgetModel::rate(int taxClass) const { return settings_.catalogue.rate(taxClass); }

QString BudgetModel::netLabel(int taxClass) const { return QStringLiteral("Neto %1%").arg(rate(taxClass)); }

QString BudgetModel::taxLabel(int taxClass) const { return devices::TaxCaption(settings_.taxRegime, rate(taxClass)); }

int BudgetModel::discount() const {
    return hasBudget() ? static_cast<int>(headers().FieldByName("DTO").AsInteger()) : 0;
}

// Tax classes are numbered 1 to 4, so byClass[0] is not passed on; percent is the header discount.
BudgetAmounts BudgetModel::amounts(int percent) const {
    const auto& byClass = lines_->totals().byClass;
    return BudgetAmountsOf({byClass[1], byClass[2], byClass[3], byClass[4]}, settings_.catalogue.vatRates, percent);
}

// ---- Locks ----

bool BudgetModel::lockBudget() {
    // Fails when another workstation holds the record. The record number is kept so the unlock
    // still finds this record after the cursor has moved.
    if (!headers().RLock()) {
        messages_.warning(texts::kIncomplete, texts::kBusy);
        return false;
    }
    locked_ = headers().RecNo();
    return true;
}

void BudgetModel::unlockBudget() {
    // locked_ 0 means no lock is held, which makes a second call harmless.
    if (locked_ != 0 && opened_) headers().UnLock(locked_);
    locked_ = 0;
}

// ---- Browsing ----

BudgetModel::Box BudgetModel::firstHeaderBox() const { return settings_.operatorFixed ? Box::Client : Box::Operator; }

// next_line is reset so the new budget's lines are numbered from the start.
BudgetModel::Box BudgetModel::newBudget() {
    if (editing() || !opened_) return Box::None;
    tables_.next_line = 0;
    // Stored at once, with its number, so that it can be locked like any budget being changed.
    headers().Append();
    headers().FieldByName("OPERADOR").SetAsInteger(settings_.operatorNumber);
    headers().FieldByName("FECHA").SetAsDate(settings_.workDate);
    // If posting or locking fails, the append is undone and the form stays in Consulta.
    if (!headers().Post() || !lockBudget()) {
        headers().Cancel();
        return Box::None;
    }
    // Edit follows the Post so the header stays open for the box rules.
    headers().Edit();
    creating_ = true;
    attachLines();
    setState(State::Edicion, texts::kAdding);
    return firstHeaderBox();
}

BudgetModel::Box BudgetModel::modifyBudget() {
    if (editing()) return Box::None;
    if (!hasBudget()) {
        messages_.information(texts::kIncomplete, texts::kNoneToModify);
        return Box::None;
    }
    if (!lockBudget()) return Box::None;
    headers().Edit();   // read again from the file, now that nobody else can change it
    creating_ = false;
    attachLines();
    setState(State::Edicion, texts::kModifying);
    return firstHeaderBox();
}

// The question names the stored number, and the lock is taken only after the user agrees.
bool BudgetModel::deleteBudget() {
    if (editing()) return false;
    if (!hasBudget()) {
        messages_.information(texts::kIncomplete, texts::kNoneToDelete);
        return false;
    }
    const QString number = fieldText(headers(), "N_ALBARAN");
    if (!messages_.askYesNo(QStringLiteral("Aviso de Borrado"), texts::kDeleteQuestion + number)) return false;
    if (!lockBudget()) return false;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        headers().Delete();   // the data module deletes its lines with it
    } catch (const std::exception& e) {
        // The lock is released whether the delete succeeds or fails.
        unlockBudget();
        return failed(QStringLiteral("No se ha podido borrar el presupuesto %1:\n%2").arg(number, QString::fromUtf8(e.what())));
    }
    unlockBudget();
    attachLines();
    emit changed();
    return true;
}

// step -1 moves to the previous budget and 1 to the next, in DATOS_1 order.
void BudgetModel::moveBudget(int step) {
    if (editing() || !hasBudget()) return;
    headers().MoveBy(step);
    attachLines();
    emit changed();
}

void BudgetModel::firstBudget() {
    if (editing() || !opened_) return;
    headers().First();
    attachLines();
    emit changed();
}

void BudgetModel::lastBudget() {
    if (editing() || !opened_) return;
    headers().Last();
    attachLines();
    emit changed();
}

// Empty text, "0" and non-numbers find nothing; if the number is not found, the cursor returns to
// where it was.
bool BudgetModel::findBudget(const QString& number) {
    if (editing() || !opened_) return false;
    const std::optional<long long> n = wholeNumber(number);
    if (!n || *n == 0) return false;
    const store::Bookmark here = headers().GetBookmark();
    if (!headers().FindExact(std::to_string(*n))) {
        if (here.valid()) headers().GotoBookmark(here);
        return false;
    }
    attachLines();
    emit changed();
    return true;
}

// ---- The header ----

bool BudgetModel::leaveOperator(const QString& text) {
    // Accepts 0 to 10. On a refusal OPERADOR is set to 0 and changed is emitted, so the box shows
    // 0 while the focus stays in it.
    const std::optional<long long> n = wholeNumber(text);
    if (!n || *n > 10) {
        messages_.warning(texts::kBadValue, texts::kOperatorRange);
        headers().FieldByName("OPERADOR").SetAsInteger(0);
        emit changed();
        return false;
    }
    headers().FieldByName("OPERADOR").SetAsInteger(*n);
    return true;
}

// Codes from 0 to 999999 are accepted; 0 means no client and skips the lookup.
bool BudgetModel::leaveClient(const QString& text) {
    const std::optional<long long> code = wholeNumber(text);
    if (!code || *code > 999999) {
        messages_.warning(texts::kBadValue, QStringLiteral("\"%1\" no es un código de cliente.").arg(text.trimmed()));
        return false;
    }
    if (*code != 0 && !tables_.TB_CLIENTES.FindExact(std::to_string(*code))) {
        messages_.warning(texts::kBadValue,
                          QStringLiteral("No existe ningún cliente con el código %1.\n"
                                         "Búsquelo con F10, créelo con Ins o deje 0 si el presupuesto no es para un cliente.")
                              .arg(*code));
        return false;
    }
    headers().FieldByName("CLIENTE").SetAsInteger(*code);
    // The header is stored as soon as the client is accepted. Line entry then starts on a new line
    // when there are none, or on the first line when there are some.
    storeHeader(discount());
    if (lines_->lines().IsEmpty()) {
        lines_->newLine();
    } else {
        lines_->lines().First();
        lines_->editLine();
    }
    freeLine_ = false;
    emit changed();
    return true;
}

QString BudgetModel::clientName() const {
    if (!hasBudget()) return {};
    return fieldText(headers(), "NOMBRE");
}

// The header with the amounts of the stored lines and the discount, stored and kept in edit
// under this workstation's lock.
void BudgetModel::storeHeader(int percent) {
    // Post writes the amounts and the following Edit reopens the record, so the header stays in
    // edit under the lock held since newBudget or modifyBudget.
    if (headers().State() == DataSetState::Browse) headers().Edit();
    WriteBudgetAmounts(headers(), amounts(percent), settings_.catalogue.vatRates, percent);
    headers().Post();
    headers().Edit();
}

void BudgetModel::cancelBudget() {
    if (!editing()) return;
    lines_->cancelLine();
    // A new budget was already stored by newBudget, so cancelling deletes it, together with its
    // lines, and moves to the last budget.
    if (creating_) {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        try {
            headers().Cancel();
            headers().Delete();   // with the lines typed so far; its number stays used
        } catch (const std::exception&) {
        }
        unlockBudget();
        headers().Last();
    } else {
        // For a changed budget the typed header values are dropped, but stored lines stay; the
        // amounts are recomputed from them, using the discount from the file, before the lock is
        // released.
        headers().Cancel();
        lines_->refresh();
        storeHeader(discount());
        headers().Cancel();
        unlockBudget();
    }
    creating_ = false;
    attachLines();
    setState(State::Consulta, texts::kBrowsing);
}

// ---- The lines ----

BudgetModel::Box BudgetModel::leaveReference(const QString& text) {
    // Empty and unknown references keep the focus. Free text, or a found article when prices are
    // not fixed, goes on to the description. Otherwise the line is stored at once and the focus
    // returns to Quantity.
    const catalogue::LineEntry::Lookup found = lines_->setReference(text);
    switch (found) {
    case catalogue::LineEntry::Lookup::Empty: return Box::Reference;
    case catalogue::LineEntry::Lookup::NotFound:
        freeLine_ = false;
        messages_.information(QStringLiteral("Información"), QString::fromUtf8(data::kUnknownArticleText));
        emit changed();
        return Box::Reference;
    case catalogue::LineEntry::Lookup::FreeText: freeLine_ = true; break;
    case catalogue::LineEntry::Lookup::Found: freeLine_ = !settings_.fixedPrices; break;
    }
    emit changed();
    if (freeLine_) return Box::Description;
    return completeLine() ? Box::Quantity : Box::Reference;
}

// If the line entry refuses the line, nothing is stored and the form is refreshed to show the
// refusal.
bool BudgetModel::completeLine() {
    if (!lines_->storeLine()) {
        emit changed();
        return false;
    }
    // Each stored line updates the header totals and opens a fresh line.
    storeHeader(discount());
    lines_->newLine();
    freeLine_ = false;
    emit changed();
    return true;
}

// The unfinished line is discarded and the focus goes to the discount, the last box of a budget.
BudgetModel::Box BudgetModel::escapeLine() {
    lines_->cancelLine();
    freeLine_ = false;
    emit changed();
    return Box::Discount;
}

// Accepts 0 to 99. For example, "15" cancels the pending line, stores the header with a 15%
// discount, releases the lock and returns to Consulta.
bool BudgetModel::leaveDiscount(const QString& text) {
    const std::optional<long long> percent = wholeNumber(text);
    if (!percent || *percent > 99) {
        messages_.warning(texts::kBadValue, QStringLiteral("El descuento es un número entero de 0 a 99."));
        return false;
    }
    lines_->cancelLine();
    lines_->refresh();
    storeHeader(static_cast<int>(*percent));
    // storeHeader left the record in edit, so this Cancel only closes that edit.
    headers().Cancel();   // nothing left to write: the header is stored
    unlockBudget();
    creating_ = false;
    attachLines();
    setState(State::Consulta, texts::kBrowsing);
    return true;
}

// ---- Printing and closing ----

std::unique_ptr<reports::BandedReport> BudgetModel::printReport() {
    // There is nothing to print while editing, with no budget, or for a budget without lines.
    if (editing() || !hasBudget() || lines_->lines().IsEmpty()) return nullptr;
    return MakeBudgetReport(tables_, settings_, *lines_);
}

// The window may close only in Consulta; otherwise the user is warned and closing is refused.
bool BudgetModel::mayClose() {
    if (!editing()) return true;
    messages_.warning(texts::kIncomplete, texts::kCannotClose);
    return false;
}

}  // namespace korban::invoicing
