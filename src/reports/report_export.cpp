/*
 * Turns a fully built run into files of nine kinds, chosen only by the target path's extension.
 * ExportReport maps the extension to a format through the static type table, builds every
 * remaining page, then hands the run to one writer. The HTML, text and image writers walk each
 * page's items by their millimetre boxes; the CSV and workbook writers share forEachRow, which
 * groups a band's text items into lines through bandItems. Each writer adds every file it
 * completes to the result and returns false at its first failure.
 */
#include "report_export.h"

#include "page_renderer.h"
#include "report_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace korban::reports {
namespace {

constexpr double kImageDpi = 150;
constexpr double kTextColumnMm = 1.8;   // width of one character of the text export
constexpr double kTextLineMm = 4.0;     // height of one line of the text export

QString htmlEscape(const QString& text) { return text.toHtmlEscaped(); }

// Items of one printed band in reading order (left to right).
std::vector<const PageItem*> bandItems(const ReportPage& page, const PrintedBand& band) {
    std::vector<const PageItem*> items;
    // Only text items are kept; lines, frames and other items take no part in the rows.
    for (int i = band.firstItem; i < band.firstItem + band.itemCount; ++i)
        if (page.items[i].type == ItemType::Text) items.push_back(&page.items[i]);
    // Two texts whose tops differ by at most 1.5 mm count as one line and are ordered by left
    // edge; otherwise the higher one comes first. Tops of 10.0 and 11.2 mm are one line, 10.0 and
    // 12.0 are two.
    std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
        if (std::abs(a->mm.top() - b->mm.top()) > 1.5) return a->mm.top() < b->mm.top();
        return a->mm.left() < b->mm.left();
    });
    return items;
}

// The rows of a table export: every printed band, except that the page header, title and
// column header are taken from the first page only (they repeat on every page).
template <typename RowSink>
void forEachRow(ReportRun& run, RowSink sink) {
    for (int p = 0; p < run.pageCount(); ++p) {
        const ReportPage& page = run.page(p);
        for (const PrintedBand& band : page.bands) {
            // Bands of kind PageHeader, ColumnHeader and PageFooter are taken from page 0 only;
            // every other band is emitted on every page where it printed.
            const bool repeated = band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader ||
                                  band.kind == BandKind::PageFooter;
            if (repeated && p > 0) continue;
            // A page header holds several lines: each line is a row.
            std::vector<const PageItem*> items = bandItems(page, band);
            std::vector<const PageItem*> line;
            for (const PageItem* item : items) {
                // A new row starts when an item's top is more than 1.5 mm from the top of the
                // row's first item; this test runs before the page-number check below, so a
                // skipped item can still close the row in progress.
                if (!line.empty() && std::abs(item->mm.top() - line.front()->mm.top()) > 1.5) {
                    sink(line);
                    line.clear();
                }
                // Page-header texts beginning with "Pagina " are left out of the rows.
                if (band.kind == BandKind::PageHeader && item->text.startsWith(QStringLiteral("Pagina "))) continue;
                line.push_back(item);
            }
            if (!line.empty()) sink(line);
        }
    }
}

bool writePdf(ReportRun& run, const QString& path, ExportResult& result) {
    if (!WriteRunPdf(run, path)) return false;
    result.files << path;
    return true;
}

bool writeImages(ReportRun& run, const QString& path, const char* format, ExportResult& result) {
    PageRenderer renderer(run.resources());
    // For "C:/out/ventas.png" the second page becomes "C:/out/ventas_2.png"; completeBaseName
    // keeps every dot but the last, so "a.b.png" gives "a.b_2.png".
    const QFileInfo info(path);
    for (int p = 0; p < run.pageCount(); ++p) {
        // The first page takes the name given; the next ones add their number.
        const QString file = p == 0 ? path
                                    : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                              .arg(info.completeBaseName())
                                                              .arg(p + 1)
                                                              .arg(info.suffix()));
        const QImage image = renderer.image(run.page(p), kImageDpi);
        // Stops at the first page that can't be saved; pages already saved stay listed in the
        // result, though the outcome becomes Failed.
        if (!image.save(file, format)) return false;
        result.files << file;
    }
    return true;
}

