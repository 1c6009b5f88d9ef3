/*
 * Builds the layouts of the roll-paper ticket reports and the small classes that fill them.
 * TPRN_TICKET_VARIOS has one title band of 24 labels that the caller writes by line number. The
 * list reports add a detail band whose cells needData fills row by row; the report's
 * NeedDataSource calls it before each detail band until the first list runs out.
 */
#include "roll_layouts.h"

#include <algorithm>
#include <charconv>

namespace korban::reports {
namespace {

constexpr double kRollWidthMm = 76.0;
constexpr double kRollLengthMm = 297.0;
constexpr double kLineLeft = 1.3;
constexpr double kLineWidth = 61.4;
constexpr double kLineHeight = 4.5;

FontSpec rollFont() {
    FontSpec font;
    // 11 pixels at 96 per inch is about 2.91 mm of text height.
    font.pixels = 11;
    return font;
}

// Tops of the 24 lines, millimetres from the band's top.
constexpr std::array<double, 24> kLineTops{1.3,  5.6,  9.8,  13.5, 17.7, 21.7, 25.4, 29.6, 33.6, 37.8, 42.1, 46.3,
                                           50.5, 54.8, 58.7, 63.0, 67.2, 71.2, 75.4, 79.6, 83.9, 87.8, 92.2, 96.4};

ReportLayout twentyFourLines() {
    ReportLayout layout;
    layout.title = QStringLiteral("Emisión de Tickets");
    layout.page = RollPaper();
    Band band;
    band.name = QStringLiteral("TitleBand1");
    band.kind = BandKind::Title;
    band.heightMm = 92.1;
    for (int i = 0; i < 24; ++i) {
        const double width = i >= 22 ? 66.6 : kLineWidth;
        const HAlign align = i < 4 ? HAlign::Center : HAlign::Right;
        // The number is padded to two digits, so i = 0 gives "linea_01", the name line() looks up.
        band.elements.push_back(label(QStringLiteral("linea_%1").arg(i + 1, 2, 10, QChar('0')), {}, kLineLeft,
                                      kLineTops[i], width, kLineHeight, align, rollFont()));
    }
    layout.bands.push_back(std::move(band));
    return layout;
}

ReportLayout listLayout(const std::vector<TicketListReport::Cell>& cells, double detailHeight) {
    ReportLayout layout;
    layout.title = QStringLiteral("Resumen de Caja (Cuadre)");
    layout.page = RollPaper();
    Band title;
    title.name = QStringLiteral("TitleBand1");
    title.kind = BandKind::Title;
    title.heightMm = 11.9;
    title.elements.push_back(label(QStringLiteral("label_titulo"), {}, kLineLeft, 1.6, kLineWidth, kLineHeight,
                                   HAlign::Center, rollFont()));
    title.elements.push_back(label(QStringLiteral("label_titulo1"), {}, kLineLeft, 6.6, kLineWidth, kLineHeight,
                                   HAlign::Center, rollFont()));
    layout.bands.push_back(std::move(title));
    Band detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.kind = BandKind::Detail;
    detail.heightMm = detailHeight;
    const double textHeight = rollFont().heightMm();
    // Centres the text in the row and raises it 0.2 mm. With a 4.0 mm row, (4.0 - 2.91) / 2 - 0.2
    // gives a top of about 0.35 mm and a cell about 3.65 mm high. max keeps the top at 0 for rows
    // lower than the text.
    const double top = std::max(0.0, (detailHeight - textHeight) / 2 - 0.2);
    for (const TicketListReport::Cell& cell : cells)
        detail.elements.push_back(label(QString::fromLatin1(cell.name), {}, cell.left, top, cell.width,
                                        detailHeight - top, cell.align, rollFont()));
    layout.bands.push_back(std::move(detail));
    return layout;
}

}  // namespace

PageSetup RollPaper() {
    PageSetup page;
    page.paperName = QStringLiteral("Rollo 76 mm");
    page.paperMm = QSizeF(kRollWidthMm, kRollLengthMm);
    page.landscape = false;
    page.marginsMm = QMarginsF(0, 2.5, 0, 10);
    return page;
}

void SelectTicketPrinter(BandedReport& report, const std::string& printerIndex, const std::vector<std::string>& printers) {
    report.printerName.clear();
    int index = -1;
    const auto [end, error] = std::from_chars(printerIndex.data(), printerIndex.data() + printerIndex.size(), index);
    // Empty text, non-digits or trailing characters such as "2x" leave printerName empty; "2" with
    // three printers picks the third.
    if (printerIndex.empty() || error != std::errc() || end != printerIndex.data() + printerIndex.size()) return;
    // Negative values such as -1, and positions past the list, also leave the default printer.
    if (index < 0 || index >= static_cast<int>(printers.size())) return;
    report.printerName = QString::fromStdString(printers[index]);
}

TPRN_TICKET_VARIOS::TPRN_TICKET_VARIOS() : BandedReport(twentyFourLines()) {}

Element& TPRN_TICKET_VARIOS::line(int number) {
    return element(QStringLiteral("linea_%1").arg(number, 2, 10, QChar('0')));
}

void TPRN_TICKET_VARIOS::setLine(int number, const QString& text) { line(number).text = text; }

void TPRN_TICKET_VARIOS::setBandHeight(double mm) { band(QStringLiteral("TitleBand1")).heightMm = mm; }

TicketListReport::TicketListReport(std::vector<Cell> cells, double detailHeight)
    : BandedReport(listLayout(cells, detailHeight)), columns_(static_cast<int>(cells.size())) {
    // The source calls back into this report through the captured this pointer.
    setSource(std::make_unique<NeedDataSource>([this] { return needData(); }));
}

void TicketListReport::setTitles(const QString& title, const QString& subtitle) {
    element(QStringLiteral("label_titulo")).text = title;
    element(QStringLiteral("label_titulo1")).text = subtitle;
}

void TicketListReport::addRow(const QString& first, const QString& second, const QString& third) {
    lists[0] << first;
    lists[1] << second;
    lists[2] << third;
}

bool TicketListReport::needData() {
    // Only the first list decides how many rows print; a shorter second or third list gives empty
    // cells. With two entries in lists[0], the first two calls return true and the third returns
    // false.
    if (rowCounter >= lists[0].size()) return false;
    static const char* const names[] = {"label_det_a", "label_det_a1", "label_det_a2"};
    // columns_ is the number of cells, so the two-column report never reads lists[2].
    for (int k = 0; k < columns_; ++k)
        element(QString::fromLatin1(names[k])).text = rowCounter < lists[k].size() ? lists[k][rowCounter] : QString();
    ++rowCounter;
    return true;
}

TPRN_TICKET_VARIOS1::TPRN_TICKET_VARIOS1()
    : TicketListReport({{"label_det_a", 1.3, 38.1, HAlign::Right}, {"label_det_a1", 40.7, 21.4, HAlign::Right}}, 5.3) {}

TPRN_TICKET_VARIOS2::TPRN_TICKET_VARIOS2()
    : TicketListReport({{"label_det_a", 1.3, 9.5, HAlign::Right},
                        {"label_det_a1", 12.2, 4.4, HAlign::Right},
                        {"label_det_a2", 17.7, 44.7, HAlign::Left}},
                       4.0) {}

TPRN_TICKET_VARIOS3::TPRN_TICKET_VARIOS3()
    : TicketListReport({{"label_det_a", 1.3, 11.9, HAlign::Right},
                        {"label_det_a1", 13.6, 36.2, HAlign::Left},
                        {"label_det_a2", 50.7, 11.9, HAlign::Right}},
                       4.0) {}

}  // namespace korban::reports
