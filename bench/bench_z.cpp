// korban-bench-z: the Z summary of a day, a month and the year on a seeded busy year, three
// ways in one run:
//
//   Walk      cash::ComputeZ: the date tag DATOS_3 from the first key on or after the first date
//             until past the last, sums in memory (what the Z windows run);
//   SQLite    the same non-deleted lines copied into SQLite with an index on the date, and one
//             SELECT ... WHERE FECHA BETWEEN ? AND ? GROUP BY CODIGO with a sum per class;
//   Filter    the old way: a filter over the whole lines file, and for every line a seek of
//             its article in a working table (temp.dbf, tag on the code) and a post of the
//             sums there, the table emptied and its index rebuilt before each query.
//
// All three must give the same rows and class totals to the cent; the run stops when they do
// not. Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded
// here when it has no control record yet); KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS
// (400 a day) size the seeded year.
#include "bench_sqlite.h"

#include "cash/line_class.h"
#include "cash/z_summary.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace korban;
using cash::Money;
using store::Date;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kYear = 2026;

struct SeededYear {
    SeededYear() {
        store::setErrorMode(store::ErrorMode::Catch);
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        data = kept && *kept ? fs::path(kept) : scratch.path() / "Datos";
        if (!fs::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = static_cast<int>(bench::envNumber("KORBAN_BENCH_DAYS", 365));
            options.ticketsPerDay = static_cast<int>(bench::envNumber("KORBAN_BENCH_TICKETS", 400));
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         data.c_str());
            const auto s = data::seedDataFolder(options);
            std::fprintf(stderr, "seeded %d tickets, %d lines\n", s.tickets, s.lines);
        }
        state.app_folder = scratch.path();
        state.data_folder = data;
        state.setWorkDate(Date::fromYmd(kYear, 12, 31));
        state.vat_rates = {10, 21, 4, 0};
        state.workstation_tag = "BENCH";
        copyToSqlite();
    }
    ~SeededYear() { sqlite3_close(db); }

    fs::path linesFile() const { return data / std::to_string(kYear) / "datos_dl.dbf"; }

    // The live lines with the fields a Z reads; amounts and units in ten-thousandths, so that
    // SQLite's sums are as exact as the walk's.
    void copyToSqlite() {
        db = nullptr;
        const std::string path = scratch.file("lines.sqlite");
        bench::check(sqlite3_open(path.c_str(), &db), db, "open");
        bench::exec(db, "PRAGMA journal_mode=WAL");
        bench::exec(db, "PRAGMA synchronous=NORMAL");
        bench::exec(db,
                    "CREATE TABLE lineas (FECHA TEXT, CODIGO INTEGER, REFERENCIA TEXT, DESCRIPCIO TEXT, FAMILIA INTEGER,"
                    " IVA INTEGER, CANTIDAD INTEGER, IMPORTE_EU INTEGER, CLASE INTEGER)");
        TTzDbf lines("lines");
        lines.DbfFileName = linesFile().string();
        lines.ReadOnly = true;
        lines.HideDeletedRecs = true;
        lines.Open();
        bench::exec(db, "BEGIN");
        {
            bench::Statement insert(db, "INSERT INTO lineas VALUES (?,?,?,?,?,?,?,?,?)");
            sqlite3_stmt* in = insert.get();
            for (lines.First(); !lines.Eof(); lines.Next()) {
                const std::string date = lines.FieldByName("FECHA").AsDate().dtos();
                const std::string reference = lines.FieldByName("REFERENCIA").AsString();
                const std::string description = lines.FieldByName("DESCRIPCIO").AsString();
                sqlite3_bind_text(in, 1, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(in, 2, lines.FieldByName("CODIGO").AsInteger());
                sqlite3_bind_text(in, 3, reference.data(), static_cast<int>(reference.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(in, 4, description.data(), static_cast<int>(description.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(in, 5, lines.FieldByName("FAMILIA").AsInteger());
                sqlite3_bind_int64(in, 6, lines.FieldByName("IVA").AsInteger());
                sqlite3_bind_int64(in, 7, Money::parse(lines.FieldByName("CANTIDAD").AsString()).units());
                sqlite3_bind_int64(in, 8, Money::parse(lines.FieldByName("IMPORTE_EU").AsString()).units());
                sqlite3_bind_int(in, 9, static_cast<int>(cash::ClassOfLine(lines)));
                insert.run();
                ++rows;
            }
        }
        bench::exec(db, "COMMIT");
        bench::exec(db, "CREATE INDEX datos_3 ON lineas (FECHA)");
        bench::exec(db, "ANALYZE");
        std::fprintf(stderr, "%llu live lines copied into SQLite\n", static_cast<unsigned long long>(rows));
    }

    bench::TempFolder scratch;
    fs::path data;
    data::PlainWorkstationState state;
    sqlite3* db = nullptr;
    std::uint64_t rows = 0;
};

SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// The periods of the run: a busy day in spring, that month, the whole year.
cash::Period periodOf(int kind) {
    switch (kind) {
        case 0: return cash::DayPeriod(Date::fromYmd(kYear, 5, 15));
        case 1: return cash::MonthPeriod(kYear, 5);
        default: return cash::YearPeriod(kYear);
    }
}
const char* kPeriodNames[] = {"day", "month", "year"};

// What the three ways must agree on: the rows in code order and the three totals, as text.
std::string fingerprint(const cash::ZResult& z) {
    std::string out;
    for (const cash::ZRow& r : z.rows)
        out += std::to_string(r.CODIGO) + " " + r.UDS_CDTO.text(2) + " " + r.TT_CDTO_EU.text(2) + " " +
               r.UDS_CON.text(2) + " " + r.CON_PROPIO.text(2) + " " + r.UDS_INVI.text(2) + " " +
               r.INVITACION.text(2) + "\n";
    return out + "TOTAL " + z.sales.text(2) + " " + z.consumption.text(2) + " " + z.invitations.text(2);
}

std::map<int, std::string>& walkAnswers() {
    static std::map<int, std::string> answers;
    return answers;
}

void agree(benchmark::State& st, int kind, const cash::ZResult& z) {
    const std::string mine = fingerprint(z);
    auto [it, first] = walkAnswers().try_emplace(kind, mine);
    if (!first && it->second != mine) st.SkipWithError("the Z differs from the walk's");
    st.counters["articles"] = static_cast<double>(z.rows.size());
}

// ------------------------------------------------------------------ the walk over the date tag

void BM_Z_Walk(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    data::TDM_TABLAS dm(year().state);
    cash::ZResult z;
    for (auto _ : st) z = cash::ComputeZ(dm, periodOf(kind));
    agree(st, kind, z);
    st.SetLabel(kPeriodNames[kind]);
}

// ------------------------------------------------------------------ SQLite, GROUP BY on a date index

void BM_Z_Sqlite(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    const cash::Period period = periodOf(kind);
    // The first line of each article gives its descriptive fields: the group's lowest rowid.
    bench::Statement query(year().db,
                           "SELECT g.CODIGO, g.u0, g.a0, g.u1, g.a1, g.u2, g.a2, f.REFERENCIA, f.DESCRIPCIO FROM"
                           " (SELECT CODIGO,"
                           "  SUM(CASE CLASE WHEN 0 THEN CANTIDAD ELSE 0 END) u0, SUM(CASE CLASE WHEN 0 THEN IMPORTE_EU ELSE 0 END) a0,"
                           "  SUM(CASE CLASE WHEN 1 THEN CANTIDAD ELSE 0 END) u1, SUM(CASE CLASE WHEN 1 THEN IMPORTE_EU ELSE 0 END) a1,"
                           "  SUM(CASE CLASE WHEN 2 THEN CANTIDAD ELSE 0 END) u2, SUM(CASE CLASE WHEN 2 THEN IMPORTE_EU ELSE 0 END) a2,"
                           "  MIN(rowid) first FROM lineas WHERE FECHA BETWEEN ? AND ? GROUP BY CODIGO) g"
                           " JOIN lineas f ON f.rowid = g.first ORDER BY g.CODIGO");
    static_assert(static_cast<int>(cash::LineClass::Sale) == 0 && static_cast<int>(cash::LineClass::InternalConsumption) == 1 &&
                  static_cast<int>(cash::LineClass::Invitation) == 2);
    const std::string first = period.first.dtos(), last = period.last.dtos();
    cash::ZResult z;
    for (auto _ : st) {
        z = cash::ZResult{};
        z.period = period;
        sqlite3_stmt* q = query.get();
        sqlite3_bind_text(q, 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 2, last.data(), static_cast<int>(last.size()), SQLITE_STATIC);
        while (query.step()) {
            cash::ZRow r;
            r.CODIGO = sqlite3_column_int64(q, 0);
            Money* sums[] = {&r.UDS_CDTO, &r.TT_CDTO_EU, &r.UDS_CON, &r.CON_PROPIO, &r.UDS_INVI, &r.INVITACION};
            for (int i = 0; i < 6; ++i) *sums[i] = Money::fromUnits(sqlite3_column_int64(q, 1 + i));
            r.REFERENCIA = reinterpret_cast<const char*>(sqlite3_column_text(q, 7));
            r.DESCRIPCIO = reinterpret_cast<const char*>(sqlite3_column_text(q, 8));
            z.sales += r.TT_CDTO_EU;
            z.consumption += r.CON_PROPIO;
            z.invitations += r.INVITACION;
            z.rows.push_back(std::move(r));
        }
        query.reset();
    }
    agree(st, kind, z);
    st.SetLabel(kPeriodNames[kind]);
}

// ------------------------------------------------------------------ the filter and the working table

// The working table of the old way: one record per article, the sums in its fields. IVA holds
// the line's rate (10, 21), as the sale lines do.
std::unique_ptr<TTzDbf> workingTable(const fs::path& file) {
    auto t = std::make_unique<TTzDbf>("temp");
    t->DbfFileName = file.string();
    t->DbfFields = {"CODIGO,N,6,0",     "R_CODIGO,C,6,0",   "REFERENCIA,C,13,0", "DESCRIPCIO,C,50,0",
                    "FAMILIA,N,3,0",    "IVA,N,2,0",        "TT_CDTO_EU,N,12,2", "UDS_CDTO,N,11,2",
                    "UDS_CON,N,11,2",   "CON_PROPIO,N,12,2", "UDS_INVI,N,11,2",  "INVITACION,N,12,2"};
    t->IndexList = {"DATOS_1,F,F,r_codigo", ""};
    return t;
}

void BM_Z_FilterAndTable(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    const cash::Period period = periodOf(kind);
    TTzDbf lines("lines");
    lines.DbfFileName = year().linesFile().string();
    lines.ReadOnly = true;
    lines.HideDeletedRecs = true;
    lines.Open();
    auto temp = workingTable(year().scratch.path() / "temp.dbf");
    temp->Open();
    temp->SetExclusive(true);
    temp->SetOrderToTag("DATOS_1");
    cash::ZResult z;
    for (auto _ : st) {
        temp->Zap();
        Money sales, consumption, invitations;
        lines.SetFilterTo("FECHA >= CTOD('" + period.first.dmy() + "') .and. FECHA <= CTOD('" + period.last.dmy() + "') ");
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const std::string code = std::to_string(lines.FieldByName("CODIGO").AsInteger());
            if (!temp->FindExact(code)) {
                temp->Append();
                temp->FieldByName("CODIGO").SetAsInteger(lines.FieldByName("CODIGO").AsInteger());
                temp->FieldByName("R_CODIGO").SetAsString(code);
                temp->FieldByName("REFERENCIA").SetAsString(lines.FieldByName("REFERENCIA").AsString());
                temp->FieldByName("DESCRIPCIO").SetAsString(lines.FieldByName("DESCRIPCIO").AsString());
                temp->FieldByName("FAMILIA").SetAsInteger(lines.FieldByName("FAMILIA").AsInteger());
                temp->FieldByName("IVA").SetAsInteger(lines.FieldByName("IVA").AsInteger());
            } else {
                temp->Edit();
            }
            const char* unitsField = nullptr;
            const char* amountField = nullptr;
            Money* total = nullptr;
            switch (cash::ClassOfLine(lines)) {
                case cash::LineClass::Sale: unitsField = "UDS_CDTO", amountField = "TT_CDTO_EU", total = &sales; break;
                case cash::LineClass::InternalConsumption:
                    unitsField = "UDS_CON", amountField = "CON_PROPIO", total = &consumption;
                    break;
                case cash::LineClass::Invitation: unitsField = "UDS_INVI", amountField = "INVITACION", total = &invitations; break;
                case cash::LineClass::None: break;
            }
            if (unitsField) {
                const Money units = Money::parse(lines.FieldByName("CANTIDAD").AsString());
                const Money amount = Money::parse(lines.FieldByName("IMPORTE_EU").AsString());
                temp->FieldByName(unitsField).SetAsString((Money::parse(temp->FieldByName(unitsField).AsString()) + units).text(2));
                temp->FieldByName(amountField).SetAsString((Money::parse(temp->FieldByName(amountField).AsString()) + amount).text(2));
                *total += amount;
            }
            temp->Post();
        }
        // Read back in code order, as the grid shows it.
        z = cash::ZResult{};
        z.period = period;
        z.sales = sales, z.consumption = consumption, z.invitations = invitations;
        std::map<std::int64_t, cash::ZRow> byCode;
        for (temp->First(); !temp->Eof(); temp->Next()) {
            cash::ZRow r;
            r.CODIGO = temp->FieldByName("CODIGO").AsInteger();
            r.UDS_CDTO = Money::parse(temp->FieldByName("UDS_CDTO").AsString());
            r.TT_CDTO_EU = Money::parse(temp->FieldByName("TT_CDTO_EU").AsString());
            r.UDS_CON = Money::parse(temp->FieldByName("UDS_CON").AsString());
            r.CON_PROPIO = Money::parse(temp->FieldByName("CON_PROPIO").AsString());
            r.UDS_INVI = Money::parse(temp->FieldByName("UDS_INVI").AsString());
            r.INVITACION = Money::parse(temp->FieldByName("INVITACION").AsString());
            byCode.emplace(r.CODIGO, std::move(r));
        }
        for (auto& [code, row] : byCode) z.rows.push_back(std::move(row));
    }
    agree(st, kind, z);
    st.SetLabel(kPeriodNames[kind]);
}

// The walk runs first so the others are checked against it.
BENCHMARK(BM_Z_Walk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z_Sqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z_FilterAndTable)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
