// Fixture of the invoicing tests: a data folder with the year's control record (rates
// 10/21/4/0), two articles (11.00 at 10 %, 12.10 at 21 %), clients with and without a NIF,
// charged tickets made through the data module's rules, and a fiscal seam that records
// every call. `Audit` reads the folder back with a data module of its own and checks what
// must hold whatever happened: numbers 1..N, every invoice's stored totals the sums of the
// tickets carrying its number, no ticket left with a passing mark.
#pragma once

#include "data/data_test_util.h"
#include "invoicing/invoice_book.h"
#include "invoicing/invoice_model.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korban::testing {

// The application the window and document tests need (fonts, widgets), made once.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "invoicing_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

class RecordingFiscal : public invoicing::InvoiceFiscal {
public:
    struct Call {
        invoicing::FiscalEvent event;
        invoicing::FiscalInvoice invoice;
    };
    std::vector<Call> calls;
    std::string refuse;      // readiness answer
    bool fail = false;       // record() throws

    std::string readiness() override { return refuse; }
    invoicing::FiscalStamp record(invoicing::FiscalEvent event, const invoicing::FiscalInvoice& invoice) override {
        if (fail) throw std::runtime_error("La cadena de registros fiscales está ocupada por otro puesto.");
        calls.push_back({event, invoice});
        return {"F" + invoice.series, "https://example/qr", "F1"};
    }
    invoicing::FiscalStamp stamped;   // what stamp() answers (the documents' QR)
    invoicing::FiscalStamp stamp(const invoicing::FiscalInvoice&) override { return stamped; }
};

struct AuditResult {
    std::vector<std::int64_t> numbers;                       // stored invoices in number order
    std::map<std::int64_t, std::vector<std::int64_t>> tickets;   // live invoice -> its tickets
    std::vector<std::string> problems;
};

// Everything that must hold in a data folder between steps.
inline AuditResult Audit(const data::PlainWorkstationState& state) {
    using data::Money;
    AuditResult out;
    data::TDM_TABLAS dm(state);
    dm.TB_FAC_CDTO.Open();
    dm.TB_CDTO_CAB.Open();
    std::map<std::int64_t, std::array<Money, 10>> sums;   // 4 bases, 4 taxes, importe, total
    dm.TB_CDTO_CAB.SetOrderToTag("DATOS_1");
    for (dm.TB_CDTO_CAB.First(); !dm.TB_CDTO_CAB.Eof(); dm.TB_CDTO_CAB.Next()) {
        store::TTzDbf& t = dm.TB_CDTO_CAB;
        const auto mark = invoicing::TicketMark::parse(t.FieldByName("FACTURA").AsString());
        const std::int64_t n = t.FieldByName("N_ALBARAN").AsInteger();
        const std::string facturado = t.FieldByName("FACTURADO").AsString();
        if (mark.kind == invoicing::TicketMark::Kind::Free) {
            if (!facturado.empty() && facturado != " ") out.problems.push_back("free ticket marked " + facturado);
            continue;
        }
        if (mark.kind != invoicing::TicketMark::Kind::Invoiced) {
            out.problems.push_back("ticket " + std::to_string(n) + " left marked " + t.FieldByName("FACTURA").AsString());
            continue;
        }
        if (facturado != "S") out.problems.push_back("invoiced ticket without S");
        out.tickets[mark.value].push_back(n);
        auto& s = sums[mark.value];
        for (int i = 0; i < 4; ++i) {
            s[i] += Money::parse(t.FieldByName("NETO" + std::to_string(i + 1) + "_EU").AsString());
            s[4 + i] += Money::parse(t.FieldByName("IVA" + std::to_string(i + 1) + "_EU").AsString());
            s[8] += Money::parse(t.FieldByName("NETO" + std::to_string(i + 1) + "_EU").AsString());
            s[9] += Money::parse(t.FieldByName("NETO" + std::to_string(i + 1) + "_EU").AsString()) +
                    Money::parse(t.FieldByName("IVA" + std::to_string(i + 1) + "_EU").AsString());
        }
    }
    dm.TB_FAC_CDTO.SetOrderToTag("DATOS_1");
    for (dm.TB_FAC_CDTO.First(); !dm.TB_FAC_CDTO.Eof(); dm.TB_FAC_CDTO.Next()) {
        store::TTzDbf& f = dm.TB_FAC_CDTO;
        const std::int64_t n = f.FieldByName("FACTURA").AsInteger();
        out.numbers.push_back(n);
        if (out.numbers.size() != static_cast<std::size_t>(n)) out.problems.push_back("gap or repeat at " + std::to_string(n));
        const std::string s = f.FieldByName("SITUACION").AsString();
        if (s == "A") {
            if (out.tickets.count(n)) out.problems.push_back("annulled invoice holds tickets");
            continue;
        }
        if (s != "" && s != " ") out.problems.push_back("invoice " + std::to_string(n) + " left with step mark " + s);
        if (!out.tickets.count(n)) out.problems.push_back("invoice " + std::to_string(n) + " without tickets");
        const auto& want = sums[n];
        for (int i = 0; i < 4; ++i) {
            if (Money::parse(f.FieldByName("NETO" + std::to_string(i + 1) + "_EU").AsString()) != want[i] ||
                Money::parse(f.FieldByName("IVA" + std::to_string(i + 1) + "_EU").AsString()) != want[4 + i])
                out.problems.push_back("invoice " + std::to_string(n) + " class " + std::to_string(i + 1) + " differs");
        }
        if (Money::parse(f.FieldByName("IMPORTE_EU").AsString()) != want[8] ||
            Money::parse(f.FieldByName("TOTAL_EU").AsString()) != want[9])
            out.problems.push_back("invoice " + std::to_string(n) + " totals differ from its tickets");
    }
    for (const auto& [n, list] : out.tickets)
        if (std::find(out.numbers.begin(), out.numbers.end(), n) == out.numbers.end())
            out.problems.push_back("tickets carry invoice " + std::to_string(n) + " that does not exist");
    return out;
}

class InvoiceTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        prepareYear();
    }

    void prepareYear() {
        makeControl();
        {
            OpenForTest open(dm->TB_CONTROL);
            dm->TB_CONTROL.FindExact(std::to_string(state.work_year));
            dm->TB_CONTROL.Edit();
            dm->TB_CONTROL.FieldByName("EMPRESA").SetAsString("BAR KORBAN S.L.");
            dm->TB_CONTROL.FieldByName("CIF").SetAsString("B11111111");
            dm->TB_CONTROL.FieldByName("POBLACION").SetAsString("Madrid");
            dm->TB_CONTROL.Post();
        }
        food = addArticle("CAFE", "11.00", 1);
        drink = addArticle("VINO", "12.10", 2);
        client = addClient("CLIENTE S.L.", "B12345678");
        noNif = addClient("SIN NIF", "");
    }

    std::int64_t addClient(const std::string& name, const std::string& nif) {
        OpenForTest open(dm->TB_CLIENTES);
        dm->TB_CLIENTES.Append();
        dm->TB_CLIENTES.FieldByName("NOMBRE").SetAsString(name);
        dm->TB_CLIENTES.FieldByName("NIF").SetAsString(nif);
        EXPECT_TRUE(dm->TB_CLIENTES.Post());
        return dm->TB_CLIENTES.FieldByName("CODIGO").AsInteger();
    }

    // A ticket with `foods` x 11.00 (10 %) and `drinks` x 12.10 (21 %), stored as `situation`.
    std::int64_t chargedTicket(int foods = 1, int drinks = 0, const std::string& situation = "C") {
        const std::int64_t n = newTicket();
        if (foods) addLine(food, std::to_string(foods), "11.00");
        if (drinks) addLine(drink, std::to_string(drinks), "12.10");
        recalcTicket();
        dm->TB_CDTO_CAB.Edit();
        dm->TB_CDTO_CAB.FieldByName("SITUACION").SetAsString(situation);
        EXPECT_TRUE(dm->TB_CDTO_CAB.Post());
        return n;
    }

    // Closes the fixture's handles, so that a book or a child process starts clean.
    void closeAll() {
        for (store::TTzDbf* t : dm->Handles())
            if (t->Active()) t->Close();
    }

    std::string facturaOf(std::int64_t ticket) {
        data::TDM_TABLAS reader(state);
        reader.TB_CDTO_CAB.Open();
        reader.TB_CDTO_CAB.SetOrderToTag("DATOS_1");
        if (!reader.TB_CDTO_CAB.FindExact(std::to_string(ticket))) return "?";
        std::string f = reader.TB_CDTO_CAB.FieldByName("FACTURA").AsString();
        while (!f.empty() && f.back() == ' ') f.pop_back();
        return f;
    }

    invoicing::InvoiceDraft draft(std::vector<std::int64_t> tickets, std::int64_t who = 0) {
        invoicing::InvoiceDraft d;
        d.client = who ? who : client;
        d.date = state.work_date;
        d.tickets = std::move(tickets);
        return d;
    }

    std::int64_t food = 0, drink = 0, client = 0, noNif = 0;
    RecordingFiscal fiscal;
};

}  // namespace korban::testing
