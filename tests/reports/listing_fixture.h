// A small bar for the listing tests: the data module on a private folder with two families,
// a handful of articles chosen to sit on the edges of the listings' bounds (a lower-case and
// a digit description, references that begin with a letter, stock at and below the
// minimum), three clients and two providers.
#pragma once

#include "data/data_test_util.h"
#include "report_test_util.h"

#include "reports/listing_model.h"
#include "ui/message_service.h"

#include <string>
#include <vector>

namespace korban::testing {

struct ArticleRow {
    const char* description;
    const char* reference;
    int family;
    const char* existence;
    const char* minimum;
    const char* cost;
    const char* price;      // without tax
    const char* priceTax;   // with tax
};

// Codes are given from 1 in this order.
inline const std::vector<ArticleRow> kArticles = {
    {"CAFE SOLO", "8410001", 1, "100", "20", "0.30", "1.00", "1.10"},
    {"CERVEZA CAÑA", "8410002", 1, "20", "20", "0.45", "1.64", "1.80"},     // at the minimum
    {"AGUA MINERAL", "8410003", 1, "5", "12", "0.12", "0.91", "1.00"},      // below it
    {"agua con gas", "8410004", 1, "48", "10", "0.20", "1.09", "1.20"},      // lower case: after "Z..."
    {"7UP LATA", "8410005", 1, "-3", "10", "0.33", "1.45", "1.60"},          // digit first, stock below zero
    {"BOCADILLO JAMON", "BOC01", 2, "12.5", "4", "1.15", "3.18", "3.50"},    // reference begins with a letter
    {"TORTILLA PINCHO", "8410007", 2, "0", "0", "0.80", "2.27", "2.50"},
    {"CALAMARES RACION", "8410008", 2, "7", "8", "2.10", "7.27", "8.00"},
};

class ListingTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ensureGuiApp();
        makeControl();
        OpenForTest families(dm->TB_FAMILIAS);
        for (const char* name : {"BEBIDAS", "COCINA"}) {
            dm->TB_FAMILIAS.Append();
            dm->TB_FAMILIAS.FieldByName("FAMILIA").SetAsString(name);
            ASSERT_TRUE(dm->TB_FAMILIAS.Post());
        }
        OpenForTest articles(dm->TB_ARTICULOS);
        for (const ArticleRow& row : kArticles) {
            store::TTzDbf& a = dm->TB_ARTICULOS;
            a.Append();
            a.FieldByName("DESCRIPCIO").SetAsString(row.description);
            a.FieldByName("REFERENCIA").SetAsString(row.reference);
            a.FieldByName("FAMILIA").SetAsInteger(row.family);
            a.FieldByName("IVA").SetAsInteger(1);
            a.FieldByName("EXISTENCIA").SetAsString(row.existence);
            a.FieldByName("STOCK_M").SetAsString(row.minimum);
            a.FieldByName("COSTO_EU").SetAsString(row.cost);
            a.FieldByName("PVP_EU").SetAsString(row.price);
            a.FieldByName("PVP0_EU").SetAsString(row.priceTax);
            ASSERT_TRUE(a.Post());
        }
        addParties(dm->TB_CLIENTES, {{"BAR LA ESQUINA SL", "B37111111", "C/ MAYOR 1", 923111222, 37001, "SALAMANCA"},
                                     {"ANA GARCIA", "12345678Z", "PZA. ESPAÑA 3", 0, 37008, "SALAMANCA"},
                                     {"HOTEL RIO", "A37222222", "AVDA. RIO 20", 923333444, 8001, "BARCELONA"}});
        addParties(dm->TB_PROVEEDORES, {{"DISTRIBUCIONES SOL", "B37999999", "POL. EL MONTALVO 5", 923555666, 37188, "SALAMANCA"},
                                        {"CAFES DEL NORTE", "B48000000", "C/ PUERTO 7", 944000111, 48001, "BIZKAIA"}});
    }

    struct PartyRow {
        const char* name;
        const char* nif;
        const char* address;
        long long phone;
        int postcode;
        const char* province;
    };
    void addParties(store::TTzDbf& table, const std::vector<PartyRow>& rows) {
        OpenForTest open(table);
        for (const PartyRow& row : rows) {
            table.Append();
            table.FieldByName("NOMBRE").SetAsString(row.name);
            table.FieldByName("NIF").SetAsString(row.nif);
            table.FieldByName("DOMICILIO").SetAsString(row.address);
            table.FieldByName("TELEFONO").SetAsInteger(row.phone);
            table.FieldByName("FAX").SetAsInteger(row.phone ? row.phone + 1 : 0);
            table.FieldByName("CODPOSTAL").SetAsInteger(row.postcode);
            table.FieldByName("LOCALIDAD").SetAsString(row.province);
            table.FieldByName("PROVINCIA").SetAsString(row.province);
            ASSERT_TRUE(table.Post());
        }
    }

    std::unique_ptr<reports::ListingModel> listing(reports::ListingKind kind, bool decimals = false) {
        auto model = std::make_unique<reports::ListingModel>(kind, *dm, state.dataFolder(), decimals, boxes);
        model->open();
        model->chooseMode(0);
        return model;
    }

    // The texts of every detail band of a report, one list per printed record.
    static std::vector<QStringList> detailRows(reports::BandedReport& report, reports::BandKind kind = reports::BandKind::Detail) {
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
    // The descriptions a listing printed, in order (the first text of each detail band).
    static QStringList listed(reports::BandedReport& report) {
        QStringList names;
        for (const QStringList& row : detailRows(report)) names << row.value(0);
        return names;
    }

    ui::RecordingMessageService boxes;
};

}  // namespace korban::testing
