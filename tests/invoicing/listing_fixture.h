// A small year for the listing tests: two clients, six tickets of March and April 2026 in
// every status (one invoiced), and four invoices stored out of date order, one of them
// annulled. Records are written through the data module's handles, as the terminal and the
// invoicing form leave them.
#pragma once

#include "data/data_test_util.h"
#include "reports/report_test_util.h"

#include "invoicing/listing_model.h"
#include "reports/report_builder.h"
#include "ui/message_service.h"

#include <QStringList>

#include <string>
#include <vector>

namespace korban::testing {

struct TicketRow {
    const char* date;
    const char* status;      // SITUACION
    const char* invoice;     // FACTURA, "" when not invoiced
    int table;
    const char* tax1;        // IVA1_EU
    const char* tax2;        // IVA2_EU
    const char* total;       // TOTAL_EU
    const char* loan;        // PRESTAMO
};

// Tickets 1..6 in this order.
inline const std::vector<TicketRow> kTickets = {
    {"02/03/2026", "C", "", 3, "1.00", "0", "11.00", "0"},
    {"02/03/2026", "I", "", 4, "2.00", "0", "22.00", "0"},
    {"05/03/2026", "P", "", 5, "0.50", "0", "5.50", "5.00"},
    {"14/03/2026", "C", "1", 6, "0", "2.10", "12.10", "0"},
    {"20/03/2026", "C", "", 7, "3.00", "0", "33.00", "0"},
    {"01/04/2026", "I", "", 8, "0.70", "0", "7.70", "0"},
};

struct InvoiceRow {
    int client;
    const char* date;
    const char* status;      // SITUACION, "A" annulled
    const char* tax1;
    const char* tax2;
    const char* total;
};

// Invoices 1..4: numbered in this order, dated out of it.
inline const std::vector<InvoiceRow> kInvoices = {
    {2, "14/03/2026", "", "0", "2.10", "12.10"},
    {1, "10/03/2026", "", "1.00", "0", "11.00"},
    {1, "16/03/2026", "A", "0", "0", "0"},
    {2, "12/03/2026", "", "3.00", "0", "33.00"},
};

class ListingFixture : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ensureGuiApp();
        makeControl();
        {
            OpenForTest clients(dm->TB_CLIENTES);
            for (const char* name : {"BAR LA ESQUINA SL", "HOTEL RIO"}) {
                dm->TB_CLIENTES.Append();
                dm->TB_CLIENTES.FieldByName("NOMBRE").SetAsString(name);
                dm->TB_CLIENTES.FieldByName("NIF").SetAsString("B37111111");
                ASSERT_TRUE(dm->TB_CLIENTES.Post());
            }
        }
        OpenForTest control(dm->TB_CONTROL);
        {
            OpenForTest headers(dm->TB_CDTO_CAB);
            for (const TicketRow& t : kTickets) {
                store::TTzDbf& h = dm->TB_CDTO_CAB;
                h.Append();
                h.FieldByName("FECHA").SetAsDate(store::Date::fromDmy(t.date));
                h.FieldByName("SITUACION").SetAsString(t.status);
                h.FieldByName("MESA").SetAsInteger(t.table);
                h.FieldByName("OPERADOR").SetAsInteger(2);
                h.FieldByName("FPAGO").SetAsInteger(1);
                h.FieldByName("IVA1_EU").SetAsString(t.tax1);
                h.FieldByName("IVA2_EU").SetAsString(t.tax2);
                h.FieldByName("TOTAL_EU").SetAsString(t.total);
                h.FieldByName("PRESTAMO").SetAsString(t.loan);
                h.FieldByName("FACTURA").SetAsString(t.invoice);
                h.FieldByName("FACTURADO").SetAsString(*t.invoice ? "S" : "");
                ASSERT_TRUE(h.Post());
            }
        }
        OpenForTest invoices(dm->TB_FAC_CDTO);
        for (const InvoiceRow& r : kInvoices) {
            store::TTzDbf& f = dm->TB_FAC_CDTO;
            f.Append();
            f.FieldByName("CLIENTE").SetAsInteger(r.client);
            f.FieldByName("FECHA").SetAsDate(store::Date::fromDmy(r.date));
            f.FieldByName("SITUACION").SetAsString(r.status);
            f.FieldByName("IVA1_EU").SetAsString(r.tax1);
            f.FieldByName("IVA2_EU").SetAsString(r.tax2);
            f.FieldByName("TOTAL_EU").SetAsString(r.total);
            ASSERT_TRUE(f.Post());
        }
    }

    invoicing::ListingSettings settings(const std::string& regime = "P") const {
        invoicing::ListingSettings s;
        s.workDate = state.workDate();
        s.workYear = state.workYear();
        s.taxRegime = regime;
        s.rates = {10, 21, 4, 0};
        return s;
    }

    std::unique_ptr<invoicing::ListingDialogModel> listing(invoicing::ListingDialogModel::Kind kind) {
        auto model = std::make_unique<invoicing::ListingDialogModel>(kind, *dm, settings(), boxes);
        EXPECT_TRUE(model->open());
        model->chooseMode(invoicing::ListingBy::Number);
        return model;
    }

    // The texts of every band of one kind, one list per printed band.
    static std::vector<QStringList> bandTexts(reports::BandedReport& report, reports::BandKind kind) {
        reports::ReportRun run(report);
        run.buildAll();
        std::vector<QStringList> rows;
        for (int p = 0; p < run.pageCount(); ++p) {
            const reports::ReportPage& page = run.page(p);
            for (const reports::PrintedBand& band : page.bands) {
                if (band.kind != kind) continue;
                QStringList texts;
                for (int i = band.firstItem; i < band.firstItem + band.itemCount; ++i)
                    if (page.items[i].type == reports::ItemType::Text) texts << page.items[i].text;
                rows.push_back(texts);
            }
        }
        return rows;
    }
    // The first text of each detail band: the number each printed row starts with.
    static QStringList listed(reports::BandedReport& report) {
        QStringList numbers;
        for (const QStringList& row : bandTexts(report, reports::BandKind::Detail)) numbers << row.value(0);
        return numbers;
    }

    ui::RecordingMessageService boxes;
};

}  // namespace korban::testing
