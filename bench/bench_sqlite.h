// SQLite side shared by the benchmarks: error checks, a prepared statement, and the sale
// lines table with the three indexes that stand for the table's tags, made and filled as both
// benchmarks compare it.
#pragma once

#include "bench_util.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace korban::bench {

inline void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    bool step() {
        const int rc = sqlite3_step(stmt_);
        check(rc, db_, "step");
        return rc == SQLITE_ROW;
    }
    void reset() { sqlite3_reset(stmt_); }
    void run() {
        step();
        reset();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The same columns as the .dbf, in the same order; dates as "YYYYMMDD" text so that a date
// range is a plain comparison, like the engine's.
inline constexpr const char* kCreateSql =
    "CREATE TABLE lineas (N_ALBARAN TEXT, N_LINEA INTEGER, FECHA TEXT, CODIGO INTEGER, REFERENCIA TEXT, "
    "FAMILIA INTEGER, DESCRIPCIO TEXT, CANTIDAD REAL, T_IVA INTEGER, IVA INTEGER, DTO INTEGER, DTO_EU REAL, "
    "DTON_EU REAL, COSTO_EU REAL, COSTON_EU REAL, PVP_EU REAL, PVPN_EU REAL, IMPORTE_EU REAL, IMPORTEN_E REAL, "
    "SALIDA TEXT, IMPRESO TEXT, IMPRESOB TEXT, INVITACION TEXT, CON_PROPIO TEXT, ABONADA TEXT, PRESTAMO TEXT)";
// The tags of the sale lines table as SQLite indexes. The unique tag on the family keeps one
// entry per family in the .mdx; SQLite has no such index, so it gets a plain one (dearer).
inline constexpr const char* kIndexSql[] = {
    "CREATE INDEX datos_1 ON lineas (N_ALBARAN DESC, N_LINEA DESC)",
    "CREATE INDEX datos_2 ON lineas (FAMILIA)",
    "CREATE INDEX datos_3 ON lineas (FECHA)",
};

inline void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// A fresh database at `path` (any earlier one and its log removed): WAL, synchronous NORMAL,
// the page cache asked for (0: SQLite's own 2 MB), the sale lines table and, with `indexes`,
// its three indexes.
inline sqlite3* createSaleLinesDatabase(const std::string& path, std::uint64_t cacheMb, bool indexes) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    if (cacheMb) exec(db, ("PRAGMA cache_size=-" + std::to_string(cacheMb * 1024)).c_str());
    exec(db, kCreateSql);
    if (indexes)
        for (const char* sql : kIndexSql) exec(db, sql);
    return db;
}

// Inserts every line in its own transaction; returns the seconds that took.
inline double insertSaleLines(sqlite3* db, const std::vector<SaleLine>& lines) {
    Statement begin(db, "BEGIN");
    Statement commit(db, "COMMIT");
    Statement insert(db, "INSERT INTO lineas VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* in = insert.get();
    const auto start = std::chrono::steady_clock::now();
    for (const SaleLine& s : lines) {
        begin.run();
        const std::string date = s.date.dtos();
        sqlite3_bind_text(in, 1, s.ticket, -1, SQLITE_STATIC);
        sqlite3_bind_int(in, 2, s.line);
        sqlite3_bind_text(in, 3, date.data(), static_cast<int>(date.size()), SQLITE_STATIC);
        sqlite3_bind_int(in, 4, s.code);
        sqlite3_bind_text(in, 5, s.reference.data(), static_cast<int>(s.reference.size()), SQLITE_STATIC);
        sqlite3_bind_int(in, 6, s.family);
        sqlite3_bind_text(in, 7, s.description.data(), static_cast<int>(s.description.size()), SQLITE_STATIC);
        sqlite3_bind_double(in, 8, s.quantity);
        sqlite3_bind_int(in, 9, s.taxType);
        sqlite3_bind_int(in, 10, s.taxRate);
        sqlite3_bind_int(in, 11, s.discount);
        const double money[] = {s.discountEu, s.discountNetEu, s.costEu, s.costNetEu,
                                s.priceEu,    s.priceNetEu,    s.amountEu, s.amountNetEu};
        for (int i = 0; i < 8; ++i) sqlite3_bind_double(in, 12 + i, money[i]);
        const char* flags[] = {&s.salida, &s.impreso, &s.impresob, &s.invitacion, &s.conPropio, &s.abonada, &s.prestamo};
        for (int i = 0; i < 7; ++i) sqlite3_bind_text(in, 20 + i, flags[i], 1, SQLITE_STATIC);
        insert.run();
        commit.run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace korban::bench