bool writeHtml(ReportRun& run, const QString& path, ExportResult& result) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    // Each page is a relatively positioned box, and each item an absolutely positioned box inside
    // it measured in millimetres; class t is text, l a line drawn as a top border, f a frame.
    out << "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>"
        << htmlEscape(run.report().title()) << "</title>\n<style>\n"
        << "body{background:#888;margin:0;padding:10mm 0}\n"
        << ".page{position:relative;background:#fff;margin:0 auto 10mm;box-shadow:0 0 3mm #444}\n"
        << ".t{position:absolute;white-space:pre;line-height:1}\n"
        << ".l{position:absolute;border-top:0.2mm solid #000}\n"
        << ".f{position:absolute;border:0.2mm solid #000}\n</style></head><body>\n";
    const auto& fonts = run.resources().fonts;
    for (int p = 0; p < run.pageCount(); ++p) {
        const ReportPage& page = run.page(p);
        out << QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n")
                   .arg(page.sizeMm.width())
                   .arg(page.sizeMm.height());
        for (const PageItem& item : page.items) {
            const QString box = QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm")
                                    .arg(item.mm.left(), 0, 'f', 2)
                                    .arg(item.mm.top(), 0, 'f', 2)
                                    .arg(item.mm.width(), 0, 'f', 2)
                                    .arg(item.mm.height(), 0, 'f', 2);
            if (item.type == ItemType::Line) {
                out << "<div class=\"l\" style=\"" << box << "\"></div>\n";
            } else if (item.type == ItemType::Frame) {
                out << "<div class=\"f\" style=\"" << box << "\"></div>\n";
            } else if (item.type == ItemType::Text) {
                // item.font is a position in the run's font list; at() throws std::out_of_range if
                // it points past the end.
                const FontSpec& font = fonts.at(item.font);
                const char* align = item.align == HAlign::Right ? "right" : item.align == HAlign::Center ? "center" : "left";
                out << "<div class=\"t\" style=\"" << box << ";font-family:'" << font.family << "',sans-serif;font-size:"
                    << QString::number(font.heightMm(), 'f', 2) << "mm;text-align:" << align
                    << (font.bold ? ";font-weight:bold" : "") << (font.italic ? ";font-style:italic" : "")
                    << (font.underline ? ";text-decoration:underline" : "") << "\">" << htmlEscape(item.text)
                    << "</div>\n";
            }
        }
        out << "</div>\n";
    }
    out << "</body></html>\n";
    out.flush();
    if (!file.commit()) return false;
    result.files << path;
    return true;
}

// Each page on a grid of characters: a text's column follows its left edge (its right edge
// when right-aligned), its line its top; pages are separated by a form feed.
bool writeText(ReportRun& run, const QString& path, ExportResult& result) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (int p = 0; p < run.pageCount(); ++p) {
        const ReportPage& page = run.page(p);
        std::map<int, QString> lines;
        for (const PageItem& item : page.items) {
            if (item.type != ItemType::Text || item.text.isEmpty()) continue;
            // Grid example: a top of 10 mm gives row 3 (2.5 rounded away from zero), a left edge
            // of 18 mm column 10. A right-aligned text of 8 characters in a 36 mm box (20 columns)
            // moves 12 columns right, to 22; centred, it would move 6.
            const int row = static_cast<int>(std::lround(item.mm.top() / kTextLineMm));
            int column = static_cast<int>(std::lround(item.mm.left() / kTextColumnMm));
            const int width = static_cast<int>(std::lround(item.mm.width() / kTextColumnMm));
            const int length = static_cast<int>(item.text.size());
            if (item.align == HAlign::Right) column += std::max(0, width - length);
            else if (item.align == HAlign::Center) column += std::max(0, (width - length) / 2);
            QString& line = lines[row];
            // Never write over text already on the line.
            int trimmed = static_cast<int>(line.size());
            while (trimmed > 0 && line[trimmed - 1] == ' ') --trimmed;
            // If non-blank text on the line reaches past column, the new text starts one blank
            // after it: with "Total" (5 characters) already there, a text meant for column 3 goes
            // to column 6.
            column = std::max(column, trimmed > 0 && trimmed > column ? trimmed + 1 : column);
            // Pads with blanks up to the start column, since left() on a shorter line would place
            // the text too far left.
            if (line.size() < column) line += QString(column - line.size(), ' ');
            // Replaces length characters from column and keeps what followed them; after the shift
            // above only blanks can lie there.
            line = line.left(column) + item.text + line.mid(column + length);
        }
        if (p > 0) out << '\f';
        // Row gaps inside a page become blank lines, but rows above the first text do not: with
        // texts on rows 3 and 6 the page starts with row 3's text, then two empty lines, then row
        // 6's. An empty page writes nothing.
        int previous = lines.empty() ? 0 : lines.begin()->first;
        for (const auto& [row, text] : lines) {
            for (int r = previous + 1; r < row; ++r) out << '\n';
            out << text << '\n';
            previous = row;
        }
    }
    out.flush();
    if (!file.commit()) return false;
    result.files << path;
    return true;
}

