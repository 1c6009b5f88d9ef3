// The data module's handles: their files, field lists, tags, formats and lock-failure
// handlers, and the rules every numbered or stock-moving record shares.
#include "tdm_tablas.h"

#include "key_cursor.h"
#include "rule_support.h"

#include "store/errors.h"
#include "store/file_io.h"

#include <algorithm>

namespace korban::data {

using detail::KeyLease;
using detail::moneyOf;
using detail::RecordLockScope;
using detail::setMoney;
using store::DataSetState;
using store::TTzDbf;
using store::TTzField;

namespace fs = std::filesystem;

TDM_TABLAS::TDM_TABLAS(const WorkstationState& state)
    : state_(state), keyCursors_(std::make_unique<detail::KeyCursors>()) {
    configureHandles();
    attachMasterRules();
    attachSaleRules();
    attachDocumentRules();
    attachCalculatedFields();
    // Last, so that a rule that runs while a handle closes still has the handle's cursor.
    for (TTzDbf* t : Handles())
        detail::addHandler(t->BeforeClose, [this](TTzDbf& h) { keyCursors_->release(h); });
}

TDM_TABLAS::~TDM_TABLAS() {
    // Close in reverse order so that no rule of a closing handle finds a neighbour half gone.
    auto handles = Handles();
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        try {
            (*it)->Close();
        } catch (...) {
        }
    }
    keyCursors_->releaseAll();
}

std::vector<TTzDbf*> TDM_TABLAS::Handles() {
    return {&TB_CONTROL,    &TB_FAMILIAS,    &TEMP_FAMILIAS, &TB_CLIENTES,    &TB_PROVEEDORES, &TB_FPAGOS,
            &TB_ARTICULOS,  &TEMP_ARTICULOS, &TB_ENLACES,    &TB_IMPAGADOS,   &TB_PAGADOS,     &TB_CDTO_CAB,
            &TB_CDTO_DET,   &TB_CDTO_DET2,   &TB_CDTO_DET3,  &TEMP_CDTO_DET,  &TB_PRE_CAB,     &TB_PRE_DET,
            &TB_COMPRAS_CAB, &TB_COMPRAS_DET, &TB_FAC_CDTO,  &TB_PAGOS,       &TB_CAJA,        &TB_TRASPASO,
            &TB_CMESAS1,    &TB_CMESAS2,     &TB_CMESAS3,    &TB_CMESAS4,     &TB_MESAS1,      &TB_MESAS2,
            &TB_MESAS3,     &TB_MESAS4,      &temp};
}

TTzDbf& TDM_TABLAS::Handle(std::string_view name) {
    for (TTzDbf* t : Handles())
        if (t->Name() == name) return *t;
    throw std::out_of_range("no table handle " + std::string(name));
}

TTzField& TDM_TABLAS::Field(std::string_view qualifiedName) {
    // The longest handle name first: "TB_CDTO_DET2CANTIDAD" belongs to TB_CDTO_DET2.
    auto handles = Handles();
    std::stable_sort(handles.begin(), handles.end(),
                     [](const TTzDbf* a, const TTzDbf* b) { return a->Name().size() > b->Name().size(); });
    for (TTzDbf* t : handles) {
        const std::string& name = t->Name();
        if (qualifiedName.size() <= name.size() || qualifiedName.substr(0, name.size()) != name) continue;
        if (TTzField* f = t->FindField(qualifiedName.substr(name.size()))) return *f;
    }
    throw std::out_of_range("no open field object " + std::string(qualifiedName));
}

fs::path TDM_TABLAS::FileOf(const TTzDbf& handle) const {
    const TableDef& def = *defs_.at(&handle);
    switch (def.folder) {
        case TableFolder::Data: return state_.dataFolder() / def.file;
        case TableFolder::Year: return state_.yearFolder() / def.file;
        case TableFolder::App: break;
    }
    return state_.appFolder() / (def.file + state_.workstationTag() + ".dbf");
}

