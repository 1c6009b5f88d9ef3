// Benchmarks of the data module's hot paths on a seeded busy year, each next to the same file
// work done with bare store handles (no rules), so the ratio shows what the rules cost over
// the engine: a sale of five lines with its counter, stock and totals; the totals of a
// 30-line ticket; opening every table of the sales terminal.
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded here
// when it has no control record yet; otherwise a private folder is seeded and removed);
// KORBAN_BENCH_DAYS (365) and KORBAN_BENCH_TICKETS (400 a day) size the seeded year
// (bench_seed.h).
#include "bench_seed.h"

#include "data/tdm_tablas.h"

#include "store/errors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace korban;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kYear = bench::SeededYear::kYear;

bench::SeededYear& year() {
    static bench::SeededYear seeded(365, 400);
    return seeded;
}

std::unique_ptr<TTzDbf> bare(const std::string& handle, const fs::path& file) { return bench::bareHandle(handle, file); }

void scopeTo(TTzDbf& lines, const std::string& key) {
    lines.SetWhileTo("");
    lines.Find(key);
    lines.SetWhileTo("N_albaran==\"" + key + "\"");
}

const std::int64_t kArticles[] = {21, 27, 35, 44, 58};

// ------------------------------------------------------------------ a sale of five lines

void BM_SaleOfFiveLines_Rules(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    for (TTzDbf* t : {&dm.TB_CONTROL, &dm.TB_ARTICULOS, &dm.TB_CDTO_CAB, &dm.TB_CDTO_DET}) {
        t->HideDeletedRecs = true;
        t->Open();
    }
    for (auto _ : st) {
        dm.TB_CDTO_CAB.Append();
        dm.TB_CDTO_CAB.FieldByName("MESA").SetAsInteger(5);
        dm.TB_CDTO_CAB.FieldByName("SITUACION").SetAsString("P");
        dm.TB_CDTO_CAB.Post();
        const std::string key = dm.TB_CDTO_CAB.KeyText("C_ALBARAN");
        for (std::int64_t code : kArticles) {
            TTzDbf& l = dm.TB_CDTO_DET;
            l.Append();
            l.FieldByName("CODIGO").SetAsInteger(code);
            l.FieldByName("REFERENCIA").SetAsString("R");
            l.FieldByName("CANTIDAD").SetAsInteger(1);
            l.FieldByName("PVP_EU").SetAsString("1.80");
            l.FieldByName("PVPN_EU").SetAsString("1.64");
            l.Post();
        }
        scopeTo(dm.TB_CDTO_DET, key);
        dm.TB_CDTO_CAB.Edit();
        dm.RecalcTicketTotals();
        dm.TB_CDTO_CAB.Post();
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_SaleOfFiveLines_BareStore(benchmark::State& st) {
    const fs::path data = year().data, years = data / std::to_string(kYear);
    auto control = bare("TB_CONTROL", data / "control.dbf");
    auto articles = bare("TB_ARTICULOS", data / "datos_a.dbf");
    auto headers = bare("TB_CDTO_CAB", years / "datos_dc.dbf");
    auto lines = bare("TB_CDTO_DET", years / "datos_dl.dbf");
    for (TTzDbf* t : {control.get(), articles.get(), headers.get(), lines.get()}) t->Open();
    for (auto _ : st) {
        control->FindExact(std::to_string(kYear));
        control->RLock();
        control->Edit();
        const std::int64_t number = control->FieldByName("N_CREDITO").AsInteger() + 1;
        control->FieldByName("N_CREDITO").SetAsInteger(number);
        control->Post();
        control->UnLock();
        headers->Append();
        headers->FieldByName("N_ALBARAN").SetAsInteger(number);
        headers->FieldByName("C_ALBARAN").SetAsString(std::to_string(number));
        headers->FieldByName("FECHA").SetAsDate(year().state.work_date);
        headers->FieldByName("MESA").SetAsInteger(5);
        headers->Post();
        double total = 0;
        for (std::int64_t code : kArticles) {
            lines->Append();
            lines->FieldByName("N_ALBARAN").SetAsString(std::to_string(number));
            lines->FieldByName("CODIGO").SetAsInteger(code);
            lines->FieldByName("CANTIDAD").SetAsInteger(1);
            lines->FieldByName("PVP_EU").SetAsString("1.80");
            lines->FieldByName("IMPORTE_EU").SetAsString("1.80");
            lines->Post();
            total += 1.80;
            articles->FindExact(std::to_string(code));
            articles->RLock();
            articles->Edit();
            // As the rules do, the stock stops at the field's limit instead of failing: a long run
            // sells far more than the seeded stock.
            articles->FieldByName("EXISTENCIA").SetAsFloat(std::max(-9999.0, articles->FieldByName("EXISTENCIA").AsFloat() - 1));
            articles->Post();
            articles->UnLock();
        }
        headers->Edit();
        headers->FieldByName("TOTAL_EU").SetAsFloat(total);
        headers->Post();
    }
    st.SetItemsProcessed(st.iterations());
}

// ------------------------------------------------------------------ totals of a 30-line ticket

// Adds a ticket of 30 lines once and leaves the header on it and the lines scoped to it.
void thirtyLineTicket(data::TDM_TABLAS& dm) {
    for (TTzDbf* t : {&dm.TB_CONTROL, &dm.TB_ARTICULOS, &dm.TB_CDTO_CAB, &dm.TB_CDTO_DET}) {
        t->HideDeletedRecs = true;
        t->Open();
    }
    dm.TB_CDTO_CAB.Append();
    dm.TB_CDTO_CAB.Post();
    for (int i = 0; i < 30; ++i) {
        TTzDbf& l = dm.TB_CDTO_DET;
        l.Append();
        l.FieldByName("CODIGO").SetAsInteger(kArticles[i % 5]);
        l.FieldByName("REFERENCIA").SetAsString("R");
        l.FieldByName("CANTIDAD").SetAsInteger(1 + i % 3);
        l.FieldByName("PVP_EU").SetAsString("2.35");
        l.FieldByName("PVPN_EU").SetAsString("2.14");
        l.Post();
    }
    scopeTo(dm.TB_CDTO_DET, dm.TB_CDTO_CAB.KeyText("C_ALBARAN"));
}

void BM_TotalsOfThirtyLines_Rules(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    thirtyLineTicket(dm);
    for (auto _ : st) {
        dm.TB_CDTO_CAB.Edit();
        dm.RecalcTicketTotals();
        dm.TB_CDTO_CAB.Post();
    }
}

void BM_TotalsOfThirtyLines_BareStore(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    thirtyLineTicket(dm);
    TTzDbf& header = dm.TB_CDTO_CAB;
    const std::string key = header.KeyText("C_ALBARAN");
    const fs::path years = year().data / std::to_string(kYear);
    auto headers = bare("TB_CDTO_CAB", years / "datos_dc.dbf");
    auto lines = bare("TB_CDTO_DET", years / "datos_dl.dbf");
    headers->Open();
    lines->Open();
    headers->FindExact(key);
    scopeTo(*lines, key);
    for (auto _ : st) {
        double gross = 0;
        for (lines->First(); !lines->Eof(); lines->Next()) gross += lines->FieldByName("IMPORTE_EU").AsFloat();
        headers->Edit();
        headers->FieldByName("NETO1_EU").SetAsFloat(gross / 1.1);
        headers->FieldByName("IVA1_EU").SetAsFloat(gross - gross / 1.1);
        headers->FieldByName("TOTAL_EU").SetAsFloat(gross);
        headers->Post();
    }
}

// ------------------------------------------------------------------ opening the terminal's tables

std::vector<TTzDbf*> terminalTables(data::TDM_TABLAS& dm) {
    return {&dm.TB_CLIENTES, &dm.TB_ARTICULOS, &dm.TEMP_ARTICULOS, &dm.TB_CMESAS1, &dm.TB_MESAS1,
            &dm.TB_CMESAS2,  &dm.TB_MESAS2,    &dm.TB_FPAGOS,      &dm.TB_FAMILIAS, &dm.TEMP_FAMILIAS,
            &dm.TB_CONTROL,  &dm.TB_CDTO_DET,  &dm.TB_CDTO_CAB};
}

void BM_OpenTerminalTables_Rules(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    auto tables = terminalTables(dm);
    for (auto _ : st) {
        for (TTzDbf* t : tables) {
            t->HideDeletedRecs = true;
            t->Open();
        }
        for (TTzDbf* t : tables) t->Close();
    }
}

void BM_OpenTerminalTables_BareStore(benchmark::State& st) {
    data::TDM_TABLAS dm(year().state);
    std::vector<std::unique_ptr<TTzDbf>> tables;
    for (TTzDbf* t : terminalTables(dm)) tables.push_back(bare(t->Name(), dm.FileOf(*t)));
    for (auto _ : st) {
        for (auto& t : tables) t->Open();
        for (auto& t : tables) t->Close();
    }
}

BENCHMARK(BM_SaleOfFiveLines_Rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaleOfFiveLines_BareStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TotalsOfThirtyLines_Rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TotalsOfThirtyLines_BareStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTerminalTables_Rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTerminalTables_BareStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
