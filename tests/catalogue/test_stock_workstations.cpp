// Stock exact across workstations: one process sells an article while another books, edits
// and deletes goods receipt lines and whole notes of it. At the end the article's stock is the
// start less what was sold plus what was received, and an independent reader of the files
// (python3-dbfread) sums the stored lines to the same figure.
#include "catalogue/purchase_notes.h"

#include "catalogue_fixture.h"

#include "cash/cash_processes.h"

#include <gmock/gmock.h>

#include <QProcess>

using namespace korban;
using catalogue::PurchaseNotes;
using korban::testing::CatalogueTest;

namespace {

class StockWorkstations : public CatalogueTest {
protected:
    // Sells `count` tickets of one line of `quantity` units.
    int sell(std::int64_t code, int count, const std::string& quantity) {
        for (int i = 0; i < count; ++i) {
            newTicket();
            addLine(code, quantity, "2.00");
            recalcTicket();
        }
        return 0;
    }
    // Books `notes` notes of three lines of 5 units; in each, the first line is edited to 3
    // and the second deleted (so each note keeps 8); every other note is then deleted whole.
    int receive(std::int64_t code, int notes) {
        ui::RecordingMessageService quiet;
        PurchaseNotes receipt(*dm, settings, quiet);
        if (!receipt.open()) return 3;
        for (int n = 0; n < notes; ++n) {
            receipt.newNote();
            if (!receipt.leaveNumber(QStringLiteral("W-%1").arg(n)) || !receipt.leaveProvider("0")) return 4;
            catalogue::LineEntry& lines = receipt.lines();
            for (int l = 0; l < 3; ++l) {
                lines.setQuantity("5");
                lines.enterReference();
                if (lines.chooseArticle(code) != catalogue::LineEntry::Lookup::Found) return 5;
                lines.setAmount("COSTOI_EU", "Costo Uds.", "1");
                lines.setAmount("VENTAFI_EU", "PVP", "2");
                if (!receipt.completeLine()) return 6;
            }
            lines.cancelLine();
            lines.lines().First();
            lines.editLine();
            lines.setQuantity("3");
            if (!lines.storeLine()) return 7;
            lines.moveBy(1);
            if (!lines.removeLine()) return 8;
            receipt.finishNote();
            if (n % 2 == 1 && !receipt.deleteNote()) return 9;
        }
        return 0;
    }
};

TEST_F(StockWorkstations, SellingAndReceivingAtOnceKeepTheStockExact) {
    const std::int64_t beer = addArticle("1", "2.00", 1, "100", "1.00");
    dm->TB_ARTICULOS.Close();
    const int sales = 40, notes = 10;
    const std::vector<int> statuses = korban::testing::together(2, [&](int w) {
        return w == 0 ? sell(beer, sales, "2") : receive(beer, notes);
    });
    ASSERT_EQ(statuses, (std::vector<int>{0, 0}));

    // 100 - 40 x 2 sold + 5 notes kept x 8 received.
    EXPECT_EQ(stockOf(beer), "60.00");

    // The same from the stored lines, read by another program.
    const std::string script =
        "import sys\n"
        "from dbfread import DBF\n"
        "data, year = sys.argv[1], sys.argv[2]\n"
        "art = [r for r in DBF(data + '/datos_a.dbf') if r['CODIGO'] == int(sys.argv[3])][0]\n"
        "sold = sum(r['CANTIDAD'] for r in DBF(year + '/datos_dl.dbf') if r['CODIGO'] == art['CODIGO'])\n"
        "got = sum(r['CANTIDAD'] for r in DBF(year + '/datos_pd.dbf') if r['CODIGO'] == art['CODIGO'])\n"
        "print('%.2f %.2f %.2f' % (sold, got, art['EXISTENCIA']))\n";
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", QString::fromStdString(script), QString::fromStdString(dm->FileOf(dm->TB_ARTICULOS).parent_path().string()),
                  QString::fromStdString(dm->FileOf(dm->TB_COMPRAS_DET).parent_path().string()), QString::number(beer)});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "80.00 40.00 60.00")
        << python.readAllStandardError().toStdString();
}

}  // namespace
