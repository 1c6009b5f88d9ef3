// System calls per operation of the table store, the cost that matters on a network share,
// where every call on a file of the data folder (read, write, lock, unlock, size, open) is a
// round trip of 0.2 to 0.5 ms. Counted with the store's own counter (File::systemCalls) on a
// seeded data folder, for both ways the store reads files: the shared mapping of a local disk
// and pread with locks, as on a share. Operations: opening and closing the sales terminal's
// tables, appending a sale line with its tags, walking a ticket's six lines through its scope,
// seeking an article, editing a header (no key changes) and a sale line through the data
// module's rules.
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept; otherwise a
// private folder is seeded (KORBAN_BENCH_DAYS, default 60, of KORBAN_BENCH_TICKETS, default
// 100, tickets a day) and removed. KORBAN_BENCH_REPEAT (50): times each operation runs.
#include "bench_seed.h"

#include "data/tdm_tablas.h"
#include "store/file_io.h"
#include "store/tzdbf.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korban;
using store::File;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kYear = bench::SeededYear::kYear;
constexpr double kShareCallMs = 0.3;

std::unique_ptr<TTzDbf> bare(const std::string& handle, const fs::path& file) { return bench::bareHandle(handle, file); }

// The calls one run of `op` makes, averaged over `repeat` runs.
double callsPer(int repeat, const std::function<void(int)>& op) {
    const std::uint64_t before = File::systemCalls();
    for (int i = 0; i < repeat; ++i) op(i);
    return static_cast<double>(File::systemCalls() - before) / repeat;
}

struct Row {
    std::string operation;
    double calls[2] = {0, 0};  // local disk, share
};

class Runner {
public:
    Runner(const bench::SeededYear& year, int repeat)
        : data_(year.data), years_(year.years()), repeat_(repeat), state_(year.state) {}

    void run(int path) {
        File::setMappedReads(path == 0);
        openTerminalTables(path);
        saleLines(path);
        seekArticle(path);
        editHeader(path);
        ruleSaleLine(path);
    }

    void print() const {
        std::printf("%-62s %12s %12s %14s\n", "Operation", "local disk", "share", "share at 0.3 ms");
        for (const Row& r : rows_)
            std::printf("%-62s %12.1f %12.1f %11.1f ms\n", r.operation.c_str(), r.calls[0], r.calls[1],
                        r.calls[1] * kShareCallMs);
    }

private:
    Row& row(const std::string& operation) {
        for (Row& r : rows_)
            if (r.operation == operation) return r;
        return rows_.emplace_back(Row{operation});
    }

    void openTerminalTables(int path) {
        data::TDM_TABLAS dm(state_);
        const std::vector<TTzDbf*> set = {&dm.TB_CLIENTES, &dm.TB_ARTICULOS, &dm.TEMP_ARTICULOS, &dm.TB_CMESAS1,
                                          &dm.TB_MESAS1,   &dm.TB_CMESAS2,   &dm.TB_MESAS2,      &dm.TB_FPAGOS,
                                          &dm.TB_FAMILIAS, &dm.TEMP_FAMILIAS, &dm.TB_CONTROL,    &dm.TB_CDTO_DET,
                                          &dm.TB_CDTO_CAB};
        std::vector<std::unique_ptr<TTzDbf>> tables;
        for (TTzDbf* t : set) tables.push_back(bare(t->Name(), dm.FileOf(*t)));
        row("Open the terminal's 13 tables").calls[path] = openingCalls(tables);
        std::vector<std::unique_ptr<TTzDbf>> one;
        one.push_back(std::move(tables[11]));
        row("  of which the sale lines table").calls[path] = openingCalls(one);
    }

    // The calls of opening the tables (closing them again is not counted), averaged.
    double openingCalls(std::vector<std::unique_ptr<TTzDbf>>& tables) const {
        std::uint64_t calls = 0;
        for (int i = 0; i < repeat_; ++i) {
            const std::uint64_t before = File::systemCalls();
            for (auto& t : tables) t->Open();
            calls += File::systemCalls() - before;
            for (auto& t : tables) t->Close();
        }
        return static_cast<double>(calls) / repeat_;
    }

