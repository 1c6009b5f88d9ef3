// Export of a built report: the file types and names, and each format read back by an
// independent reader (pdftotext, the image readers, Python's zipfile for the workbook).
#include "report_test_util.h"

#include "reports/report_export.h"

#include <QFile>
#include <QImage>

using namespace korban;
using namespace korban::reports;
using korban::testing::SaleRow;

namespace {

ReportLayout salesListing() {
    ReportLayout layout;
    layout.title = QStringLiteral("Ventas por día");
    // The paper is 120 by 60 mm with 5 mm margins, leaving 50 mm, while a 10 mm header and
    // fourteen 5 mm details need 80 mm, so the listing takes more than one page.
    layout.page.paperMm = QSizeF(120, 60);
    layout.page.paperName = QStringLiteral("Pequeño");
    layout.page.marginsMm = QMarginsF(5, 5, 5, 5);
    Band header(QStringLiteral("Header"), BandKind::PageHeader, 10);
    // The page header holds the title and both column headings; the CSV and workbook tests expect
    // each of them only once, though the listing has several pages.
    header.elements = {label("t", QStringLiteral("Ventas por día"), 0, 0, 70, 5),
                       label("h1", QStringLiteral("Artículo"), 0, 5, 50, 4),
                       label("h2", QStringLiteral("Importe"), 70, 5, 40, 4, HAlign::Right)};
    Band detail(QStringLiteral("Detail"), BandKind::Detail, 5);
    detail.elements = {dataField("a", "ARTICULO", 0, 0, 60, 4),
                       dataField("i", "IMPORTE", 70, 0, 40, 4, HAlign::Right, "#,##0.00")};
    Band summary(QStringLiteral("Summary"), BandKind::Summary, 5);
    summary.elements = {label("s", QStringLiteral("Total"), 0, 0, 40, 4),
                        sumOf("st", "IMPORTE", 70, 0, 40, 4, "#,##0.00", false)};
    layout.bands = {header, detail, summary};
    return layout;
}

// The fixture writes fourteen sales on one day. Odd rows are "Café; con leche" and even rows are
// "Caña \"grande\"", so both the CSV separator and the quote need escaping. The amounts run from
// 1000.25 to 1013.25.
class ExportTest : public korban::testing::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        korban::testing::ensureGuiApp();
        std::vector<SaleRow> rows;
        for (int i = 0; i < 14; ++i) rows.push_back({"02/03/2026", i % 2 ? "Café; con leche" : "Caña \"grande\"", 1000.25 + i});
        korban::testing::fillSales(sales, folder.file("ventas.dbf"), rows);
        report = std::make_unique<BandedReport>(salesListing(), &sales);
        // The run is built once per test, and every ExportReport call reads its pages from it.
        run = std::make_unique<ReportRun>(*report);
    }
    QString path(const char* name) const { return QString::fromStdString(folder.file(name)); }

    store::TTzDbf sales{"VENTAS"};
    std::unique_ptr<BandedReport> report;
    std::unique_ptr<ReportRun> run;
};

// ExportTypes, ExportFilters and ExportTypeForFilter follow one order, with PDF first.
// CompleteExportName adds the type's extension only when the name has none or ends in a bare dot,
// and it keeps a typed extension even when that extension belongs to another format.
TEST(ExportTypes, PdfComesFirstAndNamesTakeTheChosenExtension) {
    ASSERT_FALSE(ExportTypes().empty());
    EXPECT_EQ(ExportTypes().front().format, ExportFormat::Pdf);
    EXPECT_EQ(ExportFilters().front(), "Documento PDF (*.pdf)");
    const ExportType& pdf = ExportTypes().front();
    const ExportType* xlsx = ExportTypeForFilter("Libro de Excel (*.xlsx)");
    ASSERT_TRUE(xlsx);
    EXPECT_EQ(CompleteExportName("/tmp/listado", pdf), "/tmp/listado.pdf");
    EXPECT_EQ(CompleteExportName("/tmp/listado", *xlsx), "/tmp/listado.xlsx");
    EXPECT_EQ(CompleteExportName("/tmp/listado.", *xlsx), "/tmp/listado.xlsx");
    EXPECT_EQ(CompleteExportName("/tmp/listado.csv", pdf), "/tmp/listado.csv");   // a typed extension stays
    const struct {
        const char* ext;
        std::optional<ExportFormat> format;
    } cases[] = {{"PDF", ExportFormat::Pdf}, {".png", ExportFormat::Png}, {"jpeg", ExportFormat::Jpeg},
                 {"JPG", ExportFormat::Jpeg}, {"tiff", ExportFormat::Tiff}, {"bmp", ExportFormat::Bmp},
                 {"htm", ExportFormat::Html}, {"txt", ExportFormat::Text}, {"csv", ExportFormat::Csv},
                 {"XLSX", ExportFormat::Xlsx}, {"qrp", std::nullopt}, {"doc", std::nullopt}, {"", std::nullopt}};
    // FormatForExtension ignores case and a leading dot. It maps both jpg and jpeg to Jpeg and htm
    // to Html, and gives nullopt for an unknown or empty extension.
    for (const auto& c : cases) EXPECT_EQ(FormatForExtension(c.ext), c.format) << c.ext;
}

