// SQLite side shared by the benchmarks: error checks, a prepared statement, and the sale
// lines table with the three indexes that stand for the table's tags.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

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

}  // namespace korban::bench