QString csvField(const QString& text) {
    // Quotes only fields holding the separator, a quote or a line feed, doubling inner quotes:
    // 5"x3 becomes "5""x3".
    if (!text.contains(';') && !text.contains('"') && !text.contains('\n')) return text;
    QString quoted = text;
    quoted.replace('"', QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

// Semicolons between fields, as a spreadsheet set to Spanish expects (the comma is the
// decimal separator); UTF-8 with a byte-order mark so that it opens with its accents.
bool writeCsv(ReportRun& run, const QString& path, ExportResult& result) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true);
    forEachRow(run, [&](const std::vector<const PageItem*>& row) {
        QStringList fields;
        for (const PageItem* item : row) fields << csvField(item->text);
        // One line per row, ended by CR LF; each text item becomes one field in reading order.
        out << fields.join(';') << "\r\n";
    });
    out.flush();
    if (!file.commit()) return false;
    result.files << path;
    return true;
}

// A workbook mask for a report mask: the same digits, in the workbook's own notation.
std::string workbookFormat(const QString& mask) {
    if (mask.isEmpty()) return "General";
    // Only the first ';' section is kept and quote marks are dropped: "#,##0.00;-#,##0.00" gives
    // "#,##0.00".
    QString section = mask.section(';', 0, 0);
    section.remove('"');
    return section.toStdString();
}

bool writeXlsx(ReportRun& run, const QString& path, ExportResult& result) {
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(name.constData());
    if (!workbook) return false;
    // Worksheet names are limited to 31 characters and may not contain []:*?/\, which become
    // blanks; a name left blank falls back to "Informe".
    QString sheetName = run.report().title().left(31);
    for (const QChar bad : QStringLiteral("[]:*?/\\")) sheetName.replace(bad, ' ');
    if (sheetName.trimmed().isEmpty()) sheetName = QStringLiteral("Informe");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    // One format object per distinct mask code, created on first use and owned by the workbook.
    std::map<std::string, lxw_format*> formats;
    lxw_row_t row = 0;
    std::vector<double> widths;
    forEachRow(run, [&](const std::vector<const PageItem*>& items) {
        lxw_col_t column = 0;
        for (const PageItem* item : items) {
            if (item->number) {
                const std::string code = workbookFormat(item->mask);
                lxw_format*& format = formats[code];
                if (!format) {
                    format = workbook_add_format(workbook);
                    format_set_num_format(format, code.c_str());
                }
                worksheet_write_number(sheet, row, column, *item->number, format);
            } else {
                worksheet_write_string(sheet, row, column, item->text.toUtf8().constData(), nullptr);
            }
            if (widths.size() <= column) widths.resize(column + 1, 8);
            // Widths start at 8 and grow to the longest text in that column plus 2, capped at 60:
            // a 10-character text widens its column to 12.
            widths[column] = std::max(widths[column], std::min(60.0, item->text.size() + 2.0));
            ++column;
        }
        ++row;
    });
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    // workbook_close writes the file and frees the workbook with its sheets and formats; only then
    // does the file exist at path.
    if (workbook_close(workbook) != LXW_NO_ERROR) return false;
    result.files << path;
    return true;
}

}  // namespace

QString ExportType::filter() const { return QStringLiteral("%1 (*.%2)").arg(description, extension); }

