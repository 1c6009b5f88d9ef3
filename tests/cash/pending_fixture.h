// Fixture of the pending collections tests: the cash fixture with a helper that leaves a
// pending item as the terminal does (kind, ticket, year, client, date, amounts), readers of
// both files, and a ledger on the fixture's workstation state.
#pragma once

#include "cash_test_util.h"

#include "cash/pending_ledger.h"

#include <map>
#include <string>
#include <vector>

namespace korban::testing {

class PendingTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        station.invoice_layout = 0;
    }

public:
    // A sale of `date` left owing `owed` of `total` (total = owed when empty).
    std::uint32_t item(const std::string& ticket, const std::string& client, store::Date date, const std::string& owed,
                       const std::string& total = {}, const std::string& kind = "A", const std::string& year = "2014") {
        store::TTzDbf& p = open(dm->TB_IMPAGADOS);
        p.Append();
        p.FieldByName("TIPO").SetAsString(kind);
        p.FieldByName("N_ALBARAN").SetAsString(ticket);
        p.FieldByName("ANO").SetAsString(year);
        p.FieldByName("FECHA").SetAsDate(date);
        p.FieldByName("TURNO").SetAsString("T");
        p.FieldByName("CLIENTE").SetAsString(client);
        p.FieldByName("PTE_EU").SetAsString(owed);
        p.FieldByName("TOTAL_EU").SetAsString(total.empty() ? owed : total);
        EXPECT_TRUE(p.Post());
        return p.RecNo();
    }

    std::vector<cash::PendingRow> fileRows(store::TTzDbf& table) {
        store::TTzDbf& t = open(table);
        t.Refresh();
        t.SetOrderToTag("DATOS_3");   // every record: the ticket tag of the pending file is unique
        std::vector<cash::PendingRow> rows;
        for (t.First(); !t.Eof(); t.Next())
            if (!t.Deleted()) rows.push_back(cash::ReadPendingRow(t));
        return rows;
    }
    // Ticket -> what it still owes, from the file.
    std::map<std::string, std::string> owed() {
        std::map<std::string, std::string> m;
        for (const cash::PendingRow& r : fileRows(dm->TB_IMPAGADOS)) m[r.N_ALBARAN + "/" + r.ANO] = r.PTE_EU.text(2);
        return m;
    }
    // "ticket collected/left on dd/mm/yyyy shift" per collection, in file order.
    std::vector<std::string> collections() {
        std::vector<std::string> v;
        for (const cash::PendingRow& r : fileRows(dm->TB_PAGADOS))
            v.push_back(r.N_ALBARAN + " " + r.TOTAL_EU.text(2) + "/" + r.PTE_EU.text(2) + " " + r.FECHA_C.dmy() + " " +
                        r.TURNO + " " + r.ANO + " " + r.CLIENTE);
        return v;
    }
};

}  // namespace korban::testing
