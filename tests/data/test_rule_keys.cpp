// Record rules find their records by the key's own tag: whatever order, filter or scope a form
// left on the handle a rule reaches (an article form on its description tag, a search filter
// that hides the record), the stock, dates, counters and looked-up names come out exactly as
// with the handle untouched, and the handle keeps its order, filter, scope and record.
#include "data_test_util.h"

#include <gmock/gmock.h>

#include <functional>

using namespace korban;
using korban::testing::DataTest;
using korban::testing::OpenForTest;
using store::TTzDbf;

namespace {

class RuleKeys;

struct RuleCase {
    const char* name;
    const char* target;                                   // the handle the rule reaches
    const char* hideTarget;                               // a filter that hides the record it needs
    std::function<void(RuleKeys&)> prepare;               // before the form disturbs the target
    std::function<void(RuleKeys&)> act;                   // the post, edit or delete that runs the rule
    std::function<std::string(RuleKeys&)> outcome;        // read back through a handle of its own
    const char* expected;
    std::function<void(TTzDbf&)> place = [](TTzDbf& t) { t.First(); };   // a record the rule leaves alone
    const char* scope = "";                               // a scope the form keeps on the target
};

// What a form leaves on the target handle: another tag, a filter hiding the record, a scope.
struct Disturbance {
    std::string tag;
    bool filtered = false;
    bool scoped = false;
};

void PrintTo(const Disturbance& d, std::ostream* out) {
    *out << d.tag << (d.filtered ? " filtered" : "") << (d.scoped ? " scoped" : "");
}

class RuleKeys : public DataTest {
public:
    // The cases drive the fixture's helpers from outside the class.
    using DataTest::addLine;
    using DataTest::dm;
    using DataTest::infos;
    using DataTest::newTicket;
    using DataTest::setCounter;

    void SetUp() override {
        DataTest::SetUp();
        makeControl();
        beer = addArticle("CERVEZA", "1.80", 1, "100.00", "0.60");
        wine = addArticle("VINO", "2.50", 2, "50.00", "1.00");
        addArticle("AGUA", "1.00", 1, "10.00", "0.20");
        for (const char* name : {"Zoe", "Ana"}) client = party(dm->TB_CLIENTES, name);
        for (const char* name : {"Zumos", "Bebidas"}) provider = party(dm->TB_PROVEEDORES, name);
        dm->TB_FAMILIAS.Open();
        for (const char* name : {"Refrescos", "Cervezas"}) {
            dm->TB_FAMILIAS.Append();
            dm->TB_FAMILIAS.FieldByName("FAMILIA").SetAsString(name);
            dm->TB_FAMILIAS.FieldByName("FAM_CTA").SetAsString(name);
            dm->TB_FAMILIAS.Post();
        }
        for (TTzDbf* t : dm->Handles())
            if (t->Active()) t->Close();
    }

    std::int64_t party(TTzDbf& t, const char* name) {
        OpenForTest open(t);
        t.Append();
        t.FieldByName("NOMBRE").SetAsString(name);
        EXPECT_TRUE(t.Post());
        return t.FieldByName("CODIGO").AsInteger();
    }

    // A stored field read through a handle of the test's own, sought on the key tag.
    std::string stored(const char* handle, const std::string& key, const char* field) {
        const data::TableDef& def = data::tableDef(handle);
        TTzDbf reader(handle);
        reader.DbfFileName = dm->FileOf(dm->Handle(handle)).string();
        reader.DbfFields = def.fields;
        reader.IndexList = def.tags;
        reader.HideDeletedRecs = true;
        reader.ReadOnly = true;
        reader.Open();
        reader.SetOrderToTag(def.tags.front().substr(0, def.tags.front().find(',')));
        return reader.FindExact(key) ? reader.FieldByName(field).AsString() : std::string("(ninguno)");
    }
    std::string stock(std::int64_t code) {
        return stored("TB_ARTICULOS", std::to_string(code), "EXISTENCIA") + " " +
               stored("TB_ARTICULOS", std::to_string(code), "ULT_V") +
               stored("TB_ARTICULOS", std::to_string(code), "ULT_C");
    }