const std::vector<ExportType>& ExportTypes() {
    // Built once on first call; this order is the order of the save dialog's filters, and the
    // vector outlives every pointer ExportTypeForFilter returns.
    static const std::vector<ExportType> types = {
        {ExportFormat::Pdf, QStringLiteral("Documento PDF"), QStringLiteral("pdf")},
        {ExportFormat::Xlsx, QStringLiteral("Libro de Excel"), QStringLiteral("xlsx")},
        {ExportFormat::Html, QStringLiteral("Página web HTML"), QStringLiteral("html")},
        {ExportFormat::Text, QStringLiteral("Texto sin formato"), QStringLiteral("txt")},
        {ExportFormat::Csv, QStringLiteral("Texto separado por ';' (CSV)"), QStringLiteral("csv")},
        {ExportFormat::Png, QStringLiteral("Imagen PNG (una por página)"), QStringLiteral("png")},
        {ExportFormat::Jpeg, QStringLiteral("Imagen JPEG (una por página)"), QStringLiteral("jpg")},
        {ExportFormat::Tiff, QStringLiteral("Imagen TIFF (una por página)"), QStringLiteral("tif")},
        {ExportFormat::Bmp, QStringLiteral("Imagen BMP (una por página)"), QStringLiteral("bmp")},
    };
    return types;
}

QStringList ExportFilters() {
    QStringList filters;
    for (const ExportType& type : ExportTypes()) filters << type.filter();
    return filters;
}

const ExportType* ExportTypeForFilter(const QString& filter) {
    for (const ExportType& type : ExportTypes())
        if (type.filter() == filter) return &type;
    return nullptr;
}

std::optional<ExportFormat> FormatForExtension(const QString& extension) {
    QString ext = extension.toLower();
    // Only one leading point is removed. "htm", "jpeg" and "tiff" are accepted besides the table's
    // extensions, so ".JPEG" gives Jpeg.
    if (ext.startsWith('.')) ext.remove(0, 1);
    if (ext == "htm") return ExportFormat::Html;
    if (ext == "jpeg") return ExportFormat::Jpeg;
    if (ext == "tiff") return ExportFormat::Tiff;
    for (const ExportType& type : ExportTypes())
        if (type.extension == ext) return type.format;
    return std::nullopt;
}

QString CompleteExportName(const QString& path, const ExportType& chosen) {
    const QFileInfo info(path);
    // Any suffix, even one of no known type, is kept: "ventas.v2" stays as it is and ExportReport
    // then refuses it.
    if (!info.suffix().isEmpty()) return path;
    QString completed = path;
    // A name ending in a point has an empty suffix; the point is dropped so "ventas." becomes
    // "ventas.pdf", not "ventas..pdf".
    if (completed.endsWith('.')) completed.chop(1);
    return completed + '.' + chosen.extension;
}

ExportResult ExportReport(ReportRun& run, const QString& path) {
    ExportResult result;
    const QString extension = QFileInfo(path).suffix();
    // The type is checked before building, so an unknown type writes nothing and builds no further
    // pages.
    const std::optional<ExportFormat> format = FormatForExtension(extension);
    if (!format) {
        result.outcome = ExportOutcome::UnknownType;
        result.message = extension.isEmpty()
                             ? QStringLiteral("El nombre del fichero no indica su tipo: no se ha grabado nada.")
                             : QStringLiteral("No se puede grabar un fichero de tipo \".%1\": no se ha grabado nada.")
                                   .arg(extension);
        return result;
    }
    run.buildAll();
    bool ok = false;
    switch (*format) {
    case ExportFormat::Pdf: ok = writePdf(run, path, result); break;
    case ExportFormat::Png: ok = writeImages(run, path, "PNG", result); break;
    case ExportFormat::Jpeg: ok = writeImages(run, path, "JPEG", result); break;
    case ExportFormat::Tiff: ok = writeImages(run, path, "TIFF", result); break;
    case ExportFormat::Bmp: ok = writeImages(run, path, "BMP", result); break;
    case ExportFormat::Html: ok = writeHtml(run, path, result); break;
    case ExportFormat::Text: ok = writeText(run, path, result); break;
    case ExportFormat::Csv: ok = writeCsv(run, path, result); break;
    case ExportFormat::Xlsx: ok = writeXlsx(run, path, result); break;
    }
    // A failed image export can still list the pages saved before the failure.
    result.outcome = ok ? ExportOutcome::Written : ExportOutcome::Failed;
    if (!ok)
        result.message = QStringLiteral("No se ha podido grabar el fichero\n%1\n\nCompruebe la carpeta y el espacio libre.")
                             .arg(QDir::toNativeSeparators(path));
    return result;
}

}  // namespace korban::reports
