// Fixture of the cash summary tests: the cash fixture (data folder, workstation, recording
// messages and printer) with sale headers carrying every field the summaries group by, sale
// lines with family and cost, families, and a query for any summary window by its form name.
#pragma once

#include "cash_test_util.h"

#include "cash/cash_summary_query.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace korban::testing {

// A sale header with the fields the summaries read.
struct Head {
    std::string shift = "U";
    std::string zone = "A";
    int table = 1;
    int waiter = 1;
    int method = 0;
    std::string total = "10.00";
    std::string net1 = "0", tax1 = "0", net2 = "0", tax2 = "0";
};

// A sale line as stored: family, units, unit cost, amount and marks.
struct Line {
    int family = 1;
    std::string quantity = "1";
    std::string cost = "0";
    std::string amount = "0";
    std::string conPropio, invitacion, prestamo;
};

class SummaryTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        useYear(2026, 3, 14);
        station.zone_names = {"SALON", "TERRAZA", "BARRA", "COMEDOR"};
        station.vat_rates = {10, 21, 4, 0};
    }

    // Working date `y-m-d`: a new year gets its folder and control record; the sale tables are
    // closed so that the next writes go to that year's files.
    void useYear(int y, int m = 1, int d = 1) {
        closeAll();
        const store::Date date = store::Date::fromYmd(y, m, d);
        state.setWorkDate(date);
        station.setWorkDate(date);
        std::filesystem::create_directories(state.yearFolder());
        if (years_.insert(y).second) makeControl();
    }

    void head(store::Date date, const Head& h) {
        if (date.year() != state.work_year) useYear(date.year(), date.month(), date.day());
        store::TTzDbf& t = open(dm->TB_CDTO_CAB);
        t.Append();
        t.FieldByName("FECHA").SetAsDate(date);
        t.FieldByName("TURNO").SetAsString(h.shift);
        t.FieldByName("ZONA").SetAsString(h.zone);
        t.FieldByName("MESA").SetAsInteger(h.table);
        t.FieldByName("OPERADOR").SetAsInteger(h.waiter);
        t.FieldByName("FPAGO").SetAsInteger(h.method);
        t.FieldByName("FCOBRO").SetAsInteger(0);   // nothing stores it: the summaries go by FPAGO
        t.FieldByName("SITUACION").SetAsString("C");
        t.FieldByName("TOTAL_EU").SetAsString(h.total);
        t.FieldByName("NETO1_EU").SetAsString(h.net1);
        t.FieldByName("IVA1_EU").SetAsString(h.tax1);
        t.FieldByName("NETO2_EU").SetAsString(h.net2);
        t.FieldByName("IVA2_EU").SetAsString(h.tax2);
        ASSERT_TRUE(t.Post());
    }

    void line(store::Date date, const Line& l) {
        if (date.year() != state.work_year) useYear(date.year(), date.month(), date.day());
        store::TTzDbf& t = open(dm->TEMP_CDTO_DET);
        t.Append();
        t.FieldByName("N_ALBARAN").SetAsString("     1");
        t.FieldByName("FECHA").SetAsDate(date);
        t.FieldByName("CODIGO").SetAsInteger(2);
        t.FieldByName("FAMILIA").SetAsInteger(l.family);
        t.FieldByName("CANTIDAD").SetAsString(l.quantity);
        t.FieldByName("COSTO_EU").SetAsString(l.cost);
        t.FieldByName("IMPORTE_EU").SetAsString(l.amount);
        t.FieldByName("CON_PROPIO").SetAsString(l.conPropio);
        t.FieldByName("INVITACION").SetAsString(l.invitacion);
        t.FieldByName("PRESTAMO").SetAsString(l.prestamo);
        ASSERT_TRUE(t.Post());
    }

    void family(const char* code, const char* name) {
        store::TTzDbf& f = open(dm->TB_FAMILIAS);
        f.Append();
        f.FieldByName("CODIGO_F").SetAsString(code);
        f.FieldByName("FAMILIA").SetAsString(name);
        ASSERT_TRUE(f.Post());
    }

    // The model of the window of that form name, its roll reports recorded instead of printed.
    std::unique_ptr<cash::CashSummaryQuery> query(const char* formName) {
        closeAll();
        const cash::CashSummaryKind* kind = cash::FindCashSummaryKind(formName);
        EXPECT_NE(kind, nullptr) << formName;
        auto q = std::make_unique<cash::CashSummaryQuery>(*kind, *dm, station, boxes, *channel);
        q->printer().printReport = [this](reports::BandedReport& report) {
            ++rolls;
            if (onRoll) onRoll(report);
            return rollPrints;
        };
        q->printer().printerNames = [] { return std::vector<std::string>{}; };
        return q;
    }

    int rolls = 0;
    std::function<void(reports::BandedReport&)> onRoll;
    bool rollPrints = true;

private:
    std::set<int> years_{2014};
};

}  // namespace korban::testing
