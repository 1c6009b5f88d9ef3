#include "sample_data.h"

#include "rule_support.h"
#include "tdm_tablas.h"

#include "store/tzdbf.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace korban::data {

using detail::setMoney;
using store::Date;
using store::TTzDbf;

namespace fs = std::filesystem;

namespace {

struct FamilySpec {
    const char* name;
    const char* caption;
    std::uint32_t colour;
    int taxType;
    bool kitchen;
    const char* basePrice;
    std::vector<const char*> articles;
};

const std::vector<FamilySpec>& families() {
    static const std::vector<FamilySpec> list = {
        {"CERVEZAS", "Cervezas", 0xE8B830, 1, false, "1.60",
         {"Caña", "Tercio", "Doble", "Jarra", "Sin alcohol", "Clara", "Botellín"}},
        {"REFRESCOS", "Refrescos", 0xD03030, 1, false, "1.80",
         {"Cola", "Naranja", "Limón", "Tónica", "Agua", "Agua con gas", "Zumo"}},
        {"VINOS", "Vinos", 0x802040, 1, false, "2.00",
         {"Tinto", "Blanco", "Rosado", "Rioja", "Ribera", "Cava", "Vermut"}},
        {"CAFES E INFUSIONES", "Cafés", 0x6B4226, 1, false, "1.20",
         {"Solo", "Cortado", "Con leche", "Americano", "Descafeinado", "Infusión", "Cacao"}},
        {"LICORES Y COPAS", "Copas", 0x3050A0, 2, false, "5.50",
         {"Gin tonic", "Ron cola", "Whisky", "Pacharán", "Orujo", "Licor 43", "Chupito"}},
        {"TAPAS", "Tapas", 0x40A040, 1, true, "2.50",
         {"Tortilla", "Croquetas", "Bravas", "Aceitunas", "Boquerones", "Ensaladilla", "Pincho moruno", "Montadito"}},
        {"RACIONES", "Raciones", 0xE07020, 1, true, "8.00",
         {"Calamares", "Jamón", "Queso", "Pulpo", "Gambas", "Chopitos", "Pimientos"}},
        {"POSTRES", "Postres", 0xC060C0, 1, true, "3.50",
         {"Flan", "Tarta de queso", "Natillas", "Helado", "Arroz con leche", "Fruta", "Tiramisú", "Brownie"}},
    };
    return list;
}

const std::array<int, 4> kRates = {10, 21, 4, 0};
constexpr int kZoneTables[4] = {20, 15, 0, 0};
const char* const kZoneNames[4] = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
const char* const kWaiters[] = {"ANA", "LUIS", "MARTA"};
constexpr int kFirstArticle = 21;   // codes below 21 are the free-sale articles
constexpr int kStartStock = 400;
constexpr int kRestockBelow = 80;

void set(TTzDbf& t, const char* field, const std::string& value) { t.FieldByName(field).SetAsString(value); }
void setInt(TTzDbf& t, const char* field, std::int64_t value) { t.FieldByName(field).SetAsInteger(value); }

struct Article {
    std::int64_t code;
    std::string reference;
    std::string description;
    Money price;      // with tax
    Money netPrice;
    int stock;        // what the seed expects, to restock in time
};

class Seeder {
public:
    explicit Seeder(const SeedOptions& options) : options_(options), random_(options.randomSeed) {}