    void ticketWith(std::int64_t code, const char* quantity) {
        newTicket();
        addLine(code, quantity, "1.80");
    }
    // A goods receipt header with one line of 5 units of beer.
    void receipt(const char* number) {
        TTzDbf& header = dm->TB_COMPRAS_CAB;
        if (!header.Active()) header.Open();
        if (!dm->TB_COMPRAS_DET.Active()) dm->TB_COMPRAS_DET.Open();
        header.Append();
        header.FieldByName("N_ALBARAN").SetAsString(number);
        header.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 3, 10));
        header.FieldByName("PROVEEDOR").SetAsInteger(provider);
        ASSERT_TRUE(header.Post());
    }
    void receiptLine(const char* quantity) {
        TTzDbf& lines = dm->TB_COMPRAS_DET;
        lines.Append();
        lines.FieldByName("CODIGO").SetAsInteger(beer);
        lines.FieldByName("REFERENCIA").SetAsString(std::to_string(beer));
        lines.FieldByName("CANTIDAD").SetAsString(quantity);
        ASSERT_TRUE(lines.Post());
    }
    // Every counter of the year record, as the codes the next records got.
    std::string newCodes() {
        std::string codes;
        const auto take = [&](TTzDbf& t, const char* field) {
            OpenForTest open(t);
            t.Append();
            codes += t.FieldByName(field).AsString() + " ";
            t.Cancel();
        };
        take(dm->TB_FAMILIAS, "CODIGO_F");
        take(dm->TB_CLIENTES, "CODIGO");
        take(dm->TB_PROVEEDORES, "CODIGO");
        take(dm->TB_FPAGOS, "CODIGO");
        take(dm->TB_ARTICULOS, "CODIGO");
        take(dm->TB_CDTO_CAB, "N_ALBARAN");
        take(dm->TB_PRE_CAB, "N_ALBARAN");
        take(dm->TB_FAC_CDTO, "FACTURA");
        return codes;
    }
    // The live lines of a ticket, counted through a handle of the test's own.
    int linesOf(std::int64_t ticket) {
        const data::TableDef& def = data::tableDef("TB_CDTO_DET");
        TTzDbf reader("lines");
        reader.DbfFileName = dm->FileOf(dm->TB_CDTO_DET).string();
        reader.DbfFields = def.fields;
        reader.IndexList = def.tags;
        reader.HideDeletedRecs = true;
        reader.Open();
        int count = 0;
        for (reader.First(); !reader.Eof(); reader.Next())
            count += reader.FieldByName("N_ALBARAN").AsInteger() == ticket;
        return count;
    }

    std::int64_t beer = 0, wine = 0, client = 0, provider = 0;
};

void lineQuantity(RuleKeys& w, const char* quantity) {
    TTzDbf& l = w.dm->TB_CDTO_DET;
    l.Edit();
    l.FieldByName("CANTIDAD").SetAsString(quantity);
    l.Post();
}

