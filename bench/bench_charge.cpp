// Benchmark of the moment a waiter waits for at the end of a sale: charging a table of six lines
// in cash, from the "final" key to the table freed, with the ticket written to a file port (the
// drawer pulse too), driven through the terminal model on a seeded busy year. Beside it, in the
// same run, the raw store work a charge comes down to, done with bare store handles: the header
// found and posted, the state record locked and posted twice (mark, free), the table list
// posted, the six lines read and the ticket's bytes written to the file.
//
// Settings (environment): KORBAN_BENCH_DATA, a data folder seeded once and kept (seeded here
// when it has no control record yet; the benchmark adds sales to it); KORBAN_BENCH_DAYS (365)
// and KORBAN_BENCH_TICKETS (400 a day) size the seeded year.
#include "bench_seed.h"

#include "app/data_bridge.h"
#include "data/tdm_tablas.h"
#include "sales/charge_model.h"
#include "sales/terminal_model.h"
#include "ui/message_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace korban;
using store::TTzDbf;
namespace fs = std::filesystem;

namespace {

constexpr int kTable = 7;
const std::int64_t kArticles[] = {21, 27, 35, 44, 58, 62};

class Workstation : public app::Workstation {
public:
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}
    app::WorkstationState state_;
};

// The seeded year and the settings of a terminal that prints its ticket to a file and opens
// the drawer after each sale.
struct SeededYear {
    SeededYear() : seeded(365, 400) {
        app::WorkstationState& s = workstation.state_;
        s.app_folder = seeded.scratch().string() + "/";
        s.data_folder = seeded.data.string();
        s.setWorkDate(seeded.state.work_date);
        s.shift_code = "U";
        s.operator_number = 1;
        s.operator_fixed = "S";
        s.fixed_prices = "S";
        s.auto_ticket = "S";
        s.drawer_after_sale = "S";
        s.ticket_port = (seeded.scratch() / "ticket.prn").string();
        s.kitchen_port = s.bar_port = s.display_port = "Nada";
        s.ticket_config = "SSSSSSSSSSSSSSSSSSNS5";
        s.zone_tables = {"20", "15", "0", "0"};
        s.zone_names = {"SALON", "TERRAZA", "", ""};
        s.zone_increase = {"0", "0", "0", "0"};
        s.vat_rates = seeded.state.vat_rates;
        s.price_mode = "I";
        s.workstation_tag = seeded.state.workstation_tag;
        std::ofstream(s.ticket_port).flush();
        view.attach(&workstation);
    }
    bench::SeededYear seeded;
    Workstation workstation;
    app::DataStateView view;
};

SeededYear& year() {
    static SeededYear seeded;
    return seeded;
}

// The terminal with table kTable served with six lines and touched in charge mode, 50 typed:
// what the waiter has on screen just before the "final" key.
struct Terminal {
    Terminal() : tables(year().view) {
        services.messages = &messages;
        services.timeOfDay = [] { return std::string("13:00:00"); };
        model = std::make_unique<sales::TerminalModel>(tables, year().workstation, services, false);
        if (!model->create()) std::exit(3);
        model->activate();
    }
    ~Terminal() { model->close(); }
    void readyToCharge() {
        model->touchTable(1, kTable);
        for (std::int64_t a : kArticles) model->touchArticle(a);
        model->setFocus(sales::Field::Quantity);
        model->key(sales::Key::Final);
        model->closeClick();
        model->touchTable(1, kTable);
        model->setFieldText(sales::Field::Entrega, QStringLiteral("50"));
    }
    ui::RecordingMessageService messages;
    sales::TerminalServices services;
    data::TDM_TABLAS tables;
    std::unique_ptr<sales::TerminalModel> model;
};

void BM_ChargeSixLinesInCash(benchmark::State& state) {
    Terminal t;
    for (auto _ : state) {
        state.PauseTiming();
        t.readyToCharge();
        state.ResumeTiming();
        t.model->key(sales::Key::Final);
        state.PauseTiming();
        if (t.model->states().letter(1, kTable) != "N" || !t.messages.shown().empty()) {
            state.SkipWithError("the table was not charged");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChargeSixLinesInCash)->Unit(benchmark::kMillisecond)->MinTime(3.0);

using bench::openedBareHandle;

// The same writes and reads with bare handles: no rules, no messages, the ticket's lines
// written as plain text.
void BM_ChargeRawStore(benchmark::State& state) {
    const fs::path yearFolder = year().seeded.years();
    Terminal t;
    t.readyToCharge();   // one stored sale of six lines to charge again and again
    const std::int64_t ticket = t.model->ticketNumber();
    t.model->escapeTable();
    t.model->close();
    auto header = openedBareHandle("TB_CDTO_CAB", yearFolder / "datos_dc.dbf");
    auto lines = openedBareHandle("TB_CDTO_DET", yearFolder / "datos_dl.dbf");
    auto states = openedBareHandle("TB_MESAS1", yearFolder / "DATOS_M1.dbf");
    auto list = openedBareHandle("TB_CMESAS1", yearFolder / "datos_ms1.dbf");
    header->SetOrderToTag("DATOS_1");
    lines->SetOrderToTag("DATOS_1");
    states->SetOrderToTag("DATOS_1");
    list->SetOrderToTag("DATOS_1");
    const std::string key = year().workstation.state_.work_date.dmy() + "U";
    const std::string ms = "MS_" + std::to_string(kTable), tk = "TK_" + std::to_string(kTable);
    for (auto _ : state) {
        if (!header->FindExact(std::to_string(ticket))) {
            state.SkipWithError("no sale");
            break;
        }
        header->Edit();
        header->FieldByName("FPAGO").SetAsInteger(0);
        header->Post();
        states->FindExact(key);
        const std::uint32_t recno = states->RecNo();
        states->RLock(recno);
        states->Edit();
        states->FieldByName(ms).SetAsString("C");
        states->Post();
        header->Edit();
        header->FieldByName("SITUACION").SetAsString("C");
        header->Post();
        list->FindExact(std::to_string(kTable));
        list->Edit();
        list->FieldByName("NT_MESA").SetAsString("");
        list->FieldByName("RS_MESA").SetAsString("N");
        list->Post();
        states->Edit();
        states->FieldByName(ms).SetAsString("N");
        states->FieldByName(tk).SetAsInteger(0);
        states->Post();
        states->UnLock(recno);
        std::string bytes = "\x1Bp\x00\x3C\xF0\r\n\x1B@";
        const std::string lineKey = header->KeyText("C_ALBARAN");
        lines->SetWhileTo("");
        lines->Find(lineKey);
        lines->SetWhileTo("N_albaran==\"" + lineKey + "\"");
        for (lines->First(); !lines->Eof(); lines->Next())
            bytes += lines->FieldByName("CANTIDAD").AsString() + " " + lines->FieldByName("DESCRIPCIO").AsString() +
                     lines->FieldByName("IMPORTE_EU").AsString() + "\r\n";
        std::ofstream(year().workstation.state_.ticket_port, std::ios::binary) << bytes;
    }
}
BENCHMARK(BM_ChargeRawStore)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