TEST_F(ExportTest, AnExtensionNoFormatClaimsWritesNothing) {
    // An extension that no format claims gives UnknownType; the message quotes the extension with
    // its dot, and no file reaches the disk.
    const ExportResult result = ExportReport(*run, path("listado.qrp"));
    EXPECT_EQ(result.outcome, ExportOutcome::UnknownType);
    EXPECT_EQ(result.message, "No se puede grabar un fichero de tipo \".qrp\": no se ha grabado nada.");
    EXPECT_FALSE(QFile::exists(path("listado.qrp")));
    EXPECT_TRUE(result.files.isEmpty());
}

TEST_F(ExportTest, AFolderThatCannotBeWrittenIsReported) {
    // A path through folders that don't exist gives Failed, with a message that begins "No se ha
    // podido grabar el fichero".
    const ExportResult result = ExportReport(*run, path("no/such/folder/listado.csv"));
    EXPECT_EQ(result.outcome, ExportOutcome::Failed);
    EXPECT_TRUE(result.message.startsWith("No se ha podido grabar el fichero"));
}

TEST_F(ExportTest, PdfHasEveryPageAndItsTexts) {
    const ExportResult result = ExportReport(*run, path("listado.pdf"));
    ASSERT_EQ(result.outcome, ExportOutcome::Written);
    EXPECT_EQ(korban::testing::pdfPages(folder.file("listado.pdf")), run->pageCount());
    ASSERT_GT(run->pageCount(), 1);
    const std::string text = korban::testing::pdfText(folder.file("listado.pdf"));
    EXPECT_NE(text.find("Caña \"grande\""), std::string::npos);
    // 1.013,25 is the last row's amount, 1000.25 + 13, masked with "#,##0.00".
    EXPECT_NE(text.find("1.013,25"), std::string::npos);
    EXPECT_NE(text.find("14.094,50"), std::string::npos);   // 14 * 1000.25 + 91
}

// Each image format writes one file per page. The first keeps the chosen name, and later files add
// _N before the extension, as in hoja_2.png.
TEST_F(ExportTest, PageImagesAreOneFilePerPage) {
    for (const char* name : {"hoja.png", "hoja.jpg", "hoja.tif", "hoja.bmp"}) {
        const ExportResult result = ExportReport(*run, path(name));
        ASSERT_EQ(result.outcome, ExportOutcome::Written) << name;
        ASSERT_EQ(result.files.size(), run->pageCount()) << name;
        EXPECT_EQ(result.files.front(), path(name));
        // section('.', 1) takes the text after the first dot, which is the extension of the chosen
        // name.
        EXPECT_TRUE(result.files[1].endsWith(QStringLiteral("hoja_2.") + QString(name).section('.', 1)));
        for (const QString& file : result.files) {
            QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            // 120 / 25.4 * 150 = 708.7, which rounds to 709, and 60 mm gives 354.3, which rounds
            // to 354.
            EXPECT_EQ(image.size(), QSize(709, 354)) << file.toStdString();   // 120 x 60 mm at 150 dpi
        }
    }
}

TEST_F(ExportTest, HtmlPlacesEveryTextEscaped) {
    // The HTML takes its title from the layout and escapes double quotes as &quot;. It writes each
    // text as an element's content and marks right-aligned items with text-align:right.
    ASSERT_EQ(ExportReport(*run, path("listado.html")).outcome, ExportOutcome::Written);
    const std::string html = korban::testing::readAll(folder.file("listado.html"));
    EXPECT_NE(html.find("<title>Ventas por día</title>"), std::string::npos);
    EXPECT_NE(html.find("Caña &quot;grande&quot;"), std::string::npos);
    EXPECT_NE(html.find(">14.094,50<"), std::string::npos);
    EXPECT_NE(html.find("text-align:right"), std::string::npos);
}