const std::vector<RuleCase>& ruleCases() {
    static const std::vector<RuleCase> cases = {
        {"SaleLinePost", "TB_ARTICULOS", "CODIGO <> 1", [](RuleKeys& w) { w.newTicket(); },
         [](RuleKeys& w) { w.addLine(w.beer, "3", "1.80"); }, [](RuleKeys& w) { return w.stock(w.beer); },
         "97.00 14/03/2026"},
        {"SaleLineEdit", "TB_ARTICULOS", "CODIGO <> 1", [](RuleKeys& w) { w.ticketWith(w.beer, "3"); },
         [](RuleKeys& w) { lineQuantity(w, "5"); }, [](RuleKeys& w) { return w.stock(w.beer); }, "95.00 14/03/2026"},
        {"SaleLineDelete", "TB_ARTICULOS", "CODIGO <> 1", [](RuleKeys& w) { w.ticketWith(w.beer, "3"); },
         [](RuleKeys& w) { w.dm->TB_CDTO_DET.Delete(); }, [](RuleKeys& w) { return w.stock(w.beer); },
         "100.00 14/03/2026"},
        {"SaleLineNumber", "TEMP_CDTO_DET", "VAL(N_ALBARAN) <> 1",
         [](RuleKeys& w) {
             w.ticketWith(w.beer, "1");
             w.addLine(w.wine, "1", "2.50");
         },
         [](RuleKeys& w) { w.addLine(w.beer, "2", "1.80"); },
         [](RuleKeys& w) { return w.dm->TB_CDTO_DET.FieldByName("N_LINEA").AsString(); }, "3"},
        {"PurchaseLinePost", "TB_ARTICULOS", "CODIGO <> 1", [](RuleKeys& w) { w.receipt("AB-1"); },
         [](RuleKeys& w) { w.receiptLine("5"); }, [](RuleKeys& w) { return w.stock(w.beer); },
         "105.00 10/03/2026"},
        {"PurchaseLineEdit", "TB_ARTICULOS", "CODIGO <> 1",
         [](RuleKeys& w) {
             w.receipt("AB-1");
             w.receiptLine("5");
         },
         [](RuleKeys& w) {
             TTzDbf& l = w.dm->TB_COMPRAS_DET;
             l.Edit();
             l.FieldByName("CANTIDAD").SetAsString("3");
             l.Post();
         },
         [](RuleKeys& w) { return w.stock(w.beer); }, "103.00 10/03/2026"},
        {"PurchaseLineDelete", "TB_ARTICULOS", "CODIGO <> 1",
         [](RuleKeys& w) {
             w.receipt("AB-1");
             w.receiptLine("5");
         },
         [](RuleKeys& w) { w.dm->TB_COMPRAS_DET.Delete(); }, [](RuleKeys& w) { return w.stock(w.beer); },
         "100.00 10/03/2026"},
        {"TicketHeaderWithClient", "TB_CLIENTES", "NOMBRE <> 'Ana'", [](RuleKeys& w) { w.newTicket(); },
         [](RuleKeys& w) {
             w.dm->TB_CDTO_CAB.Edit();
             w.dm->TB_CDTO_CAB.FieldByName("CLIENTE").SetAsInteger(w.client);
             w.dm->TB_CDTO_CAB.Post();
         },
         [](RuleKeys& w) { return w.stored("TB_CLIENTES", std::to_string(w.client), "ULT_COMPRA"); }, "14/03/2026"},
        {"ReceiptHeaderWithProvider", "TB_PROVEEDORES", "NOMBRE <> 'Bebidas'", [](RuleKeys&) {},
         [](RuleKeys& w) { w.receipt("AB-9"); },
         [](RuleKeys& w) { return w.stored("TB_PROVEEDORES", std::to_string(w.provider), "ULT_COMPRA"); },
         "10/03/2026"},
        {"Counters", "TB_CONTROL", "REFERENCIA <> '2026'", [](RuleKeys&) {},
         [](RuleKeys& w) { w.newCodes(); }, [](RuleKeys& w) { return w.newCodes(); }, "4 4 4 2 5 2 2 1 "},
        {"DuplicateCode", "TB_CLIENTES", "CODIGO <> 1",
         [](RuleKeys& w) { w.setCounter("N_CLIENTES", 0); },
         [](RuleKeys& w) {
             TTzDbf& c = w.dm->TB_CLIENTES;
             c.Append();
             c.FieldByName("NOMBRE").SetAsString("Otro");
             EXPECT_THROW(c.Post(), data::DuplicateRecord);
             c.Cancel();
         },
         [](RuleKeys& w) { return w.stored("TB_CLIENTES", "1", "NOMBRE"); }, "Zoe"},
        {"LookedUpName", "TB_FAMILIAS", "VAL(CODIGO_F) <> 1", [](RuleKeys&) {}, [](RuleKeys&) {},
         [](RuleKeys& w) {
             OpenForTest open(w.dm->TB_ARTICULOS);
             w.dm->TB_ARTICULOS.FindExact(std::to_string(w.beer));
             return w.dm->TB_ARTICULOS.FieldByName("D_FAMILIA").AsString();
         },
         "Refrescos"},
        {"HeaderDeleteTakesEveryLine", "TB_CDTO_DET", "VAL(N_ALBARAN) <> 1",
         [](RuleKeys& w) {
             w.ticketWith(w.beer, "3");
             w.addLine(w.wine, "2", "2.50");
             w.ticketWith(w.beer, "1");
         },
         [](RuleKeys& w) {
             ASSERT_TRUE(w.dm->TB_CDTO_CAB.FindExact("1"));
             w.dm->TB_CDTO_CAB.Delete();
         },
         [](RuleKeys& w) {
             return w.stock(w.beer) + " " + w.stock(w.wine) + " " + std::to_string(w.linesOf(1)) + "/" +
                    std::to_string(w.linesOf(2));
         },
         "99.00 14/03/2026 50.00 14/03/2026 0/1",
         // The form keeps the second ticket's line on screen, scoped as the terminal scopes it.
         [](TTzDbf& t) {
             t.SetWhileTo("");
             t.SetOrderToTag("DATOS_1");
             t.Find("2");
         },
         "N_albaran==\"2     \""},
    };
    return cases;
}

