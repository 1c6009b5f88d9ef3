// Fixture of the tests of the service operations (join, move, re-open, advances, notes): the
// terminal fixture plus helpers that serve a table with articles and read a sale's header and
// lines through handles of the test's own, so the terminal's handles never move.
#pragma once

#include "terminal_fixture.h"

#include "data/money.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace korban::testing {

struct StoredLine {
    int number = 0;                 // N_LINEA
    std::string description;
    std::string amount;             // IMPORTE_EU
    std::string invitation, loan;   // INVITACION, PRESTAMO
    std::string kitchen;            // IMPRESO
};

class TableOpsTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        cana = articleNamed("Caña");
        tortilla = articleNamed("Tortilla");
        bravas = articleNamed("Bravas");
    }

    // Opens (or serves) table n of `zone` on the tables screen, adds the articles, ends the
    // service. Gives the sale's ticket.
    std::int64_t serve(int zone, int n, std::initializer_list<std::int64_t> articles) {
        terminal->selectZone(zone);
        terminal->touchTable(zone, n);
        EXPECT_TRUE(terminal->mode() == "A" || terminal->mode() == "S") << "table " << n;
        const std::int64_t ticket = terminal->ticketNumber();
        for (std::int64_t a : articles) terminal->touchArticle(a);
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(sales::Key::Final);
        EXPECT_EQ(terminal->screen(), sales::TerminalModel::Screen::Tables);
        return ticket;
    }

    std::unique_ptr<store::TTzDbf> reader(const char* handle) {
        auto r = dm->YearReader(handle, 2026);
        r->ReadOnly = true;
        r->Open();
        return r;
    }
    // A field of a sale's header as stored.
    std::string saleField(std::int64_t ticket, const char* field) {
        auto h = reader("TB_CDTO_CAB");
        h->SetOrderToTag("Datos_1");
        return h->FindExact(std::to_string(ticket)) ? h->FieldByName(field).AsString() : "<none>";
    }
    // A sale's stored lines in line number order.
    std::vector<StoredLine> saleLines(std::int64_t ticket) {
        std::vector<StoredLine> out;
        auto l = reader("TB_CDTO_DET");
        for (l->First(); !l->Eof(); l->Next()) {
            if (std::atoll(l->FieldByName("N_ALBARAN").AsString().c_str()) != ticket) continue;
            out.push_back({static_cast<int>(l->FieldByName("N_LINEA").AsInteger()), l->FieldByName("DESCRIPCIO").AsString(),
                           l->FieldByName("IMPORTE_EU").AsString(), l->FieldByName("INVITACION").AsString(),
                           l->FieldByName("PRESTAMO").AsString(), l->FieldByName("IMPRESO").AsString()});
        }
        std::sort(out.begin(), out.end(), [](const StoredLine& a, const StoredLine& b) { return a.number < b.number; });
        return out;
    }
    std::vector<int> lineNumbers(std::int64_t ticket) {
        std::vector<int> out;
        for (const StoredLine& l : saleLines(ticket)) out.push_back(l.number);
        return out;
    }
    data::Money sumOfLines(std::int64_t ticket) {
        data::Money sum;
        for (const StoredLine& l : saleLines(ticket))
            if (l.invitation.empty() && l.loan.empty()) sum += data::Money::parse(l.amount);
        return sum;
    }

    std::int64_t cana = 0, tortilla = 0, bravas = 0;
};

}  // namespace korban::testing