std::unique_ptr<TTzDbf> TDM_TABLAS::YearReader(std::string_view handle, int year) const {
    const TableDef& def = tableDef(handle);
    if (def.folder != TableFolder::Year) return nullptr;
    // A year folder copied from another system may spell the file in other capitals.
    const fs::path file = store::resolveCaseInsensitive((state_.dataFolder() / std::to_string(year) / def.file).string());
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) return nullptr;
    auto reader = std::make_unique<TTzDbf>(def.handle);
    reader->DbfFileName = file.string();
    reader->DbfFields = def.fields;
    reader->IndexList = def.tags;
    reader->HideDeletedRecs = true;
    reader->AutoCalcFields = false;
    reader->CreateIfNotFound = false;
    // Read only, unless the index must first be built from the tags, as any opening would.
    reader->ReadOnly = fs::exists(store::resolveCaseInsensitive(fs::path(file).replace_extension(".mdx").string()), ignored);
    reader->TableLang = store::TableLanguage::tlOem;
    return reader;
}

void TDM_TABLAS::configureHandles() {
    // Every shared write waits for the lock in 100 ms steps without limit. The sale lines
    // also refresh between attempts (inside a post, a refresh only reads again what other
    // workstations appended; the line being posted stays).
    const TTzDbf::LockEvent waitAndRetry = [](TTzDbf&, bool& retry) {
        detail::lockWait();
        retry = true;
    };
    for (TTzDbf* t : Handles()) {
        const TableDef& def = tableDef(t->Name());
        defs_[t] = &def;
        t->DbfFields = def.fields;
        t->IndexList = def.tags;
        t->HideDeletedRecs = def.hideDeleted;
        t->AutoCalcFields = def.autoCalc;
        t->TableLang = store::TableLanguage::tlOem;
        for (const CalcFieldDef& c : def.calculated) t->AddCalculatedField(c.name, c.type, c.size, c.decimals);
        t->BeforeOpen = [this](TTzDbf& h) { h.DbfFileName = FileOf(h).string(); };
        t->AfterOpen = [this](TTzDbf& h) { applyFormats(h); };
        t->OnALockFailedOnInsert = waitAndRetry;
        t->OnRLockFailedOnPost = waitAndRetry;
        t->OnRLockFailedOnDelete = waitAndRetry;
        t->OnRLockFailedOnRestore = waitAndRetry;
    }
    TB_CDTO_DET.OnALockFailedOnInsert = [](TTzDbf& h, bool& retry) {
        detail::lockWait();
        h.Refresh();
        retry = true;
    };
    // The scratch table starts empty at every opening, with a fresh index.
    temp.BeforeOpen = [this](TTzDbf& h) {
        const fs::path file = FileOf(h);
        std::error_code ignored;
        fs::remove(file, ignored);
        fs::remove(fs::path(file).replace_extension(".mdx"), ignored);
        h.DbfFileName = file.string();
    };
}

namespace {

void setFormats(TTzDbf& t, std::initializer_list<const char*> fields, const char* edit, const char* display) {
    for (const char* name : fields)
        if (TTzField* f = t.FindField(name)) {
            f->EditFormat = edit;
            f->DisplayFormat = display;
        }
}

}  // namespace