    // Tickets of six lines appended by this run, then walked through the ticket's scope.
    void saleLines(int path) {
        auto lines = bare("TB_CDTO_DET", years_ / "datos_dl.dbf");
        lines->Open();
        // Ticket numbers no seeded ticket has, and new on every run over a kept folder.
        const int base = 500000 + static_cast<int>(lines->RecordCount());
        row("Append a sale line with its 3 tags").calls[path] = callsPer(6 * repeat_, [&](int i) {
            lines->Append();
            lines->FieldByName("N_ALBARAN").SetAsString(std::to_string(base + i / 6));
            lines->FieldByName("N_LINEA").SetAsInteger(i % 6 + 1);
            lines->FieldByName("FECHA").SetAsDate(store::Date::fromYmd(kYear, 12, 31));
            lines->FieldByName("CODIGO").SetAsInteger(21 + i % 5);
            lines->FieldByName("CANTIDAD").SetAsInteger(1);
            lines->FieldByName("PVP_EU").SetAsString("1.80");
            lines->FieldByName("IMPORTE_EU").SetAsString("1.80");
            lines->Post();
        });
        double sum = 0;
        int walked = 0;
        row("Walk one ticket's 6 lines (Find, scope, Next to Eof)").calls[path] = callsPer(repeat_, [&](int i) {
            const std::string key = std::to_string(base + i);
            lines->SetWhileTo("");
            lines->Find(key);
            lines->SetWhileTo("N_albaran==\"" + key + "\"");
            for (; !lines->Eof(); lines->Next()) {
                sum += lines->FieldByName("IMPORTE_EU").AsFloat() + static_cast<double>(lines->FieldByName("CODIGO").AsInteger());
                ++walked;
            }
        });
        if (walked != 6 * repeat_) std::fprintf(stderr, "warning: walked %d lines, expected %d\n", walked, 6 * repeat_);
        lines->SetWhileTo("");
        if (sum < 0) std::puts("");
    }

    void seekArticle(int path) {
        auto articles = bare("TB_ARTICULOS", data_ / "datos_a.dbf");
        articles->Open();
        double sum = 0;
        row("Seek an article (FindExact on its code, one field read)").calls[path] = callsPer(repeat_, [&](int i) {
            articles->FindExact(std::to_string(21 + i % 40));
            sum += articles->FieldByName("PVP_EU").AsFloat();
        });
        if (sum < 0) std::puts("");
    }

    void editHeader(int path) {
        auto headers = bare("TB_CDTO_CAB", years_ / "datos_dc.dbf");
        headers->Open();
        headers->SetOrderToTag("");
        row("Edit a ticket header's totals (no key changes)").calls[path] = callsPer(repeat_, [&](int i) {
            headers->Go(1 + static_cast<std::uint32_t>(i));
            headers->Edit();
            headers->FieldByName("TOTAL_EU").SetAsFloat(10.0 + i);
            headers->Post();
        });
    }

    // A sale line through the data module: the article looked up, the line numbered from the
    // ticket's lines, the line appended with its tags, the article's stock lowered.
    void ruleSaleLine(int path) {
        data::TDM_TABLAS dm(state_);
        for (TTzDbf* t : {&dm.TB_CONTROL, &dm.TB_ARTICULOS, &dm.TB_CDTO_CAB, &dm.TB_CDTO_DET}) {
            t->HideDeletedRecs = true;
            t->Open();
        }
        dm.TB_CDTO_CAB.Append();
        dm.TB_CDTO_CAB.FieldByName("MESA").SetAsInteger(5);
        dm.TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("P");
        dm.TB_CDTO_CAB.Post();
        row("Sale line through the data module's rules").calls[path] = callsPer(repeat_, [&](int i) {
            TTzDbf& l = dm.TB_CDTO_DET;
            l.Append();
            l.FieldByName("CODIGO").SetAsInteger(21 + i % 5);
            l.FieldByName("REFERENCIA").SetAsString("R");
            l.FieldByName("CANTIDAD").SetAsInteger(1);
            l.FieldByName("PVP_EU").SetAsString("1.80");
            l.FieldByName("PVPN_EU").SetAsString("1.64");
            l.Post();
        });
    }

    fs::path data_, years_;
    int repeat_;
    data::PlainWorkstationState state_;
    std::vector<Row> rows_;
};

}  // namespace

int main() {
    const bench::SeededYear year(60, 100);
    Runner runner(year, bench::envCount("KORBAN_BENCH_REPEAT", 50));
    try {
        runner.run(1);
        runner.run(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korban-bench-calls: %s\n", e.what());
        return 1;
    }
    std::printf("System calls on the store's files per operation (KORBAN_BENCH_REPEAT runs each)\n");
    runner.print();
    return 0;
}
