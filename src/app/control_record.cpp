#include "control_record.h"

#include "settings.h"
#include "text_helpers.h"

#include <filesystem>
#include <stdexcept>

namespace korban::app {

namespace {

std::vector<std::string> numbered(const std::string& prefix, int from, int to, bool twoDigits = false) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i)
        names.push_back(prefix + (twoDigits && i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

const std::vector<std::string>& copiedFields() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> f = {"EMPRESA", "DOMICILIO", "POBLACION", "COD_POSTAL", "PROVINCIA", "TELEFONO",
                                      "FAX",     "CIF",       "IVAF",      "BUSQUEDA",   "IMPUESTO",  "ACCESO",
                                      "CABECERA1", "CABECERA2", "MODO",    "N_FAMILIAS", "N_CLIENTES", "N_PROVEEDO",
                                      "N_FPAGO", "N_ARTICULO", "RESOLUCION"};
        for (const auto& group : {numbered("IVA", 1, 4), numbered("FINAL", 1, 3), numbered("MESAS", 1, 4),
                                  numbered("DMESAS", 1, 4), numbered("IMESAS", 1, 4), numbered("EMP", 1, 10),
                                  numbered("ACCESO", 1, 10, true)})
            f.insert(f.end(), group.begin(), group.end());
        return f;
    }();
    return fields;
}

std::string value(const ControlRecord& record, const std::string& field) {
    const auto it = record.find(field);
    return it == record.end() ? std::string() : it->second;
}

}  // namespace

ControlRecord NewYearControlRecord(const ControlRecord& previous, int year) {
    ControlRecord record;
    record["REFERENCIA"] = std::to_string(year);
    for (const std::string& field : copiedFields()) record[field] = value(previous, field);
    for (const char* counter : {"N_PRESUP", "N_CREDITO", "N_CREDITOB", "N_FACT_CO", "N_FACT_CR"}) record[counter] = "0";
    return record;
}

ControlRecord FirstYearControlRecord(int year) {
    ControlRecord record;
    record["REFERENCIA"] = std::to_string(year);
    for (const char* zero : {"IVA1", "IVA2", "IVA3", "IVA4", "IVAF", "N_CREDITO", "N_FACT_CO", "N_FACT_CR"})
        record[zero] = "0";
    for (const char* empty : {"EMPRESA", "DOMICILIO", "POBLACION", "COD_POSTAL", "PROVINCIA", "TELEFONO", "FAX", "CIF",
                              "ACCESO"})
        record[empty] = "";
    record["IMPUESTO"] = "P";
    record["BUSQUEDA"] = "R";
    record["MODO"] = "I";
    return record;
}

void FillStateFromControl(const ControlRecord& record, WorkstationState& state) {
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        state.zone_tables[i] = value(record, "MESAS" + n);
        state.zone_names[i] = value(record, "DMESAS" + n);
        state.zone_increase[i] = value(record, "IMESAS" + n);
        state.vat_rates[i] = ParseInteger(value(record, "IVA" + n)).value_or(0);
    }
    state.search_mode = value(record, "BUSQUEDA");
    state.tax_regime = value(record, "IMPUESTO");
    state.price_mode = value(record, "MODO");
    state.master_password = Trim(value(record, "ACCESO"));
    state.company_name = Trim(value(record, "EMPRESA"));
}

void ApplyControlDefaults(WorkstationState& state) {
    for (int i = 0; i < 4; ++i) {
        state.zone_tables[i] = "0";
        state.zone_increase[i] = "0";
        state.zone_names[i] = "ZONA " + std::to_string(i + 1);
        state.vat_rates[i] = 0;
    }
    state.drawer_after_sale = "N";
    state.search_mode = "R";
    state.tax_regime = "P";
    state.price_mode = "I";
    state.master_password.clear();
}