TEST_F(ExportTest, PlainTextLinesUpTheColumns) {
    ASSERT_EQ(ExportReport(*run, path("listado.txt")).outcome, ExportOutcome::Written);
    const QString text = QString::fromUtf8(korban::testing::readAll(folder.file("listado.txt")));
    // Form feeds separate the pages; because the split count equals pageCount, no form feed
    // follows the last page.
    const QStringList pages = text.split('\f');
    EXPECT_EQ(pages.size(), run->pageCount());
    const QStringList lines = pages[0].split('\n');
    int amountEnd = -1;
    for (const QString& line : lines) {
        // Only amounts from 1.000,25 to 1.009,25 contain "1.00", so only those detail lines are
        // measured.
        if (!line.contains("1.00")) continue;
        // The expression adds the trimmed whitespace back, so end is the full line length; equal
        // lengths mean the right-aligned amounts end in one column.
        const int end = static_cast<int>(line.trimmed().size() + (line.size() - line.trimmed().size()));
        if (amountEnd < 0) amountEnd = end;
        EXPECT_EQ(end, amountEnd) << line.toStdString();   // right-aligned numbers end together
    }
    EXPECT_GT(amountEnd, 0);
    EXPECT_TRUE(text.contains("Total"));
}

TEST_F(ExportTest, CsvHasOneRowPerBandAndTheHeadingsOnce) {
    ASSERT_EQ(ExportReport(*run, path("listado.csv")).outcome, ExportOutcome::Written);
    std::string bytes = korban::testing::readAll(folder.file("listado.csv"));
    // The file starts with the UTF-8 byte order mark and uses CRLF line ends, with ';' between
    // fields.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const QStringList rows = QString::fromUtf8(bytes.substr(3)).split("\r\n", Qt::SkipEmptyParts);
    // The page header prints on every page, but its rows appear only once in the CSV.
    EXPECT_EQ(rows.count("Artículo;Importe"), 1);
    EXPECT_EQ(rows.count("Ventas por día"), 1);
    // Café sorts before Caña in the table's order; fields with ';' or '"' are quoted.
    EXPECT_EQ(rows[2], "\"Café; con leche\";1.001,25");
    EXPECT_EQ(rows[9], "\"Caña \"\"grande\"\"\";1.000,25");
    EXPECT_EQ(rows.back(), "Total;14.094,50");
}

// The workbook must hold the amounts as numeric cells, not as text formatted by the mask.
TEST_F(ExportTest, TheWorkbookHoldsNumbersAsNumbers) {
    ASSERT_EQ(ExportReport(*run, path("listado.xlsx")).outcome, ExportOutcome::Written);
    // Read back with Python's zipfile and XML reader: the shared strings and the cells.
    const std::string script =
        "import zipfile, xml.etree.ElementTree as ET\n"
        "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
        "z = zipfile.ZipFile('" + folder.file("listado.xlsx") + "')\n"
        "strings = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])) for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]\n"
        "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
        "for row in sheet.iter('{%s}row' % ns['m']):\n"
        "    cells = []\n"
        "    for c in row.findall('m:c', ns):\n"
        "        v = c.find('m:v', ns).text\n"
        "        cells.append(strings[int(v)] if c.get('t') == 's' else 'n:' + v)\n"
        "    print('|'.join(cells))\n";
    // The script prints each row's cells joined by '|'. Shared-string cells become their text, and
    // numeric values get an "n:" prefix.
    korban::testing::writeAll(folder.file("read.py"), script);
    int status = 0;
    // run merges stderr into the output and stores the exit status, so a Python error shows up in
    // the failure message.
    const std::string out = korban::testing::run("/usr/bin/python3 " + folder.file("read.py") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    const QStringList rows = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    // The title row, the heading row, fourteen sales and the total make 17 rows; the headings
    // appear once although the listing spans pages.
    ASSERT_EQ(rows.size(), 2 + 14 + 1) << out;
    EXPECT_EQ(rows[0], "Ventas por día");
    EXPECT_EQ(rows[1], "Artículo|Importe");
    // Numbers come out raw, 1001.25 rather than the mask's 1.001,25.
    EXPECT_EQ(rows[2], "Café; con leche|n:1001.25");
    EXPECT_EQ(rows[9], "Caña \"grande\"|n:1000.25");
    EXPECT_EQ(rows.back(), "Total|n:14094.5");
}

}  // namespace
