// korban-bench-cash-summary: the cash summaries of a day, a month and the year on a seeded busy
// year (totals, methods, shifts, zones, waiters, tables and tax rates of the sale headers with
// the payments out, pending items and collections; and the sales by family of the sale lines),
// three ways in one run:
//
//   Walk      cash::ComputeCashSummary and cash::ComputeFamilySummary: each table's date tag
//             from the first key on or after the first date until past the last (what the
//             windows run);
//   SQLite    the same live records copied into SQLite with an index on each date, one
//             GROUP BY per grouping and one for the families;
//   Filter    a filter "FECHA >= CTOD(...) .and. FECHA <= CTOD(...)" over each whole file, the
//             headers summed into slots, the lines posted into a working table per family
//             (temp.dbf, tag on the family) emptied before each query.
//
// All three must agree to the cent; the run stops when they do not. Settings (environment):
// KORBAN_BENCH_DATA, a data folder seeded once and kept; KORBAN_BENCH_DAYS (365) and
// KORBAN_BENCH_TICKETS (400 a day) size the seeded year.
#include "bench_sqlite.h"

#include "cash/cash_summary.h"
#include "cash/line_class.h"
#include "data/sample_data.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// Each way's files are opened through this: read only, with deleted records hidden, so every count
// and sum covers live records alone. The handle comes back already open, and all readers share the
// handle name "bench".
std::unique_ptr<TTzDbf> reader(const fs::path& file) {
    auto t = std::make_unique<TTzDbf>("bench");
    t->DbfFileName = file.string();
    t->ReadOnly = true;
    t->HideDeletedRecs = true;
    t->Open();
    return t;
}

// Amounts are read as the field's text and parsed into Money rather than taken with AsFloat, so
// every sum here stays in Money and compares to the cent.
Money money(TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }

// Built once through year(): it finds or seeds the data folder, fills the workstation state the
// data module reads, then copies the year's live records into SQLite, in that order, so the copy
// sees the seeded records.
struct SeededYear {
    SeededYear() {
        store::setErrorMode(store::ErrorMode::Catch);
        // An unset or empty KORBAN_BENCH_DATA falls back to Datos inside the scratch folder, which
        // lasts as long as this static object.
        const char* kept = std::getenv("KORBAN_BENCH_DATA");
        data = kept && *kept ? fs::path(kept) : scratch.path() / "Datos";
        // Seeding happens only when control.dbf is missing, so a kept folder is seeded on the
        // first run and then used as it is; the day and ticket settings are ignored for a folder
        // that already has one.
        if (!fs::exists(data / "control.dbf")) {
            data::SeedOptions options;
            options.dataFolder = data;
            options.year = kYear;
            options.days = static_cast<int>(bench::envNumber("KORBAN_BENCH_DAYS", 365));
            options.ticketsPerDay = static_cast<int>(bench::envNumber("KORBAN_BENCH_TICKETS", 400));
            std::fprintf(stderr, "seeding %d days x %d tickets into %s ...\n", options.days, options.ticketsPerDay,
                         data.c_str());
            data::seedDataFolder(options);
        }
        // The work date is the last day of kYear, and four VAT rates are given, as many as the
        // NETOk/IVAk pairs the headers carry.
        state.app_folder = scratch.path();
        state.data_folder = data;
        state.setWorkDate(Date::fromYmd(kYear, 12, 31));
        state.vat_rates = {10, 21, 4, 0};
        state.workstation_tag = "BENCH";
        // The SQLite copy is rebuilt on every start, even over a kept folder, so it always matches
        // the records on disk.
        copyToSqlite();
    }
    // sqlite3_close accepts a null handle, so this holds even if the open failed before db was
    // set.
    ~SeededYear() { sqlite3_close(db); }

    // The year's own files live in a subfolder named after the year, for example
    // Datos/2026/datos_dc.dbf; pending items and collections sit in the data folder itself.
    fs::path yearFile(const char* name) const { return data / std::to_string(kYear) / name; }