const std::vector<std::string>& ControlFieldList() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> f = {"REFERENCIA, C, 4, 0"};
        for (const auto& n : numbered("IVA", 1, 4)) f.push_back(n + ", N, 2, 0");
        f.push_back("IVAF, N, 2, 0");
        for (const char* n : {"N_CREDITO", "N_CREDITOB", "N_PRESUP", "N_FACT_CO", "N_FACT_CR"})
            f.push_back(std::string(n) + ", N, 8, 0");
        f.insert(f.end(), {"N_FAMILIAS, N, 3, 0", "N_CLIENTES, N, 6, 0", "N_PROVEEDO, N, 6, 0", "N_FPAGO, N, 3, 0",
                           "N_ARTICULO, N, 6, 0", "EMPRESA, C, 40, 0", "DOMICILIO, C, 40, 0", "POBLACION, C, 40, 0",
                           "COD_POSTAL, N, 5, 0", "PROVINCIA, C, 30, 0", "TELEFONO, N, 9, 0", "FAX, N, 9, 0",
                           "CIF, C, 13, 0", "BUSQUEDA, C, 1, 0", "RESOLUCION, C, 1, 0", "ACCESO, C, 10, 0",
                           "CABECERA1, C, 40, 0", "CABECERA2, C, 40, 0"});
        for (const auto& n : numbered("FINAL", 1, 3)) f.push_back(n + ", C, 40, 0");
        f.insert(f.end(), {"IMPUESTO, C, 1, 0", "EAN, L, 1, 0"});
        for (const auto& n : numbered("EMP", 1, 10)) f.push_back(n + ", C, 25, 0");
        for (const auto& n : numbered("ACCESO", 1, 10, true)) f.push_back(n + ", C, 10, 0");
        for (const auto& n : numbered("ART", 1, 4)) f.push_back(n + ", C, 40, 0");
        f.push_back("MODO, C, 1, 0");
        for (const auto& n : numbered("MESAS", 1, 4)) f.push_back(n + (n == "MESAS4" ? ", N, 4, 0" : ", N, 3, 0"));
        for (const auto& n : numbered("DMESAS", 1, 4)) f.push_back(n + ", C, 30, 0");
        for (const auto& n : numbered("IMESAS", 1, 4)) f.push_back(n + (n == "IMESAS4" ? ", N, 4, 0" : ", N, 3, 0"));
        return f;
    }();
    return fields;
}

DbfControlRecordStore::Handle::Handle(const std::string& dataFolder) {
    table.DbfFileName = (std::filesystem::path(dataFolder) / "control.dbf").string();
    table.DbfFields = ControlFieldList();
    table.IndexList = {"CONTROL_1,F,T,referencia", ""};
}

DbfControlRecordStore::DbfControlRecordStore(const std::string& dataFolder)
    : DbfControlRecordStore(std::make_unique<Handle>(dataFolder)) {}

void TableControlRecordStore::open() {
    table_.HideDeletedRecs = true;
    table_.Open();
}

void TableControlRecordStore::close() { table_.Close(); }

ControlRecord TableControlRecordStore::current() {
    ControlRecord record;
    for (int i = 0; i < table_.FieldCount(); ++i) {
        store::TTzField& field = table_.Fields(i);
        if (field.Kind() != store::FieldKind::Data) continue;
        const bool number = field.DataType() == store::FieldType::Numeric || field.DataType() == store::FieldType::Float;
        record[field.FieldName()] = number ? std::to_string(field.AsInteger()) : field.AsString();
    }
    return record;
}

std::optional<ControlRecord> TableControlRecordStore::find(int year) {
    if (!table_.Locate("REFERENCIA", {std::to_string(year)})) return std::nullopt;
    return current();
}

std::optional<ControlRecord> TableControlRecordStore::last() {
    std::optional<ControlRecord> best;
    for (table_.First(); !table_.Eof(); table_.Next()) {
        const std::string reference = table_.FieldByName("REFERENCIA").AsString();
        if (!best || reference >= best->at("REFERENCIA")) best = current();
    }
    return best;
}

void TableControlRecordStore::append(const ControlRecord& values) {
    table_.Append();
    try {
        for (const auto& [name, text] : values)
            if (store::TTzField* field = table_.FindField(name)) field->SetAsString(text);
    } catch (...) {
        table_.Cancel();
        throw;
    }
    if (!table_.Post()) throw std::runtime_error("control record not posted");
}

bool FileExistsIgnoringCase(const std::string& folder, const std::string& name) {
    const std::string wanted = Upper(name);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (Upper(it->path().filename().string()) == wanted) return true;
    return false;
}

}  // namespace korban::app
