// The table set: every handle creates its file in its folder with its fields and tags, file
// names follow the workstation state at each opening, the scratch table is private and empty,
// and field objects are reachable by their module names with their formats.
#include "data_test_util.h"

#include "store/dbf_file.h"

#include <gmock/gmock.h>

#include <set>

using namespace korban;
using data::TableFolder;
using store::TTzDbf;
using korban::testing::DataTest;
namespace fs = std::filesystem;

namespace {

using TableSet = DataTest;

std::vector<std::string> tagNames(const data::TableDef& def) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < def.tags.size(); i += 2) names.push_back(def.tags[i].substr(0, def.tags[i].find(',')));
    return names;
}

TEST_F(TableSet, EveryHandleCreatesItsFileWithItsFieldsInItsFolder) {
    std::set<std::string> handles;
    for (TTzDbf* t : dm->Handles()) {
        const data::TableDef& def = data::tableDef(t->Name());
        handles.insert(def.handle);
        t->Open();
        const fs::path expected = (def.folder == TableFolder::Data   ? state.dataFolder()
                                   : def.folder == TableFolder::Year ? state.yearFolder()
                                                                     : state.appFolder()) /
                                  (def.folder == TableFolder::App ? "TMP_1.dbf" : def.file);
        EXPECT_EQ(fs::path(t->DbfFileName), expected) << def.handle;
        EXPECT_TRUE(fs::exists(expected)) << def.handle;

        const auto declared = store::parseFieldList(def.fields);
        const auto& actual = t->FieldDefs();
        ASSERT_EQ(actual.size(), declared.size()) << def.handle;
        for (std::size_t i = 0; i < declared.size(); ++i) {
            EXPECT_EQ(actual[i].name, declared[i].name) << def.handle;
            EXPECT_EQ(actual[i].type, declared[i].type) << def.handle << "." << declared[i].name;
            EXPECT_EQ(actual[i].width, declared[i].width) << def.handle << "." << declared[i].name;
            EXPECT_EQ(actual[i].decimals, declared[i].decimals) << def.handle << "." << declared[i].name;
        }
        for (const auto& calc : def.calculated) EXPECT_NE(t->FindField(calc.name), nullptr) << calc.name;
        EXPECT_EQ(t->TagNames(), tagNames(def)) << def.handle;
        EXPECT_EQ(t->ActiveTag(), tagNames(def).front()) << def.handle;
        t->Close();
    }
    EXPECT_EQ(handles.size(), 33u);
    EXPECT_TRUE(dm->TB_CONTROL.HideDeletedRecs);
    EXPECT_FALSE(dm->TB_ARTICULOS.HideDeletedRecs);
}

TEST_F(TableSet, FieldListsKeepTheirDocumentedShapes) {
    struct Case {
        const char* handle;
        std::size_t fields;
        const char* lastField;
    } cases[] = {
        {"TB_CONTROL", 71, "IMESAS4"}, {"TB_CDTO_CAB", 33, "N_ALBARANB"}, {"TB_CDTO_DET", 26, "PRESTAMO"},
        {"TB_FAC_CDTO", 30, "PAGADA"}, {"TB_MESAS1", 241, "TK_120"},      {"TB_ARTICULOS", 22, "SALIDA"},
        {"TB_CLIENTES", 13, "NOTAS"},  {"TB_CAJA", 19, "RECUENTO"},       {"temp", 26, "PRESTAMO"},
    };
    for (const auto& c : cases) {
        const auto fields = store::parseFieldList(data::tableDef(c.handle).fields);
        EXPECT_EQ(fields.size(), c.fields) << c.handle;
        EXPECT_EQ(fields.back().name, c.lastField) << c.handle;
    }
    const auto temp = store::parseFieldList(data::tableDef("temp").fields);
    EXPECT_EQ(temp[3].name, "CODIGO");
    EXPECT_EQ(temp[3].type, store::FieldType::Character);
    EXPECT_EQ(temp[3].width, 7);
    // Whichever view of the lines file opens first creates it complete.
    dm->TEMP_CDTO_DET.Open();
    dm->TEMP_CDTO_DET.Close();
    dm->TB_CDTO_DET.Open();
    EXPECT_NE(dm->TB_CDTO_DET.FindField("PRESTAMO"), nullptr);
}

TEST_F(TableSet, ANewWorkYearOpensNewYearFilesWhileSharedFilesStay) {
    dm->TB_CDTO_CAB.Open();
    dm->TB_ARTICULOS.Open();
    const std::string headers2026 = dm->TB_CDTO_CAB.DbfFileName;
    const std::string articles = dm->TB_ARTICULOS.DbfFileName;
    dm->TB_CDTO_CAB.Close();
    dm->TB_ARTICULOS.Close();

    state.setWorkDate(store::Date::fromYmd(2027, 1, 2));
    fs::create_directories(state.yearFolder());
    dm->TB_CDTO_CAB.Open();
    dm->TB_ARTICULOS.Open();
    EXPECT_EQ(fs::path(dm->TB_CDTO_CAB.DbfFileName), state.dataFolder() / "2027" / "datos_dc.dbf");
    EXPECT_NE(dm->TB_CDTO_CAB.DbfFileName, headers2026);
    EXPECT_EQ(dm->TB_ARTICULOS.DbfFileName, articles);
    EXPECT_TRUE(fs::exists(headers2026));
}

