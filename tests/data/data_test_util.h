// Fixture of the data module tests: a private application folder with its data and year
// folders, a workstation state set by the test, a fixed clock, and the data module itself
// with its information boxes collected.
#pragma once

#include "data/tdm_tablas.h"
#include "store/store_test_util.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korban::testing {

// Opens a handle for a test step when it is closed and closes it again afterwards.
class OpenForTest {
public:
    explicit OpenForTest(store::TTzDbf& t) : t_(t), opened_(!t.Active()) {
        if (opened_) t.Open();
    }
    ~OpenForTest() {
        if (opened_) t_.Close();
    }

private:
    store::TTzDbf& t_;
    bool opened_;
};


class DataTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        state.setAppFolder(folder.path());
        state.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        state.vat_rates = {10, 21, 4, 0};
        state.clock = [] { return std::string("12:34:56"); };
        std::filesystem::create_directories(state.yearFolder());
        dm = std::make_unique<data::TDM_TABLAS>(state);
        dm->OnInformation = [this](const std::string& text) { infos.push_back(text); };
    }
    void TearDown() override {
        dm.reset();
        StoreTest::TearDown();
    }

    // The control record of the work year with the state's tax rates and price mode.
    void makeControl() {
        store::TTzDbf& c = dm->TB_CONTROL;
        const bool wasOpen = c.Active();
        if (!wasOpen) c.Open();
        c.Append();
        c.FieldByName("REFERENCIA").SetAsString(std::to_string(state.work_year));
        for (int t = 1; t <= 4; ++t) c.FieldByName("IVA" + std::to_string(t)).SetAsInteger(state.vat_rates[t - 1]);
        c.FieldByName("MODO").SetAsString(state.price_mode);
        c.Post();
        if (!wasOpen) c.Close();
    }
    std::int64_t counter(const char* name) {
        OpenForTest open(dm->TB_CONTROL);
        dm->TB_CONTROL.FindExact(std::to_string(state.work_year));
        return dm->TB_CONTROL.FieldByName(name).AsInteger();
    }
    void setCounter(const char* name, std::int64_t value) {
        OpenForTest open(dm->TB_CONTROL);
        dm->TB_CONTROL.FindExact(std::to_string(state.work_year));
        dm->TB_CONTROL.Edit();
        dm->TB_CONTROL.FieldByName(name).SetAsInteger(value);
        dm->TB_CONTROL.Post();
    }

    // A new article (code from the counter); TB_ARTICULOS stays open.
    std::int64_t addArticle(const std::string& reference, const std::string& price, int taxType = 1,
                            const std::string& stock = "100", const std::string& cost = "0.50") {
        store::TTzDbf& a = dm->TB_ARTICULOS;
        if (!a.Active()) a.Open();
        a.Append();
        a.FieldByName("REFERENCIA").SetAsString(reference);
        a.FieldByName("DESCRIPCIO").SetAsString("Articulo " + reference);
        a.FieldByName("FAMILIA").SetAsInteger(1);
        a.FieldByName("IVA").SetAsInteger(taxType);
        a.FieldByName("PVP_EU").SetAsString(price);
        a.FieldByName("PVP0_EU").SetAsString(price);
        a.FieldByName("COSTO_EU").SetAsString(cost);
        a.FieldByName("COSTOI_EU").SetAsString(cost);
        a.FieldByName("EXISTENCIA").SetAsString(stock);
        a.FieldByName("SALIDA").SetAsString("S");
        EXPECT_TRUE(a.Post());
        return a.FieldByName("CODIGO").AsInteger();
    }
    // The stock of an article as stored.
    std::string stockOf(std::int64_t code) {
        OpenForTest open(dm->TB_ARTICULOS);
        EXPECT_TRUE(dm->TB_ARTICULOS.FindExact(std::to_string(code)));
        return dm->TB_ARTICULOS.FieldByName("EXISTENCIA").AsString();
    }

    // A new sale header, posted; TB_CDTO_CAB and TB_CDTO_DET are opened on first use.
    std::int64_t newTicket() {
        if (!dm->TB_CDTO_CAB.Active()) dm->TB_CDTO_CAB.Open();
        if (!dm->TB_CDTO_DET.Active()) dm->TB_CDTO_DET.Open();
        dm->TB_CDTO_CAB.Append();
        EXPECT_TRUE(dm->TB_CDTO_CAB.Post());
        scopeLines();
        return dm->TB_CDTO_CAB.FieldByName("N_ALBARAN").AsInteger();
    }
    // Restricts TB_CDTO_DET to the lines of the current header, as the header/detail view does.
    void scopeLines() {
        store::TTzDbf& lines = dm->TB_CDTO_DET;
        lines.SetWhileTo("");
        const std::string key = dm->TB_CDTO_CAB.KeyText("C_ALBARAN");
        lines.Find(key);
        lines.SetWhileTo("N_albaran==\"" + key + "\"");
    }
    // A sale line of the current ticket through TB_CDTO_DET.
    void addLine(std::int64_t code, const std::string& quantity, const std::string& price,
                 const std::string& invitation = "", const std::string& loan = "") {
        store::TTzDbf& l = dm->TB_CDTO_DET;
        l.Append();
        l.FieldByName("CODIGO").SetAsInteger(code);
        l.FieldByName("REFERENCIA").SetAsString("R" + std::to_string(code));
        l.FieldByName("CANTIDAD").SetAsString(quantity);
        l.FieldByName("PVP_EU").SetAsString(price);
        l.FieldByName("PVPN_EU").SetAsString(price);
        l.FieldByName("INVITACION").SetAsString(invitation);
        l.FieldByName("PRESTAMO").SetAsString(loan);
        EXPECT_TRUE(l.Post());
    }
    // The terminal's recompute: header in edit, totals from the ticket's lines, post.
    void recalcTicket() {
        scopeLines();
        dm->TB_CDTO_CAB.Edit();
        dm->RecalcTicketTotals();
        dm->TB_CDTO_CAB.Post();
    }
    std::string header(const char* field) { return dm->TB_CDTO_CAB.FieldByName(field).AsString(); }

    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> dm;
    std::vector<std::string> infos;
};

}  // namespace korban::testing
