// korban-verifactu on a data folder: a sound chain, a chain whose record was altered (the first
// break named), the unsent list, a period exported as XML, a folder without records.
#include "fiscal_fixture.h"
#include "korban_test_paths.h"

#include "store/errors.h"

#include <gtest/gtest.h>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;

namespace {

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        writeSettings(folder.folder());
        Verifactu vf(folder.folder(), 2026, clock.source());
        for (int n = 1; n <= 3; ++n) {
            vf.issueTicket(ticket(n, "10.00", "1.00", "11.00", korban::store::Date::fromYmd(2026, 3, 13 + (n == 3))));
            clock.advance(10);
        }
    }
    std::string tool(const std::string& args, int* status) {
        return korban::testing::run(std::string(KORBAN_BIN_DIR) + "/korban-verifactu --datos '" + folder.folder() + "' " +
                                        args + " 2>&1",
                                    status);
    }
    korban::testing::TempFolder folder;
    TestClock clock;
};

}  // namespace

TEST_F(Tool, VerifiesAndNamesTheFirstBreak) {
    int status = -1;
    EXPECT_EQ(tool("verificar", &status), "Cadena correcta: 3 registros.\n");
    EXPECT_EQ(status, 0);
    {
        // Someone changes the amount of the second record in the table.
        korban::store::ErrorModeScope catching(korban::store::ErrorMode::Catch);
        korban::store::TTzDbf t;
        t.DbfFileName = folder.file("verifactu.dbf");
        t.Open();
        t.Go(2);
        t.Edit();
        t.FieldByName("IMPORTE").SetAsString("1.00");
        t.Post();
        t.Close();
    }
    const std::string out = tool("verificar", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Cadena rota en el registro 2 (T2026-000002): su huella no corresponde a sus datos\n");
}

TEST_F(Tool, ListsUnsentAndExportsAPeriod) {
    int status = -1;
    const std::string list = tool("pendientes", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(list.find("T2026-000001"), std::string::npos);
    EXPECT_NE(list.find("3 registros sin enviar."), std::string::npos);

    const std::string out = folder.file("marzo.xml");
    tool("exportar 13/03/2026 13/03/2026 --salida '" + out + "'", &status);
    EXPECT_EQ(status, 0);
    const std::string xml = korban::testing::readAll(out);
    EXPECT_NE(xml.find("<sum1:NumSerieFactura>T2026-000002</sum1:NumSerieFactura>"), std::string::npos);
    EXPECT_EQ(xml.find("<sum1:IDFactura><sum1:IDEmisorFactura>B12345678</sum1:IDEmisorFactura><sum1:NumSerieFactura>"
                       "T2026-000003"),
              std::string::npos);
    int lint = -1;
    korban::testing::run("xmllint --noout '" + out + "' 2>&1", &lint);
    EXPECT_EQ(lint, 0);
    EXPECT_NE(tool("exportar 31/02/2026 01/03/2026", &status).find("no es válido"), std::string::npos);
    EXPECT_EQ(status, 2);
}

TEST(ToolWithoutRecords, SaysSoAndCreatesNothing) {
    korban::testing::TempFolder empty;
    int status = -1;
    const std::string out = korban::testing::run(std::string(KORBAN_BIN_DIR) + "/korban-verifactu --datos '" +
                                                     empty.folder() + "' verificar 2>&1",
                                                 &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("No hay registros fiscales"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(empty.file("verifactu.dbf")));
}