void TDM_TABLAS::applyFormats(TTzDbf& t) {
    for (int i = 0; i < t.FieldCount(); ++i) {
        TTzField& f = t.Fields(i);
        if (f.DataType() != store::FieldType::Date) continue;
        f.DisplayFormat = "dd/mm/yyyy";
        f.EditFormat = "99/99/9999;1; ";
    }
    const bool decimals = state_.quantityDecimals();
    const char* qtyEdit = decimals ? "###0.00" : "###0";
    const char* qtyShow = decimals ? "#,##0.00" : "#,##0";
    const char* stockEdit = decimals ? "####0.00" : "####0";
    const char* stockShow = decimals ? "##,##0.00" : "##,##0";
    const std::string& name = t.Name();
    if (name == "TB_PRE_DET" || name == "TB_COMPRAS_DET") setFormats(t, {"CANTIDAD"}, qtyEdit, qtyShow);
    if (name == "TB_ARTICULOS") {
        setFormats(t, {"STOCK_M"}, qtyEdit, qtyShow);
        setFormats(t, {"EXISTENCIA", "STOCK_I"}, stockEdit, stockShow);
        setFormats(t, {"COSTO_EU", "PVP0_EU", "VALOR_EU", "VALOR_V_EU"}, "#######0.00", "##,###,##0.00");
        setFormats(t, {"COSTOI_EU", "PVP_EU"}, "########0.00", "###,###,##0.00");
    }
    if (name == "TB_CONTROL") {
        setFormats(t, {"N_CREDITO", "N_CREDITOB", "N_PRESUP", "N_FACT_CO", "N_FACT_CR", "N_FAMILIAS", "N_CLIENTES",
                       "N_PROVEEDO", "N_FPAGO", "N_ARTICULO"},
                   "#####0", "###,##0");
        setFormats(t, {"IVAF"}, "#0", "#0");
    }
    if (name == "TB_CONTROL" || name == "TB_CDTO_CAB" || name == "TB_PRE_CAB" || name == "TB_FAC_CDTO")
        setFormats(t, {"IVA1", "IVA2", "IVA3", "IVA4"}, "#0", "#0");
    setFormats(t, {"COD_POSTAL", "CODPOSTAL", "CODPOS"}, "00000", "00000");
}

// ---------------------------------------------------------------- shared rules

std::string TDM_TABLAS::yearKey() const { return std::to_string(state_.workYear()); }

void TDM_TABLAS::inform(const std::string& text) {
    if (OnInformation) OnInformation(text);
    else store::notifyUser(text);
}

KeyLease TDM_TABLAS::byKey(TTzDbf& owner) {
    const TableDef& def = *defs_.at(&owner);
    const std::string& first = def.tags.front();
    return keyCursors_->lease(owner, first.substr(0, first.find(',')), FileOf(owner).string());
}

bool TDM_TABLAS::changeRecord(TTzDbf& owner, const std::string& key, const std::function<void(TTzDbf&)>& change) {
    KeyLease cursor = byKey(owner);
    if (!cursor.seek(key)) return false;
    bool posted = false;
    {
        RecordLockScope lock(*cursor);
        // Edit reads the record again from disk, now that no other workstation can change it.
        cursor->Edit();
        try {
            change(*cursor);
            posted = cursor->Post();
        } catch (...) {
            if (cursor->State() != DataSetState::Browse) cursor->Cancel();
            throw;
        }
    }
    if (posted) cursor.showChange();
    return posted;
}

// One walk of a key cursor in code order: a seek per article would open a cursor per article
// while the form's handle is closed.
int TDM_TABLAS::ResetStock(bool initialToo, const std::function<void(int)>& step) {
    KeyLease cursor = byKey(TB_ARTICULOS);
    int done = 0;
    for (cursor->First(); !cursor->Eof(); cursor->Next()) {
        {
            RecordLockScope lock(*cursor);
            cursor->Edit();   // reads the record again under the lock
            try {
                cursor->FieldByName("EXISTENCIA").SetAsInteger(0);
                if (initialToo) cursor->FieldByName("STOCK_I").SetAsInteger(0);
                if (cursor->Post()) ++done;
            } catch (...) {
                if (cursor->State() != DataSetState::Browse) cursor->Cancel();
                throw;
            }
        }
        if (step) step(done);
    }
    if (TB_ARTICULOS.Active() && TB_ARTICULOS.State() == DataSetState::Browse && !TB_ARTICULOS.IsEmpty())
        TB_ARTICULOS.Refresh();   // a form showing an article reads its new stock
    return done;
}

// Counters hold the last number given out; the record's new number is counter + 1, written
// back at once under the control record's lock, so two workstations never share a number and
// a creation that is later cancelled still uses its number up.
std::optional<std::int64_t> TDM_TABLAS::takeNumber(const char* counter) {
    std::optional<std::int64_t> number;
    changeRecord(TB_CONTROL, yearKey(), [&](TTzDbf& control) {
        TTzField& field = control.FieldByName(counter);
        number = field.AsInteger() + 1;
        field.SetAsInteger(*number);
    });
    return number;
}

std::optional<std::int64_t> TDM_TABLAS::peekNumber(const char* counter) {
    KeyLease control = byKey(TB_CONTROL);
    if (!control.seek(yearKey())) return std::nullopt;
    return control->FieldByName(counter).AsInteger() + 1;
}

