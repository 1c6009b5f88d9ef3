// Fixture of the charging and slip tests: the terminal fixture with its printers recorded (every
// printout appended to the log of its port text, or refused for a port set to fail), and the
// steps a waiter takes: sell on a table, charge it with an amount, read the records back.
#pragma once

#include "terminal_fixture.h"

#include "sales/charge_model.h"
#include "sales/terminal_texts.h"

#include "devices/port_writer.h"

#include <map>
#include <set>

namespace korban::testing {

class RecordingWriter : public devices::PortWriter {
public:
    RecordingWriter(std::map<std::string, std::string>& log, const std::set<std::string>& failing)
        : log_(log), failing_(failing) {}
    devices::WriteResult write(const devices::PortTarget& target, std::string_view bytes) override {
        if (failing_.count(target.text)) return devices::WriteResult::failure("sin papel");
        log_[target.text].append(bytes);
        return {};
    }

private:
    std::map<std::string, std::string>& log_;
    const std::set<std::string>& failing_;
};

class ChargeTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        moreServices = [this](sales::TerminalServices& s) {
            s.portWriter = [this] { return std::make_unique<RecordingWriter>(printed, failing); };
        };
    }

    // Opens table n of the zone, adds the articles (a free-sale article takes the next amount
    // of `amounts`) and ends the service.
    std::int64_t sell(int zone, int n, const std::vector<std::int64_t>& articles) {
        terminal->touchTable(zone, n);
        const std::int64_t ticket = terminal->ticketNumber();
        for (std::int64_t a : articles) terminal->touchArticle(a);
        terminal->setFocus(sales::Field::Quantity);
        terminal->key(sales::Key::Final);
        return ticket;
    }
    // A table whose sale is worth exactly `amount` (one free-sale line).
    std::int64_t sellAmount(int zone, int n, const char* amount) {
        amounts.push_back(data::Money::parse(amount));
        return sell(zone, n, {1});
    }
    // "Cerrar", a touch on the table, the amount typed ("" types nothing), the "final" key.
    void charge(int zone, int n, const QString& tendered) {
        terminal->closeClick();
        terminal->touchTable(zone, n);
        if (!tendered.isEmpty()) terminal->setFieldText(sales::Field::Entrega, tendered);
        terminal->key(sales::Key::Final);
    }
    sales::ChargeModel& charging() { return terminal->charging(); }

    // A field of the stored sale `ticket`, read through a handle of the test's own.
    std::string sale(std::int64_t ticket, const char* field) {
        store::TTzDbf h("sale");
        h.DbfFileName = dm->FileOf(dm->TB_CDTO_CAB).string();
        h.ReadOnly = true;
        h.Open();
        h.SetOrderToTag("DATOS_1");
        return h.FindExact(std::to_string(ticket)) ? h.FieldByName(field).AsString() : "<none>";
    }
    // The pending items of ticket `ticket`: "ANO CLIENTE TOTAL PTE" each.
    std::vector<std::string> pendingOf(std::int64_t ticket) {
        std::vector<std::string> out;
        store::TTzDbf t("pending");
        t.DbfFileName = dm->FileOf(dm->TB_IMPAGADOS).string();
        if (!std::filesystem::exists(t.DbfFileName)) return out;
        t.ReadOnly = true;
        t.HideDeletedRecs = true;
        t.Open();
        t.SetOrderToTag("DATOS_3");   // the ticket tag is unique: it would hide another year's item
        for (t.First(); !t.Eof(); t.Next()) {
            const auto f = [&](const char* name) {
                std::string v = t.FieldByName(name).AsString();
                while (!v.empty() && v.back() == ' ') v.pop_back();
                return v;
            };
            if (f("N_ALBARAN") == std::to_string(ticket) && f("TIPO") == "A")
                out.push_back(f("ANO") + " " + f("CLIENTE") + " " + f("TOTAL_EU") + " " + f("PTE_EU"));
        }
        return out;
    }
    std::string note(int zone, int n) {
        for (const sales::TableEntry& e : terminal->states().entries(zone))
            if (e.number == n) return e.note + (e.reserved ? " (reservada)" : "");
        return "<none>";
    }

    std::map<std::string, std::string> printed;   // port text -> bytes
    std::set<std::string> failing;
};

}  // namespace korban::testing