    SeedSummary run();

private:
    void prepareState();
    void writeControl();
    void writeMasters();
    void writeArticles();
    void writeZones();
    void writeDay(Date day);
    void writeReceipt(Date day);
    void writeTicket(int index);
    void closeTicket();
    void writeOpenTables();
    // The till's sample: a voucher method coded above the 21 slots of old tills, a few sales
    // paid with it, and a second shift on Fridays and Saturdays.
    void addMethodAbove20(TTzDbf& methods);
    int paymentMethod(int drawn) const;
    static std::string shiftOf(Date day, int minutes);
    // The other lines a terminal stores besides plain sales: internal consumption, returns,
    // advance payments, cash loans, and lines removed at the table (stored, then deleted), so
    // that every summary meets every class of line. Chosen by the ticket's number, without
    // drawing from the random sequence, so the rest of the sample stays as it was.
    void writeOtherLines(TTzDbf& lines);
    void otherLine(TTzDbf& lines, std::int64_t code, const std::string& reference, const std::string& description,
                   int quantity, Money price, Money netPrice);
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    const SeedOptions& options_;
    std::mt19937 random_;
    PlainWorkstationState state_;
    std::unique_ptr<TDM_TABLAS> dm_;
    std::vector<Article> articles_;
    std::string timeOfDay_ = "12:00:00";
    SeedSummary summary_;
};

SeedSummary Seeder::run() {
    prepareState();
    dm_ = std::make_unique<TDM_TABLAS>(state_);
    dm_->OnInformation = [](const std::string& text) { throw std::runtime_error(text); };
    dm_->TB_CONTROL.Open();
    writeControl();
    writeMasters();
    writeArticles();
    writeZones();
    const Date first = Date::fromYmd(summary_.year, 1, 1);
    for (int d = 0; d < options_.days; ++d) {
        const Date day = first.addDays(d);
        if (day.year() != summary_.year) break;
        writeDay(day);
        if (options_.afterDay) options_.afterDay(*dm_, day);
        if (options_.onDay) options_.onDay(d + 1);
    }
    writeOpenTables();
    dm_.reset();
    return summary_;
}

void Seeder::prepareState() {
    int year = options_.year;
    if (year == 0) {
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    summary_.year = year;
    state_.app_folder = options_.dataFolder;
    state_.data_folder = options_.dataFolder;
    state_.setWorkDate(Date::fromYmd(year, 1, 1));
    state_.vat_rates = kRates;
    state_.price_mode = "I";
    state_.fixed_prices = "S";
    state_.workstation_tag = "SEED";
    state_.clock = [this] { return timeOfDay_; };
    fs::create_directories(state_.yearFolder());
}

void Seeder::writeControl() {
    TTzDbf& c = dm_->TB_CONTROL;
    if (c.FindExact(std::to_string(summary_.year)))
        throw std::runtime_error("the data folder already has a control record for " + std::to_string(summary_.year));
    c.Append();
    set(c, "REFERENCIA", std::to_string(summary_.year));
    for (int t = 1; t <= 4; ++t) setInt(c, ("IVA" + std::to_string(t)).c_str(), kRates[t - 1]);
    set(c, "EMPRESA", "BAR LA PLAZA");
    set(c, "DOMICILIO", "PLAZA MAYOR, 1");
    set(c, "POBLACION", "SALAMANCA");
    setInt(c, "COD_POSTAL", 37001);
    set(c, "PROVINCIA", "SALAMANCA");
    setInt(c, "TELEFONO", 923000000);
    set(c, "CIF", "B37000000");
    set(c, "BUSQUEDA", "R");
    set(c, "IMPUESTO", "P");
    set(c, "MODO", "I");
    set(c, "CABECERA1", "BAR LA PLAZA");
    set(c, "CABECERA2", "PLAZA MAYOR, 1 - SALAMANCA");
    set(c, "FINAL1", "GRACIAS POR SU VISITA");
    for (int w = 0; w < 3; ++w) set(c, ("EMP" + std::to_string(w + 1)).c_str(), kWaiters[w]);
    for (int z = 0; z < 4; ++z) {
        const std::string n = std::to_string(z + 1);
        setInt(c, ("MESAS" + n).c_str(), kZoneTables[z]);
        set(c, ("DMESAS" + n).c_str(), kZoneNames[z]);
        setInt(c, ("IMESAS" + n).c_str(), 0);
    }
    c.Post();
}

void Seeder::writeMasters() {
    TTzDbf& methods = dm_->TB_FPAGOS;
    methods.Open();
    for (auto [name, cash] : {std::pair{"EFECTIVO", "S"}, {"TARJETA", "N"}, {"TRANSFERENCIA", "N"}, {"VALE", "N"}}) {
        methods.Append();
        set(methods, "FPAGO", name);
        set(methods, "INCREMENTA", cash);
        methods.Post();
    }
    addMethodAbove20(methods);
    methods.Close();

    TTzDbf& fam = dm_->TB_FAMILIAS;
    fam.Open();
    for (const FamilySpec& f : families()) {
        fam.Append();
        set(fam, "FAMILIA", f.name);
        set(fam, "FAM_CTA", f.caption);
        fam.FieldByName("PICTURE").SetAsBytes(buttonPicture(f.colour));
        fam.Post();
        ++summary_.families;
    }
    fam.Close();

    const char* const providers[] = {"DISTRIBUCIONES DEL TORMES", "BEBIDAS CASTILLA", "CAFES EL MOLINO",
                                     "CONGELADOS NORTE", "PANADERIA SAN JUAN"};
    TTzDbf& prov = dm_->TB_PROVEEDORES;
    prov.Open();
    for (const char* name : providers) {
        prov.Append();
        set(prov, "NOMBRE", name);
        set(prov, "LOCALIDAD", "SALAMANCA");
        setInt(prov, "CODPOSTAL", 37000 + pick(1, 9));
        set(prov, "NIF", "B37" + std::to_string(100000 + prov.FieldByName("CODIGO").AsInteger()));
        setInt(prov, "F_PAGO", 3);
        prov.Post();
        ++summary_.providers;
    }
    prov.Close();

    const char* const clients[] = {"GARCIA LOPEZ, ANTONIO", "MARTIN SANZ, LUCIA",  "PEREZ GIL, JAVIER",
                                   "SANCHEZ RUIZ, ELENA",   "GOMEZ DIAZ, PABLO",   "FERNANDEZ MORA, ROSA",
                                   "ASOCIACION VECINAL",    "CLUB DEPORTIVO",      "JIMENEZ CANO, MARIO",
                                   "NAVARRO PENA, SARA",    "TALLERES HERMANOS",   "ORTEGA VIDAL, LUIS"};
    TTzDbf& cli = dm_->TB_CLIENTES;
    cli.Open();
    for (const char* name : clients) {
        cli.Append();
        set(cli, "NOMBRE", name);
        set(cli, "DOMICILIO", "CALLE " + std::to_string(pick(1, 90)));
        set(cli, "LOCALIDAD", "SALAMANCA");
        setInt(cli, "CODPOSTAL", 37000 + pick(1, 9));
        set(cli, "PROVINCIA", "SALAMANCA");
        set(cli, "NIF", std::to_string(10000000 + pick(0, 89999999)) + "X");
        setInt(cli, "F_PAGO", 1);
        cli.Post();
        ++summary_.clients;
    }
}

void Seeder::writeArticles() {
    TTzDbf& a = dm_->TB_ARTICULOS;
    a.Open();
    auto add = [&](const FamilySpec& f, int family, const std::string& description, Money price, bool freeSale) {
        a.Append();
        const std::int64_t code = a.FieldByName("CODIGO").AsInteger();
        char reference[16];
        std::snprintf(reference, sizeof reference, "8437%09lld", static_cast<long long>(code));
        const int rate = kRates[f.taxType - 1];
        const Money net = price.scaled(100, 100 + rate).rounded(2);
        const Money cost = price.scaled(35, 100).rounded(2);
        set(a, "REFERENCIA", reference);
        set(a, "DESCRIPCIO", description);
        set(a, "DESC_CTA", description.substr(0, 14));
        setInt(a, "FAMILIA", family);
        setInt(a, "IVA", f.taxType);
        setMoney(a.FieldByName("PVP0_EU"), price);
        setMoney(a.FieldByName("PVP_EU"), net);
        setMoney(a.FieldByName("COSTOI_EU"), cost);
        setMoney(a.FieldByName("COSTO_EU"), cost.scaled(100, 100 + rate).rounded(2));
        setInt(a, "STOCK_M", 20);
        setInt(a, "EXISTENCIA", freeSale ? 0 : kStartStock);
        setInt(a, "STOCK_I", freeSale ? 0 : kStartStock);
        setInt(a, "PROVEEDOR", f.kitchen ? 4 : 1 + family % 3);
        set(a, "SIMPLE", "S");
        setInt(a, "UDS0", 1);
        set(a, "MOSTRAR", "S");
        set(a, "SALIDA", f.kitchen ? "S" : "N");
        // Some buttons carry a picture; the others show their short description.
        if (code % 3 != 0)
            a.FieldByName("PICTURE").SetAsBytes(buttonPicture(f.colour ^ static_cast<std::uint32_t>(code * 0x0F0F0F % 0x404040)));
        a.Post();
        ++summary_.articles;
        if (!freeSale) articles_.push_back({code, reference, description, price, net, kStartStock});
    };
    add(families()[0], 1, "VARIOS BARRA", Money(), true);
    add(families()[5], 6, "VARIOS COCINA", Money(), true);
    TTzDbf& c = dm_->TB_CONTROL;
    c.FindExact(std::to_string(summary_.year));
    c.Edit();
    setInt(c, "N_ARTICULO", kFirstArticle - 1);
    c.Post();
    for (std::size_t f = 0; f < families().size(); ++f) {
        const FamilySpec& plan = families()[f];
        const Money base = Money::parse(plan.basePrice);
        for (std::size_t i = 0; i < plan.articles.size(); ++i)
            add(plan, static_cast<int>(f + 1), plan.articles[i], base + Money::parse("0.20").scaled(static_cast<std::int64_t>(i), 1),
                false);
    }
}

void Seeder::writeZones() {
    TTzDbf* lists[4] = {&dm_->TB_CMESAS1, &dm_->TB_CMESAS2, &dm_->TB_CMESAS3, &dm_->TB_CMESAS4};
    for (int z = 0; z < 4; ++z) {
        TTzDbf& t = *lists[z];
        t.Open();
        for (int n = 1; n <= kZoneTables[z]; ++n) {
            t.Append();
            set(t, "N_MESA", std::to_string(n));
            set(t, "NT_MESA", "MESA " + std::to_string(n));
            t.Post();
        }
        t.Close();
    }
}

void Seeder::writeDay(Date day) {
    state_.setWorkDate(day);
    if (summary_.tickets == 0) {
        // The tables the terminal keeps open while selling; the rules find them open.
        for (TTzDbf* t : {&dm_->TB_CDTO_CAB, &dm_->TB_CDTO_DET, &dm_->TEMP_CDTO_DET}) {
            t->HideDeletedRecs = true;
            t->Open();
        }
    }
    writeReceipt(day);
    for (int i = 0; i < options_.ticketsPerDay; ++i) writeTicket(i);
}

// A goods receipt in the morning for every article running low.
void Seeder::writeReceipt(Date day) {
    std::vector<Article*> low;
    for (Article& a : articles_)
        if (a.stock < kRestockBelow) low.push_back(&a);
    if (low.empty()) return;
    TTzDbf& header = dm_->TB_COMPRAS_CAB;
    TTzDbf& lines = dm_->TB_COMPRAS_DET;
    header.Open();
    lines.Open();
    header.Append();
    set(header, "N_ALBARAN", "R" + day.dtos());
    header.FieldByName("FECHA").SetAsDate(day);
    setInt(header, "PROVEEDOR", 1);
    header.Post();
    int line = 0;
    for (Article* a : low) {
        dm_->next_line = ++line;
        lines.Append();
        setInt(lines, "CODIGO", a->code);
        set(lines, "REFERENCIA", a->reference);
        setInt(lines, "CANTIDAD", kStartStock);
        const Money cost = a->price.scaled(35, 100).rounded(2);
        setMoney(lines.FieldByName("COSTOI_EU"), cost);
        setMoney(lines.FieldByName("COSTO_EU"), cost.scaled(100, 110).rounded(2));
        setMoney(lines.FieldByName("VENTAF_EU"), a->netPrice);
        setMoney(lines.FieldByName("VENTAFI_EU"), a->price);
        lines.Post();
        a->stock += kStartStock;
    }
    lines.Close();
    header.Close();
    ++summary_.receipts;
}

void Seeder::writeTicket(int index) {
    // Tickets spread from noon to midnight.
    const int minutes = 12 * 60 + index * (12 * 60 - 1) / std::max(1, options_.ticketsPerDay);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", minutes / 60, minutes % 60, pick(0, 59));
    timeOfDay_ = time;
    state_.shift_code = shiftOf(state_.work_date, minutes);

    TTzDbf& header = dm_->TB_CDTO_CAB;
    header.Append();
    const int zone = pick(0, 2);
    set(header, "ZONA", zone == 2 ? "A" : std::string(1, static_cast<char>('A' + zone)));
    setInt(header, "MESA", zone == 2 ? 0 : pick(1, kZoneTables[zone]));
    setInt(header, "OPERADOR", pick(1, 3));
    set(header, "SITUACION", "P");
    header.Post();

    TTzDbf& lines = dm_->TB_CDTO_DET;
    const int count = pick(1, 7);
    for (int l = 0; l < count; ++l) {
        Article& a = articles_[pick(0, static_cast<int>(articles_.size()) - 1)];
        const int quantity = pick(1, 10) <= 8 ? 1 : pick(2, 3);
        lines.Append();
        setInt(lines, "CODIGO", a.code);
        set(lines, "REFERENCIA", a.reference);
        set(lines, "DESCRIPCIO", a.description);
        setInt(lines, "CANTIDAD", quantity);
        setMoney(lines.FieldByName("PVP_EU"), a.price);
        setMoney(lines.FieldByName("PVPN_EU"), a.netPrice);
        if (pick(1, 40) == 1) set(lines, "INVITACION", "S");
        lines.Post();
        a.stock -= quantity;
        ++summary_.lines;
    }
    writeOtherLines(lines);
    closeTicket();
    ++summary_.tickets;
}

void Seeder::closeTicket() {
    TTzDbf& header = dm_->TB_CDTO_CAB;
    TTzDbf& lines = dm_->TB_CDTO_DET;
    const std::string key = header.KeyText("C_ALBARAN");
    lines.SetWhileTo("");
    lines.Find(key);
    lines.SetWhileTo("N_albaran==\"" + key + "\"");
    header.Edit();
    dm_->RecalcTicketTotals();
    const bool shortPaid = pick(1, 100) <= 3;
    const int method = paymentMethod(pick(1, 10) <= 7 ? 1 : 2);
    setInt(header, "FPAGO", method);
    setInt(header, "FCOBRO", method);
    set(header, "SITUACION", shortPaid ? "I" : "C");
    if (shortPaid) setInt(header, "CLIENTE", pick(1, summary_.clients));
    header.Post();
    lines.SetWhileTo("");
    if (!shortPaid) return;

    TTzDbf& pending = dm_->TB_IMPAGADOS;
    if (!pending.Active()) pending.Open();
    pending.Append();
    set(pending, "TIPO", "A");
    set(pending, "N_ALBARAN", header.FieldByName("C_ALBARAN").AsString());
    set(pending, "ANO", std::to_string(summary_.year));
    pending.FieldByName("FECHA_C").SetAsDate(state_.work_date);
    pending.FieldByName("FECHA").SetAsDate(state_.work_date);
    set(pending, "TURNO", state_.shift_code);
    set(pending, "CLIENTE", header.FieldByName("NOMBRE").AsString());
    const Money total = detail::moneyOf(header.FieldByName("TOTAL_EU"));
    setMoney(pending.FieldByName("TOTAL_EU"), total);
    setMoney(pending.FieldByName("PTE_EU"), total);
    pending.Post();
    ++summary_.pendingTickets;
}

// Sales still being served when the terminal opens: a few lines each, pending ("P"), with
// their tables marked open in the zone's state record of that day and shift.
void Seeder::writeOpenTables() {
    if (options_.openTables <= 0) return;
    Date day = options_.openDay;
    if (day.isBlank()) {
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        day = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
    if (day.year() != summary_.year) return;
    state_.setWorkDate(day);
    state_.shift_code = options_.openShift;
    fs::create_directories(state_.yearFolder());
    for (TTzDbf* t : {&dm_->TB_CDTO_CAB, &dm_->TB_CDTO_DET})
        if (!t->Active()) {
            t->HideDeletedRecs = true;
            t->Open();
        }
    TTzDbf* states[2] = {&dm_->TB_MESAS1, &dm_->TB_MESAS2};
    const std::string key = day.dmy() + options_.openShift;
    for (int i = 0; i < options_.openTables; ++i) {
        const int zone = i % 2;
        const int table = 2 + (i / 2) * 3 + zone;
        if (table > kZoneTables[zone]) break;
        timeOfDay_ = "13:" + std::to_string(10 + i) + ":00";
        TTzDbf& header = dm_->TB_CDTO_CAB;
        header.Append();
        set(header, "ZONA", std::string(1, static_cast<char>('A' + zone)));
        setInt(header, "MESA", table);
        setInt(header, "OPERADOR", 1 + i % 3);
        set(header, "SITUACION", "P");
        header.Post();
        TTzDbf& lines = dm_->TB_CDTO_DET;
        const int count = pick(2, 4);
        for (int l = 0; l < count; ++l) {
            Article& a = articles_[pick(0, static_cast<int>(articles_.size()) - 1)];
            lines.Append();
            setInt(lines, "CODIGO", a.code);
            set(lines, "REFERENCIA", a.reference);
            set(lines, "DESCRIPCIO", a.description);
            setInt(lines, "CANTIDAD", pick(1, 2));
            setMoney(lines.FieldByName("PVP_EU"), a.price);
            setMoney(lines.FieldByName("PVPN_EU"), a.netPrice);
            lines.Post();
            ++summary_.lines;
        }
        const std::string ticketKey = header.KeyText("C_ALBARAN");
        lines.SetWhileTo("");
        lines.Find(ticketKey);
        lines.SetWhileTo("N_albaran==\"" + ticketKey + "\"");
        header.Edit();
        dm_->RecalcTicketTotals();
        header.Post();
        lines.SetWhileTo("");

        TTzDbf& state = *states[zone];
        if (!state.Active()) {
            state.HideDeletedRecs = true;
            state.Open();
        }
        if (!state.FindExact(key)) {
            state.Append();
            set(state, "FECHA", key);
            state.Post();
        }
        state.Edit();
        set(state, ("MS_" + std::to_string(table)).c_str(), "S");
        setInt(state, ("TK_" + std::to_string(table)).c_str(), header.FieldByName("N_ALBARAN").AsInteger());
        state.Post();
        ++summary_.tickets;
        ++summary_.openTables;
    }
}

constexpr int kVoucherMethod = 25;

void Seeder::addMethodAbove20(TTzDbf& methods) {
    methods.Append();
    setInt(methods, "CODIGO", kVoucherMethod);
    set(methods, "FPAGO", "CHEQUE RESTAURANTE");
    set(methods, "INCREMENTA", "N");
    methods.Post();
    // The counter follows the highest code, as the parameters editor would leave it.
    TTzDbf& c = dm_->TB_CONTROL;
    c.FindExact(std::to_string(summary_.year));
    c.Edit();
    setInt(c, "N_FPAGO", kVoucherMethod);
    c.Post();
}

// One sale in 37 is paid with the restaurant voucher; the draw keeps the random sequence.
int Seeder::paymentMethod(int drawn) const { return summary_.tickets % 37 == 36 ? kVoucherMethod : drawn; }

// A single shift on most days; Fridays and Saturdays a morning and an afternoon shift,
// changing at five in the afternoon.
std::string Seeder::shiftOf(Date day, int minutes) {
    const int weekday = day.dayOfWeek();   // 1 Sunday .. 7 Saturday
    if (weekday != 6 && weekday != 7) return "U";
    return minutes < 17 * 60 ? "M" : "T";
}

void Seeder::otherLine(TTzDbf& lines, std::int64_t code, const std::string& reference, const std::string& description,
                       int quantity, Money price, Money netPrice) {
    lines.Append();
    setInt(lines, "CODIGO", code);
    set(lines, "REFERENCIA", reference);
    set(lines, "DESCRIPCIO", description);
    setInt(lines, "CANTIDAD", quantity);
    setMoney(lines.FieldByName("PVP_EU"), price);
    setMoney(lines.FieldByName("PVPN_EU"), netPrice);
}

void Seeder::writeOtherLines(TTzDbf& lines) {
    const int t = summary_.tickets;
    const std::size_t n = articles_.size();
    const std::string time = "[" + timeOfDay_ + "]";
    if (t % 7 == 3) {
        // A waiter's own coffee: internal consumption is also marked as given away.
        Article& a = articles_[static_cast<std::size_t>(t * 5) % n];
        otherLine(lines, a.code, a.reference, a.description, 1, a.price, a.netPrice);
        set(lines, "INVITACION", "S");
        set(lines, "CON_PROPIO", "S");
        lines.Post();
        --a.stock;
        ++summary_.lines;
    }
    if (t % 11 == 5) {
        Article& a = articles_[static_cast<std::size_t>(t * 3) % n];
        otherLine(lines, a.code, a.reference, a.description, -1, a.price, a.netPrice);
        set(lines, "ABONADA", "S");
        lines.Post();
        ++a.stock;
        ++summary_.lines;
    }
    if (t % 13 == 6) {
        otherLine(lines, 1, "ANTICIPO", "A CUENTA " + time, -1, Money::whole(10), Money::whole(10));
        set(lines, "INVITACION", "A");
        lines.Post();
        ++summary_.lines;
    }
    if (t % 17 == 8) {
        otherLine(lines, 1, "PRESTAMO", "PRESTAMO " + time, 1, Money::whole(20), Money::whole(20));
        set(lines, "PRESTAMO", "S");
        lines.Post();
        ++summary_.lines;
    }
    if (t % 5 == 2) {
        // Touched by mistake and removed before the ticket was charged.
        const Article& a = articles_[static_cast<std::size_t>(t * 7) % n];
        otherLine(lines, a.code, a.reference, a.description, 1, a.price, a.netPrice);
        lines.Post();
        lines.Delete();
    }
}

}  // namespace

SeedSummary seedDataFolder(const SeedOptions& options) { return Seeder(options).run(); }

std::string buttonPicture(std::uint32_t rgb, int width, int height) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t pixels = static_cast<std::uint32_t>(rowBytes * height);
    std::string bmp(54 + pixels, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        bmp[at] = static_cast<char>(v & 0xFF);
        bmp[at + 1] = static_cast<char>(v >> 8);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixels);
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const int cx = width / 2, cy = height / 2, radius = std::min(width, height) / 4;
    // Rows run bottom-up in a BMP: the face lightens towards the top.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            const bool emblem = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            const int lift = 100 + 60 * y / std::max(1, height - 1);   // percent
            const auto shade = [&](int c) {
                if (frame) return c / 2;
                if (emblem) return std::min(255, c + (255 - c) * 3 / 4);
                return std::min(255, c * lift / 100);
            };
            const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
            bmp[at] = static_cast<char>(shade(b));
            bmp[at + 1] = static_cast<char>(shade(g));
            bmp[at + 2] = static_cast<char>(shade(r));
        }
    return bmp;
}

}  // namespace korban::data