// Each case once with its target untouched, then on every other tag, and with the record
// filtered out (on the key tag and on another one), and scoped when the case has a scope.
std::vector<std::pair<int, Disturbance>> allRuns() {
    std::vector<std::pair<int, Disturbance>> runs;
    const auto& cases = ruleCases();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        const data::TableDef& def = data::tableDef(cases[i].target);
        std::vector<std::string> tags;
        for (std::size_t t = 0; t < def.tags.size(); t += 2) tags.push_back(def.tags[t].substr(0, def.tags[t].find(',')));
        for (const std::string& tag : tags) runs.push_back({i, {tag}});
        runs.push_back({i, {tags.front(), true}});
        if (tags.size() > 1) runs.push_back({i, {tags.back(), true}});
        if (*cases[i].scope) runs.push_back({i, {tags.back(), true, true}});
    }
    return runs;
}

class RuleKeysTest : public RuleKeys, public ::testing::WithParamInterface<std::pair<int, Disturbance>> {};

TEST_P(RuleKeysTest, RuleFindsItsRecordAndLeavesTheHandleAsTheFormLeftIt) {
    const RuleCase& rule = ruleCases()[GetParam().first];
    const Disturbance& d = GetParam().second;
    SCOPED_TRACE(std::string(rule.name) + " on " + d.tag + (d.filtered ? " filtered" : "") + (d.scoped ? " scoped" : ""));
    rule.prepare(*this);
    TTzDbf& target = dm->Handle(rule.target);
    if (!target.Active()) target.Open();
    rule.place(target);
    if (!d.scoped) target.SetWhileTo("");
    else target.SetWhileTo(rule.scope);
    target.SetOrderToTag(d.tag);
    if (d.filtered) target.SetFilterTo(rule.hideTarget);
    const std::string tag = target.ActiveTag();
    const std::string filter = target.Filter();
    const std::uint32_t recno = target.RecNo();
    ASSERT_NE(recno, 0u);

    rule.act(*this);

    EXPECT_EQ(target.ActiveTag(), tag);
    EXPECT_EQ(target.Filter(), filter);
    EXPECT_EQ(target.IsWhileOn(), d.scoped);
    EXPECT_EQ(target.RecNo(), recno);
    EXPECT_EQ(rule.outcome(*this), rule.expected);
    EXPECT_THAT(infos, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryRule, RuleKeysTest, ::testing::ValuesIn(allRuns()),
                         [](const ::testing::TestParamInfo<std::pair<int, Disturbance>>& info) {
                             const Disturbance& d = info.param.second;
                             return std::string(ruleCases()[info.param.first].name) + "_" + d.tag +
                                    (d.filtered ? "_Filtered" : "") + (d.scoped ? "_Scoped" : "");
                         });

}  // namespace