TEST_F(TableSet, ScratchTableIsEmptyAtEveryOpeningAndPrivateToTheWorkstation) {
    auto addLine = [](TTzDbf& t) {
        t.Append();
        t.FieldByName("CODIGO").SetAsString("12");
        ASSERT_TRUE(t.Post());
    };
    dm->temp.Open();
    addLine(dm->temp);
    addLine(dm->temp);
    EXPECT_EQ(dm->temp.RecordCount(), 2u);
    dm->temp.Close();
    dm->temp.Open();
    EXPECT_EQ(dm->temp.RecordCount(), 0u);

    data::PlainWorkstationState other = state;
    other.workstation_tag = "CAJA2";
    data::TDM_TABLAS second(other);
    second.temp.Open();
    addLine(second.temp);
    EXPECT_EQ(fs::path(second.temp.DbfFileName).filename(), "TMP_CAJA2.dbf");
    EXPECT_EQ(dm->temp.RecordCount(), 0u);
}

TEST_F(TableSet, FieldObjectsByModuleNameCarryTheirFormats) {
    dm->TB_ARTICULOS.Open();
    dm->TB_CDTO_DET.Open();
    dm->TB_CDTO_DET2.Open();
    EXPECT_EQ(&dm->Field("TB_ARTICULOSPVP_EU"), &dm->TB_ARTICULOS.FieldByName("PVP_EU"));
    EXPECT_EQ(&dm->Field("TB_ARTICULOSMARGEN"), &dm->TB_ARTICULOS.FieldByName("MARGEN"));
    EXPECT_EQ(&dm->Field("TB_CDTO_DETCANTIDAD"), &dm->TB_CDTO_DET.FieldByName("CANTIDAD"));
    EXPECT_EQ(&dm->Field("TB_CDTO_DET2CANTIDAD"), &dm->TB_CDTO_DET2.FieldByName("CANTIDAD"));
    EXPECT_EQ(&dm->Field("TB_CDTO_DET2OPERADOR"), &dm->TB_CDTO_DET2.FieldByName("OPERADOR"));
    EXPECT_THROW(dm->Field("TB_ARTICULOSNOPE"), std::out_of_range);
    EXPECT_THROW(dm->Field("TB_CLIENTESNOMBRE"), std::out_of_range);   // closed handle

    EXPECT_EQ(dm->Field("TB_ARTICULOSPVP_EU").DisplayFormat, "###,###,##0.00");
    EXPECT_EQ(dm->Field("TB_ARTICULOSPVP0_EU").EditFormat, "#######0.00");
    EXPECT_EQ(dm->Field("TB_ARTICULOSULT_V").EditFormat, "99/99/9999;1; ");

    struct Case {
        bool decimals;
        const char* handle;
        const char* field;
        const char* edit;
        const char* display;
    } cases[] = {
        {false, "TB_ARTICULOS", "STOCK_M", "###0", "#,##0"},
        {true, "TB_ARTICULOS", "STOCK_M", "###0.00", "#,##0.00"},
        {false, "TB_ARTICULOS", "EXISTENCIA", "####0", "##,##0"},
        {true, "TB_ARTICULOS", "STOCK_I", "####0.00", "##,##0.00"},
        {true, "TB_COMPRAS_DET", "CANTIDAD", "###0.00", "#,##0.00"},
        {false, "TB_PRE_DET", "CANTIDAD", "###0", "#,##0"},
    };
    for (const auto& c : cases) {
        state.quantity_decimals = c.decimals;
        TTzDbf& t = dm->Handle(c.handle);
        t.Close();
        t.Open();
        EXPECT_EQ(t.FieldByName(c.field).EditFormat, c.edit) << c.handle << "." << c.field;
        EXPECT_EQ(t.FieldByName(c.field).DisplayFormat, c.display) << c.handle << "." << c.field;
    }
}

TEST_F(TableSet, UniqueReferenceTagShowsOneArticlePerReference) {
    makeControl();
    const std::int64_t first = addArticle("8410000000001", "1.00");
    addArticle("8410000000001", "2.00");
    addArticle("8410000000002", "3.00");
    TTzDbf& articles = dm->TB_ARTICULOS;
    EXPECT_EQ(articles.GetFilteredCount(), 3u);
    articles.SetOrderToTag("Datos_a4");
    EXPECT_EQ(articles.GetFilteredCount(), 2u);
    ASSERT_TRUE(articles.FindExact("8410000000001"));
    EXPECT_EQ(articles.FieldByName("CODIGO").AsInteger(), first);
    articles.SetOrderToTag("DATOS_A1");
}

TEST_F(TableSet, AMissingIndexIsRebuiltWithEveryTag) {
    makeControl();
    addArticle("A", "1.00");
    dm->TB_ARTICULOS.Close();
    const fs::path mdx = fs::path(dm->TB_ARTICULOS.DbfFileName).replace_extension(".mdx");
    ASSERT_TRUE(fs::remove(mdx));
    dm->TB_ARTICULOS.Open();
    EXPECT_TRUE(fs::exists(mdx));
    EXPECT_EQ(dm->TB_ARTICULOS.TagNames(), tagNames(data::tableDef("TB_ARTICULOS")));
    EXPECT_TRUE(dm->TB_ARTICULOS.FindExact("1"));
}

}  // namespace
