// Fixture of the cash tests: the data module's folder (data/data_test_util.h), the shell's
// workstation state for the till windows, a recording message service, and a printer channel
// whose writes are recorded; helpers that store sales, payments out, pending items,
// collections and payment methods as the other functions of the program leave them.
#pragma once

#include "cash_values.h"
#include "data/data_test_util.h"
#include "devices/device_test_util.h"

#include "app/workstation_state.h"
#include "cash/till_session.h"
#include "devices/printer_channel.h"
#include "ui/message_service.h"

#include <memory>
#include <string>

namespace korban::testing {

class CashTest : public DataTest {
public:
    using DataTest::dm;
    using DataTest::state;

protected:
    void SetUp() override {
        DataTest::SetUp();
        state.setWorkDate(store::Date::fromYmd(2014, 3, 10));
        state.shift_code = "M";
        std::filesystem::create_directories(state.yearFolder());
        station.program_folder = folder.folder();
        station.app_folder = folder.folder();
        station.data_folder = state.dataFolder().string();
        station.setWorkDate(state.work_date);
        station.shift_code = "M";
        station.ticket_port = "LPT1";
        channel = std::make_unique<devices::PrinterChannel>(devices::PortMap(station.settingsFile()), writer);
        channel->readyCheck = [](const devices::PortTarget&) { return true; };
        makeControl();
    }

public:
    cash::TillContext context() {
        return cash::TillContext{*dm, station, boxes, *channel, [this] { return now; }};
    }

    static store::Date day(int d, int m = 3, int y = 2014) { return store::Date::fromYmd(y, m, d); }

    // A sale header as the terminal leaves it after charging.
    void sale(store::Date date, const std::string& shift, int code, const std::string& situation, const std::string& total,
              int waiter = 1, const std::string& advance = "0", const std::string& loan = "0") {
        store::TTzDbf& h = open(dm->TB_CDTO_CAB);
        h.Append();
        h.FieldByName("FECHA").SetAsDate(date);
        h.FieldByName("TURNO").SetAsString(shift);
        h.FieldByName("FPAGO").SetAsInteger(code);
        h.FieldByName("FCOBRO").SetAsInteger(code);
        h.FieldByName("SITUACION").SetAsString(situation);
        h.FieldByName("TOTAL_EU").SetAsString(total);
        h.FieldByName("OPERADOR").SetAsInteger(waiter);
        h.FieldByName("ANTICIPO").SetAsString(advance);
        h.FieldByName("PRESTAMO").SetAsString(loan);
        ASSERT_TRUE(h.Post());
    }
    // A payment out (positive) or a cash-in (negative).
    void payment(store::Date date, const std::string& shift, const std::string& amount) {
        store::TTzDbf& p = open(dm->TB_PAGOS);
        p.Append();
        p.FieldByName("FECHA").SetAsDate(date);
        p.FieldByName("TURNO").SetAsString(shift);
        p.FieldByName("CONCEPTO").SetAsString("PROVEEDOR");
        p.FieldByName("IMPORTE_EU").SetAsString(amount);
        ASSERT_TRUE(p.Post());
    }
    // A sale left pending on `date`.
    void pending(store::Date date, const std::string& shift, const std::string& amount, const std::string& ticket = "1") {
        store::TTzDbf& p = open(dm->TB_IMPAGADOS);
        p.Append();
        p.FieldByName("TIPO").SetAsString("A");
        p.FieldByName("N_ALBARAN").SetAsString(ticket);
        p.FieldByName("FECHA").SetAsDate(date);
        p.FieldByName("FECHA_C").SetAsDate(date);
        p.FieldByName("TURNO").SetAsString(shift);
        p.FieldByName("PTE_EU").SetAsString(amount);
        p.FieldByName("TOTAL_EU").SetAsString(amount);
        ASSERT_TRUE(p.Post());
    }
    // A collection made on `collectedOn` of a sale of `saleDate`.
    void collected(store::Date collectedOn, const std::string& shift, const std::string& amount,
                   store::Date saleDate = store::Date::fromYmd(2014, 3, 1)) {
        store::TTzDbf& p = open(dm->TB_PAGADOS);
        p.Append();
        p.FieldByName("TIPO").SetAsString("A");
        p.FieldByName("N_ALBARAN").SetAsString("9");
        p.FieldByName("FECHA").SetAsDate(saleDate);
        p.FieldByName("FECHA_C").SetAsDate(collectedOn);
        p.FieldByName("TURNO").SetAsString(shift);
        p.FieldByName("TOTAL_EU").SetAsString(amount);
        ASSERT_TRUE(p.Post());
    }
    void method(int code, const std::string& name, const std::string& toDrawer) {
        store::TTzDbf& m = open(dm->TB_FPAGOS);
        m.Append();
        m.FieldByName("CODIGO").SetAsInteger(code);
        m.FieldByName("FPAGO").SetAsString(name);
        m.FieldByName("INCREMENTA").SetAsString(toDrawer);
        ASSERT_TRUE(m.Post());
    }
    void waiterNames(const std::vector<std::string>& names) {
        store::TTzDbf& c = open(dm->TB_CONTROL);
        ASSERT_TRUE(c.FindExact(std::to_string(state.work_year)));
        c.Edit();
        for (std::size_t i = 0; i < names.size(); ++i) c.FieldByName("EMP" + std::to_string(i + 1)).SetAsString(names[i]);
        ASSERT_TRUE(c.Post());
    }
    // Every handle closed, as the functions leave them before a till window opens.
    void closeAll() {
        for (store::TTzDbf* t : dm->Handles())
            if (t->Active()) t->Close();
    }

    store::TTzDbf& open(store::TTzDbf& t) {
        if (!t.Active()) {
            t.HideDeletedRecs = true;
            t.Open();
        }
        return t;
    }

    // The printouts the channel sent, as bytes.
    std::string lastPrintout() const { return writer.writes.empty() ? std::string() : writer.writes.back().second; }

    app::WorkstationState station;
    ui::RecordingMessageService boxes;
    RecordingWriter writer;
    std::unique_ptr<devices::PrinterChannel> channel;
    std::string now = "23:59:10";
};

}  // namespace korban::testing