    // Amounts as whole ten-thousandths, so SQLite's sums are as exact as the walk's.
    void copyToSqlite() {
        // The database goes in the scratch folder, never in a kept data folder.
        const std::string path = scratch.file("summary.sqlite");
        bench::check(sqlite3_open(path.c_str(), &db), db, "open");
        bench::exec(db, "PRAGMA journal_mode=WAL");
        bench::exec(db, "PRAGMA synchronous=NORMAL");
        // One row per sale header, with every amount as whole units. FECHA holds each date's dtos
        // text, and the queries bind the same text for the period's bounds, so BETWEEN compares
        // text.
        bench::exec(db, "CREATE TABLE cab (FECHA TEXT, TURNO TEXT, ZONA TEXT, OPERADOR INTEGER, MESA INTEGER,"
                        " FPAGO INTEGER, TOTAL INTEGER, N1 INTEGER, N2 INTEGER, N3 INTEGER, N4 INTEGER,"
                        " I1 INTEGER, I2 INTEGER, I3 INTEGER, I4 INTEGER)");
        // One row per sale line: CLASE is the line's class as a number and COSTE the line's cost,
        // worked out once here.
        bench::exec(db, "CREATE TABLE lin (FECHA TEXT, FAMILIA INTEGER, CLASE INTEGER, COSTE INTEGER, IMPORTE INTEGER)");
        // Payments out, pending items and collections share one table, told apart by TIPO: 0, 1
        // and 2, in the order of the addMoves calls below.
        bench::exec(db, "CREATE TABLE mov (TIPO INTEGER, FECHA TEXT, IMPORTE INTEGER)");
        // All inserts run in one transaction, and the indexes are built only after the commit.
        bench::exec(db, "BEGIN");
        {
            bench::Statement insert(db, "INSERT INTO cab VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            auto h = reader(yearFile("datos_dc.dbf"));
            for (h->First(); !h->Eof(); h->Next()) {
                sqlite3_stmt* in = insert.get();
                // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because date and
                // shift are destroyed at the end of each pass.
                const std::string date = h->FieldByName("FECHA").AsDate().dtos();
                const std::string shift = h->FieldByName("TURNO").AsString(), zone = h->FieldByName("ZONA").AsString();
                sqlite3_bind_text(in, 1, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(in, 2, shift.data(), static_cast<int>(shift.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(in, 3, zone.data(), static_cast<int>(zone.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(in, 4, h->FieldByName("OPERADOR").AsInteger());
                sqlite3_bind_int64(in, 5, h->FieldByName("MESA").AsInteger());
                sqlite3_bind_int64(in, 6, h->FieldByName("FPAGO").AsInteger());
                sqlite3_bind_int64(in, 7, money(*h, "TOTAL_EU").units());
                for (int k = 1; k <= 4; ++k) {
                    // Columns 8 to 11 take NETO1_EU to NETO4_EU and columns 12 to 15 take IVA1_EU
                    // to IVA4_EU; for k = 1, NETO1_EU binds to 8 and IVA1_EU to 12.
                    sqlite3_bind_int64(in, 7 + k, money(*h, ("NETO" + std::to_string(k) + "_EU").c_str()).units());
                    sqlite3_bind_int64(in, 11 + k, money(*h, ("IVA" + std::to_string(k) + "_EU").c_str()).units());
                }
                insert.run();
            }
            bench::Statement line(db, "INSERT INTO lin VALUES (?,?,?,?,?)");
            auto l = reader(yearFile("datos_dl.dbf"));
            for (l->First(); !l->Eof(); l->Next()) {
                sqlite3_stmt* in = line.get();
                const std::string date = l->FieldByName("FECHA").AsDate().dtos();
                sqlite3_bind_text(in, 1, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(in, 2, l->FieldByName("FAMILIA").AsInteger());
                // Lines of every class are copied; the families query keeps only classes below 3.
                sqlite3_bind_int(in, 3, static_cast<int>(cash::ClassOfLine(*l)));
                // The cost is rounded to two decimals line by line before it is summed, as the
                // working table does below: 3 × 0.333 gives 0.999, stored as 1.00.
                sqlite3_bind_int64(in, 4, money(*l, "CANTIDAD").times(money(*l, "COSTO_EU")).rounded(2).units());
                sqlite3_bind_int64(in, 5, money(*l, "IMPORTE_EU").units());
                line.run();
            }
            bench::Statement move(db, "INSERT INTO mov VALUES (?,?,?)");
            // A missing file is skipped, leaving that kind with no rows; the filter way skips it
            // the same way, so both sums stay zero.
            auto addMoves = [&](int kind, const fs::path& file, const char* dateField, const char* amountField) {
                if (!fs::exists(file)) return;
                auto t = reader(file);
                for (t->First(); !t->Eof(); t->Next()) {
                    const std::string date = t->FieldByName(dateField).AsDate().dtos();
                    sqlite3_bind_int(move.get(), 1, kind);
                    sqlite3_bind_text(move.get(), 2, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int64(move.get(), 3, money(*t, amountField).units());
                    move.run();
                }
            };
            addMoves(0, yearFile("datos_cj.dbf"), "FECHA", "IMPORTE_EU");
            addMoves(1, data / "datos_i.dbf", "FECHA", "PTE_EU");
            // Collections are dated by FECHA_C, the same field the filter way tests.
            addMoves(2, data / "datos_ip.dbf", "FECHA_C", "TOTAL_EU");
        }
        bench::exec(db, "COMMIT");
        bench::exec(db, "CREATE INDEX cab_fecha ON cab (FECHA)");
        bench::exec(db, "CREATE INDEX lin_fecha ON lin (FECHA)");
        // The index leads with TIPO because the moves query fixes TIPO and ranges over FECHA.
        bench::exec(db, "CREATE INDEX mov_fecha ON mov (TIPO, FECHA)");
        // ANALYZE gathers the statistics SQLite's planner uses to choose these indexes.
        bench::exec(db, "ANALYZE");
    }

    bench::TempFolder scratch;
    fs::path data;
    data::PlainWorkstationState state;
    sqlite3* db = nullptr;
};

// Built on the first call. Every benchmark calls it before its timed loop, so seeding and the
// SQLite copy are never timed.
SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// Period kinds 0, 1 and 2 are the DenseRange arguments: 15 May, all of May, and the whole year;
// kPeriodNames labels them in the same order.
cash::Period periodOf(int kind) {
    switch (kind) {
        case 0: return cash::DayPeriod(Date::fromYmd(kYear, 5, 15));
        case 1: return cash::MonthPeriod(kYear, 5);
        default: return cash::YearPeriod(kYear);
    }
}
const char* kPeriodNames[] = {"day", "month", "year"};

struct Answer {
    cash::CashSummary s;
    cash::FamilySummary f;
};

// What the three ways must agree on, as text.
std::string fingerprint(const Answer& a) {
    const cash::CashSummary& s = a.s;
    std::string out = "ventas " + s.sales.text() + " pendiente " + s.pending.text() + " cobrado " + s.collected.text() +
                      " pagos " + s.paymentsOut.text() + "\n";
    for (const auto& [code, v] : s.methods) out += "m" + std::to_string(code) + " " + v.text() + "\n";
    for (const Money& v : s.shifts) out += "t " + v.text() + "\n";
    for (const Money& v : s.zones) out += "z " + v.text() + "\n";
    for (const Money& v : s.waiters) out += "w " + v.text() + "\n";
    for (const auto& [table, v] : s.tables)
        if (!v.isZero()) out += "mesa" + std::to_string(table) + " " + v.text() + "\n";
    for (int k = 0; k < 4; ++k) out += "iva " + s.net[k].text() + " " + s.tax[k].text() + "\n";
    for (const cash::FamilyRow& r : a.f.rows)
        out += "f" + std::to_string(r.FAMILIA) + " " + r.COSTO_EU.text() + " " + r.VENTAS_EU.text() + " " +
               r.CON_PROPIO.text() + " " + r.INVITACION.text() + "\n";
    return out;
}

// The first benchmark to finish a period kind stores its fingerprint in the static map; every
// later one for that kind must match it exactly, or it is marked as failed.
void agree(benchmark::State& st, int kind, const Answer& a) {
    static std::map<int, std::string> walk;
    const std::string mine = fingerprint(a);
    auto [it, first] = walk.try_emplace(kind, mine);
    if (!first && it->second != mine) st.SkipWithError("the summary differs from the walk's");
    st.counters["headers"] = a.s.headers;
    st.counters["families"] = static_cast<double>(a.f.rows.size());
    st.SetLabel(kPeriodNames[kind]);
}

// Character fields come padded with blanks, so these are trimmed before the compare: "T  " becomes
// "T" and falls in slot 2 of {"U","M","T","N"}. Any other mark, the empty one included, goes to
// slot 4.
std::size_t slotOf(const char* const* marks, const std::string& mark) {
    std::string m = mark;
    while (!m.empty() && m.back() == ' ') m.pop_back();
    for (std::size_t i = 0; i < 4; ++i)
        if (m == marks[i]) return i;
    return 4;
}

// ------------------------------------------------------------------ the walk over the date tags

void BM_Summary_Walk(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    data::TDM_TABLAS dm(year().state);
    Answer a;
    for (auto _ : st) {
        // Both summaries are recomputed on every iteration; only the last result is checked.
        a.s = cash::ComputeCashSummary(dm, periodOf(kind), true);
        a.f = cash::ComputeFamilySummary(dm, periodOf(kind));
    }
    agree(st, kind, a);
}

// ------------------------------------------------------------------ SQLite, GROUP BY on date indexes

void BM_Summary_Sqlite(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    const cash::Period period = periodOf(kind);
    sqlite3* db = year().db;
    const char* const shifts[] = {"U", "M", "T", "N"};
    const char* const zones[] = {"A", "B", "C", "D"};
    // Besides the amount for each method, this query also gives the sales total and the header
    // count, summed over its groups.
    bench::Statement methods(db, "SELECT FPAGO, SUM(TOTAL), COUNT(*) FROM cab WHERE FECHA BETWEEN ?1 AND ?2 GROUP BY FPAGO");
    bench::Statement byShift(db, "SELECT TURNO, SUM(TOTAL) FROM cab WHERE FECHA BETWEEN ?1 AND ?2 GROUP BY TURNO");
    bench::Statement byZone(db, "SELECT ZONA, SUM(TOTAL) FROM cab WHERE FECHA BETWEEN ?1 AND ?2 GROUP BY ZONA");
    bench::Statement byWaiter(db, "SELECT OPERADOR, SUM(TOTAL) FROM cab WHERE FECHA BETWEEN ?1 AND ?2 GROUP BY OPERADOR");
    bench::Statement byTable(db, "SELECT MESA, SUM(TOTAL) FROM cab WHERE FECHA BETWEEN ?1 AND ?2 GROUP BY MESA");
    bench::Statement taxes(db, "SELECT SUM(N1), SUM(N2), SUM(N3), SUM(N4), SUM(I1), SUM(I2), SUM(I3), SUM(I4) FROM cab"
                               " WHERE FECHA BETWEEN ?1 AND ?2");
    // This has no GROUP BY, so it returns one row even when nothing matches; SUM is then NULL,
    // sqlite3_column_int64 reads that as 0, and the sum comes out zero.
    bench::Statement moves(db, "SELECT TIPO, SUM(IMPORTE) FROM mov WHERE TIPO = ?3 AND FECHA BETWEEN ?1 AND ?2");
    // Classes 0, 1 and 2 are split into three columns by CASE, and the rows come out sorted by
    // family, as the working table's tag gives them.
    bench::Statement families(db, "SELECT FAMILIA, SUM(COSTE), SUM(CASE CLASE WHEN 0 THEN IMPORTE ELSE 0 END),"
                                  " SUM(CASE CLASE WHEN 1 THEN IMPORTE ELSE 0 END), SUM(CASE CLASE WHEN 2 THEN IMPORTE ELSE 0 END)"
                                  " FROM lin WHERE FECHA BETWEEN ?1 AND ?2 AND CLASE < 3 GROUP BY FAMILIA ORDER BY FAMILIA");
    const std::string first = period.first.dtos(), last = period.last.dtos();
    // SQLITE_STATIC is enough because first and last outlive every step. Each query is bound again
    // after it is reset, before the next run.
    auto bind = [&](bench::Statement& q) {
        sqlite3_bind_text(q.get(), 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
        sqlite3_bind_text(q.get(), 2, last.data(), static_cast<int>(last.size()), SQLITE_STATIC);
    };
    // This turns units back into Money, the inverse of the units() stored when the rows were
    // copied.
    auto units = [](bench::Statement& q, int column) { return Money::fromUnits(sqlite3_column_int64(q.get(), column)); };
    auto text = [](bench::Statement& q, int column) {
        const auto* t = sqlite3_column_text(q.get(), column);
        // A NULL text column gives an empty string, which slotOf sends to slot 4.
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    Answer a;
    for (auto _ : st) {
        // The answer is cleared on every iteration because several fields are filled with +=.
        a = Answer{};
        cash::CashSummary& s = a.s;
        s.period = period;
        s.collectionsRead = true;
        bind(methods);
        while (methods.step()) {
            s.methods[static_cast<int>(sqlite3_column_int64(methods.get(), 0))] = units(methods, 1);
            s.sales += units(methods, 1);
            s.headers += sqlite3_column_int(methods.get(), 2);
        }
        methods.reset();
        bind(byShift);
        while (byShift.step()) s.shifts[slotOf(shifts, text(byShift, 0))] += units(byShift, 1);
        byShift.reset();
        bind(byZone);
        while (byZone.step()) s.zones[slotOf(zones, text(byZone, 0))] += units(byZone, 1);
        byZone.reset();
        bind(byWaiter);
        while (byWaiter.step()) {
            const auto w = sqlite3_column_int64(byWaiter.get(), 0);
            // Waiters 1 to 10 take slots 0 to 9, and any other number goes to slot 10: waiter 7
            // lands in slot 6, and 12 or 0 in slot 10.
            s.waiters[w >= 1 && w <= 10 ? static_cast<std::size_t>(w - 1) : 10] += units(byWaiter, 1);
        }
        byWaiter.reset();
        bind(byTable);
        while (byTable.step()) s.tables[static_cast<int>(sqlite3_column_int64(byTable.get(), 0))] = units(byTable, 1);
        byTable.reset();
        bind(taxes);
        if (taxes.step())
            for (int k = 0; k < 4; ++k) s.net[k] = units(taxes, k), s.tax[k] = units(taxes, 4 + k);
        taxes.reset();
        // The order matches TIPO 0, 1 and 2 as stored.
        Money* moved[] = {&s.paymentsOut, &s.pending, &s.collected};
        for (int kindOfMove = 0; kindOfMove < 3; ++kindOfMove) {
            bind(moves);
            sqlite3_bind_int(moves.get(), 3, kindOfMove);
            if (moves.step()) *moved[kindOfMove] = units(moves, 1);
            moves.reset();
        }
        bind(families);
        while (families.step()) {
            cash::FamilyRow r;
            r.FAMILIA = static_cast<int>(sqlite3_column_int64(families.get(), 0));
            r.COSTO_EU = units(families, 1);
            r.VENTAS_EU = units(families, 2);
            r.CON_PROPIO = units(families, 3);
            r.INVITACION = units(families, 4);
            a.f.rows.push_back(r);
        }
        families.reset();
    }
    agree(st, kind, a);
}

// ------------------------------------------------------------------ a filter over each file, a working table

std::unique_ptr<TTzDbf> familyTable(const fs::path& file) {
    auto t = std::make_unique<TTzDbf>("temp");
    t->DbfFileName = file.string();
    t->DbfFields = {"FAMILIA,N,3,0", "D_FAMILIA,C,50,0", "COSTO_EU,N,12,2", "VENTAS_EU,N,12,2",
                    "INVITACION,N,12,2", "CON_PROPIO,N,12,2", "BENEFIC_EU,N,12,2"};
    t->IndexList = {"DATOS_1,F,F,familia", ""};
    return t;
}

// Every call opens the file anew and visits each record the filter lets through; both bounds are
// inclusive. A missing file adds nothing.
void filtered(const fs::path& file, const cash::Period& p, const char* dateField,
              const std::function<void(TTzDbf&)>& each) {
    if (!fs::exists(file)) return;
    auto t = reader(file);
    t->SetFilterTo(std::string(dateField) + " >= CTOD('" + p.first.dmy() + "') .and. " + dateField + " <= CTOD('" +
                   p.last.dmy() + "') ");
    for (t->First(); !t->Eof(); t->Next()) each(*t);
}

void BM_Summary_FilterAndTable(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    const cash::Period period = periodOf(kind);
    const char* const shifts[] = {"U", "M", "T", "N"};
    const char* const zones[] = {"A", "B", "C", "D"};
    // The working table lives in the scratch folder and is ordered by its family tag before the
    // loop starts.
    auto temp = familyTable(year().scratch.path() / "temp.dbf");
    temp->Open();
    temp->SetExclusive(true);
    temp->SetOrderToTag("DATOS_1");
    Answer a;
    for (auto _ : st) {
        a = Answer{};
        cash::CashSummary& s = a.s;
        s.period = period;
        s.collectionsRead = true;
        filtered(year().yearFile("datos_cj.dbf"), period, "FECHA", [&](TTzDbf& t) { s.paymentsOut += money(t, "IMPORTE_EU"); });
        filtered(year().data / "datos_i.dbf", period, "FECHA", [&](TTzDbf& t) { s.pending += money(t, "PTE_EU"); });
        filtered(year().data / "datos_ip.dbf", period, "FECHA_C", [&](TTzDbf& t) { s.collected += money(t, "TOTAL_EU"); });
        filtered(year().yearFile("datos_dc.dbf"), period, "FECHA", [&](TTzDbf& h) {
            const Money total = money(h, "TOTAL_EU");
            ++s.headers;
            s.sales += total;
            s.methods[static_cast<int>(h.FieldByName("FPAGO").AsInteger())] += total;
            s.shifts[slotOf(shifts, h.FieldByName("TURNO").AsString())] += total;
            s.zones[slotOf(zones, h.FieldByName("ZONA").AsString())] += total;
            const auto w = h.FieldByName("OPERADOR").AsInteger();
            s.waiters[w >= 1 && w <= 10 ? static_cast<std::size_t>(w - 1) : 10] += total;
            s.tables[static_cast<int>(h.FieldByName("MESA").AsInteger())] += total;
            for (int k = 0; k < 4; ++k) {
                s.net[k] += money(h, ("NETO" + std::to_string(k + 1) + "_EU").c_str());
                s.tax[k] += money(h, ("IVA" + std::to_string(k + 1) + "_EU").c_str());
            }
        });
        // Emptied before each query's lines, so no family totals carry over from the last
        // iteration.
        temp->Zap();
        filtered(year().yearFile("datos_dl.dbf"), period, "FECHA", [&](TTzDbf& l) {
            const cash::LineClass c = cash::ClassOfLine(l);
            if (c == cash::LineClass::None) return;
            const std::string family = std::to_string(l.FieldByName("FAMILIA").AsInteger());
            // A family seen for the first time gets a record carrying its number; otherwise its
            // record is edited in place.
            if (!temp->FindExact(family)) {
                temp->Append();
                temp->FieldByName("FAMILIA").SetAsInteger(l.FieldByName("FAMILIA").AsInteger());
            } else {
                temp->Edit();
            }
            // Each addition reads the field's text, adds, and writes it back with two decimals:
            // COSTO_EU "3.20" plus 1.00 becomes "4.20".
            auto add = [&](const char* field, Money v) {
                temp->FieldByName(field).SetAsString((money(*temp, field) + v).text(2));
            };
            add("COSTO_EU", money(l, "CANTIDAD").times(money(l, "COSTO_EU")).rounded(2));
            const Money amount = money(l, "IMPORTE_EU");
            // The line's class chooses the column its amount is added to.
            add(c == cash::LineClass::InternalConsumption ? "CON_PROPIO"
                : c == cash::LineClass::Invitation      ? "INVITACION"
                                                        : "VENTAS_EU",
                amount);
            temp->Post();
        });
        // Walked in the family tag's order, the rows come out sorted by family, as the SQLite
        // query returns them.
        for (temp->First(); !temp->Eof(); temp->Next()) {
            cash::FamilyRow r;
            r.FAMILIA = static_cast<int>(temp->FieldByName("FAMILIA").AsInteger());
            r.COSTO_EU = money(*temp, "COSTO_EU");
            r.VENTAS_EU = money(*temp, "VENTAS_EU");
            r.CON_PROPIO = money(*temp, "CON_PROPIO");
            r.INVITACION = money(*temp, "INVITACION");
            a.f.rows.push_back(r);
        }
    }
    agree(st, kind, a);
}

// The walk runs first so the others are checked against it.
BENCHMARK(BM_Summary_Walk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary_Sqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// This way runs a single iteration.
BENCHMARK(BM_Summary_FilterAndTable)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// A plain Google Benchmark main: unlike the till benchmarks, nothing here needs a Qt application.
BENCHMARK_MAIN();