void TDM_TABLAS::checkDuplicate(TTzDbf& handle, const char* keyField) {
    const std::string key = handle.KeyText(keyField);
    if (handle.State() == DataSetState::Edit) {
        auto it = editKeys_.find(&handle);
        if (it != editKeys_.end() && it->second == key) return;
    }
    // The handle being posted cannot move without posting itself, so the key cursor seeks the
    // key on the code tag, whatever order the form keeps. A handle opened exclusive is
    // rewriting its file as a whole and has no second cursor to ask.
    if (handle.Exclusive()) return;
    KeyLease probe = byKey(handle);
    const bool found = probe->Find(key);
    if (found && (handle.State() == DataSetState::Insert || probe->RecNo() != handle.RecNo()))
        throw DuplicateRecord("Registro duplicado. El valor: " + key + " ya existe en la tabla!!!");
}

// A bar that never books goods receipts sells its stock far below zero; once the stock no longer
// fits its field it stays at the field's limit, so a sale never fails on the stock figure.
bool TDM_TABLAS::moveStock(std::int64_t code, Money delta, const std::function<void(TTzDbf&)>& extra) {
    return changeRecord(TB_ARTICULOS, std::to_string(code), [&](TTzDbf& article) {
        TTzField& stock = article.FieldByName("EXISTENCIA");
        setMoney(stock, detail::clampToField(stock, moneyOf(stock) + delta));
        if (extra) extra(article);
    });
}

// The lines are reached from the document's key on the lines' first tag through a key cursor,
// so a lines handle that a form scoped to another document, filtered or ordered otherwise still
// loses every line of the deleted document. Lines already deleted are left alone, so their
// stock is never given back twice.
void TDM_TABLAS::deleteLines(TTzDbf& lines, const std::string& key, const std::function<bool(TTzDbf&)>& belongs,
                             const std::function<void(TTzDbf&)>& giveBack) {
    KeyLease cursor = byKey(lines);
    std::vector<std::uint32_t> doomed;
    if (cursor->RecordCount() == 0) return;
    for (bool found = cursor->Find(key); found && !cursor->Eof(); cursor->Next()) {
        if (cursor->KeyText("N_ALBARAN") != key) break;
        if (belongs(*cursor)) doomed.push_back(cursor->RecNo());
    }
    for (std::uint32_t recno : doomed) {
        cursor->Go(recno);
        if (cursor->Deleted()) continue;
        giveBack(*cursor);
        cursor->Delete();
    }
    // A form that showed one of them shows its lines from the start again.
    if (lines.Active() && lines.State() == DataSetState::Browse &&
        std::find(doomed.begin(), doomed.end(), lines.RecNo()) != doomed.end())
        lines.First();
}

void TDM_TABLAS::numberDocument(TTzDbf& header, const char* counter) {
    const auto number = takeNumber(counter);
    if (!number) return;
    header.FieldByName("N_ALBARAN").SetAsInteger(*number);
    header.FieldByName("C_ALBARAN").SetAsString(std::to_string(*number));
}

void TDM_TABLAS::stampParty(TTzDbf& header, const char* codeField, const char* textField, TTzDbf& parties) {
    const std::int64_t code = header.FieldByName(codeField).AsInteger();
    header.FieldByName(textField).SetAsString(std::to_string(code));
    if (code == 0) return;
    const store::Date date = header.FieldByName("FECHA").AsDate();
    changeRecord(parties, std::to_string(code), [&](TTzDbf& p) { p.FieldByName("ULT_COMPRA").SetAsDate(date); });
}

void TDM_TABLAS::deleteNumberedLines(TTzDbf& header, TTzDbf& lines, const std::function<void(TTzDbf&)>& giveBack) {
    const std::int64_t number = header.FieldByName("N_ALBARAN").AsInteger();
    deleteLines(lines, header.KeyText("C_ALBARAN"),
                [number](TTzDbf& line) { return line.FieldByName("N_ALBARAN").AsInteger() == number; }, giveBack);
}

}  // namespace korban::data
