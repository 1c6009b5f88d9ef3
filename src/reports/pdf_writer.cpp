/*
 * Streams a PDF 1.4 file object by object. open() writes the header and reserves object numbers 1
 * to 3. Each addPage() appends a compressed content stream, any new image objects and a page
 * object. close() writes the fonts, the shared resources, the page tree, the catalogue, the
 * information dictionary, the cross-reference table and the trailer. Each object's byte offset is
 * recorded in offsets_ when it starts, and the cross-reference table is built from those offsets.
 * Text widths come from FontMetrics, built once per font index. Pictures are written once per
 * picture index and shared by name through one resource dictionary.
 */
#include "pdf_writer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <zlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace korban::reports {
namespace {

// 72 points per inch over 25.4 mm per inch: a 210 mm width becomes about 595.28 pt.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The twelve standard faces: family x (regular, bold, italic, bold italic).
const char* const kFaces[] = {"Helvetica",   "Helvetica-Bold",    "Helvetica-Oblique", "Helvetica-BoldOblique",
                              "Times-Roman", "Times-Bold",        "Times-Italic",      "Times-BoldItalic",
                              "Courier",     "Courier-Bold",      "Courier-Oblique",   "Courier-BoldOblique"};

// Picks the standard family (0 sans, 1 serif, 2 monospace) by substrings of the lowercased name.
// "DejaVu Sans Mono" gives 2 because the mono test runs first, "Liberation Serif" gives 1, and a
// name matching neither test falls back to 0.
int familyOf(const QString& family) {
    const QString f = family.toLower();
    if (f.contains(QStringLiteral("courier")) || f.contains(QStringLiteral("mono"))) return 2;
    if (f.contains(QStringLiteral("times")) || (f.contains(QStringLiteral("serif")) && !f.contains(QStringLiteral("sans"))))
        return 1;
    return 0;
}

// The metric-compatible face Qt draws with for the same standard face.
QString qtFamily(int family) {
    // Indexed by the value familyOf returns, so the order must match the family rows of kFaces.
    static const char* const names[] = {"Arial", "Times New Roman", "Courier New"};
    return QString::fromLatin1(names[family]);
}

// Windows-1252 codes 0x80..0x9F: the characters they stand for (0 where none).
constexpr char16_t kWinAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QChar fromWinAnsi(int code) {
    // Codes 0x80 to 0x9F go through the table, where a 0 entry becomes a null QChar; every other
    // code is the same Unicode value.
    if (code >= 0x80 && code < 0xA0) return QChar(kWinAnsiHigh[code - 0x80]);
    return QChar(code);
}

// The WinAnsi code of a character; '?' for what the encoding cannot hold.
char toWinAnsi(QChar c) {
    // ASCII and 0xA0 to 0xFF share their codes with Latin-1 and pass through unchanged; only the
    // 32-code block needs a search.
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kWinAnsiHigh[i] == u && u != 0) return static_cast<char>(0x80 + i);
    return '?';
}

std::string number(double value) {
    char buffer[32];
    // Fixed notation with two decimals, then trailing zeros are stripped: -0.001 prints as
    // "-0.00", strips to "-0" and becomes "0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // "12.00" -> "12", "3.50" -> "3.5": smaller streams
    std::string text(buffer, result.ptr);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

// Compressed into a buffer kept between calls: one page after another needs no new memory.
const std::string& deflate(const std::string& data) {
    // The buffers are thread_local, so the returned reference stays valid only until the next
    // deflate call on the same thread; writeStream writes it at once.
    thread_local std::string out;
    // compressBound is the largest output zlib can produce for this input, and compress2
    // overwrites size with the real length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    if (out.size() < size) out.resize(size);
    // Level 1 favours speed over size; if compress2 does not return Z_OK, size 0 makes the stream
    // empty.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 1) != Z_OK)
        size = 0;
    thread_local std::string packed;
    packed.assign(out.data(), size);
    return packed;
}

// A PDF text string in UTF-16 with its byte-order mark, as hex (titles).
std::string utf16Hex(const QString& text) {
    // Each UTF-16 code unit becomes four hex digits, high byte first, so a character outside the
    // BMP is written as its two surrogates.
    std::string out = "<FEFF";
    char buffer[8];
    for (const QChar c : text) {
        std::snprintf(buffer, sizeof buffer, "%04X", c.unicode());
        out += buffer;
    }
    return out + ">";
}

}  // namespace

// Widths (thousandths of the font size) of the 256 WinAnsi codes and the ascent, taken once
// from the face Qt draws with, and the Unicode to WinAnsi mapping.
struct PdfWriter::FontMetrics {
    // Index into kFaces and the n of the /F<n> resource that close() defines.
    int resource = 0;      // /F<n>
    double sizePt = 8;
    double ascentPt = 0;
    bool underline = false;
    // Advances measured on a 1000-pixel font, so they are already thousandths of the font size;
    // codes below 32 stay 0.
    std::array<double, 256> widths{};
};

PdfWriter::PdfWriter(const RunResources& resources) : resources_(resources) {}

PdfWriter::~PdfWriter() {
    if (file_) std::fclose(file_);
}

// offset_ advances by the requested size even when fwrite falls short; failed_ carries the error
// to close().
void PdfWriter::write(const std::string& bytes) {
    if (!file_ || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    offset_ += static_cast<long>(bytes.size());
}

// Object numbers are 1-based, equal to the position in offsets_ plus one; the offset stays 0 until
// the object is written.
int PdfWriter::reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
}

// Records where the object starts before writing its header, so the cross-reference entry points
// at "n 0 obj".
int PdfWriter::startObject() {
    const int object = reserve();
    offsets_[object - 1] = offset_;
    write(std::to_string(object) + " 0 obj\n");
    return object;
}

void PdfWriter::endObject() { write("\nendobj\n"); }

void PdfWriter::writeStream(const std::string& dictionary, const std::string& data) {
    const std::string& packed = deflate(data);
    write("<< " + dictionary + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
    write(packed);
    write("\nendstream");
}

bool PdfWriter::open(const QString& path, const QString& title) {
    title_ = title;
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file_) return false;
    // The second line of bytes above 127 tells readers the file holds binary data.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Objects 1 (catalogue), 2 (page tree) and 3 (shared resources) are written at the end.
    reserve();
    pagesObject_ = reserve();
    resourcesObject_ = reserve();
    return !failed_;
}

// Built once per font index and kept in fonts_ for the writer's life, so returned references stay
// valid across later calls.
const PdfWriter::FontMetrics& PdfWriter::metrics(int fontIndex) {
    auto it = fonts_.find(fontIndex);
    if (it != fonts_.end()) return *it->second;
    const FontSpec& spec = resources_.fonts.at(fontIndex);
    auto m = std::make_unique<FontMetrics>();
    const int family = familyOf(spec.family);
    // Four faces per family in kFaces order: Times bold italic gives 1 * 4 + 1 + 2 = 7,
    // Times-BoldItalic.
    m->resource = family * 4 + (spec.bold ? 1 : 0) + (spec.italic ? 2 : 0);
    m->sizePt = spec.heightMm() * kPointsPerMm;
    m->underline = spec.underline;
    QFont font(qtFamily(family));
    // An unhinted 1000-pixel font gives advances in thousandths of the size, free of the rounding
    // small pixel sizes would add.
    font.setPixelSize(1000);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font);
    // The ascent scaled to the item's size in points; text() uses it to put the baseline below the
    // box top.
    m->ascentPt = fm.ascent() / 1000.0 * m->sizePt;
    for (int code = 32; code < 256; ++code) {
        const QChar character = fromWinAnsi(code);
        m->widths[code] = character.isNull() ? 0 : fm.horizontalAdvance(character);
    }
    return *fonts_.emplace(fontIndex, std::move(m)).first->second;
}

int PdfWriter::imageObject(int pictureIndex) {
    auto it = images_.find(pictureIndex);
    if (it != images_.end()) return it->second;
    // White under any transparency, as on paper.
    const QImage source = resources_.pictures.at(pictureIndex);
    QImage flat(source.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
    }
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(flat.width()) * flat.height() * 3);
    // Copied row by row, width * 3 bytes each, because QImage scan lines may be padded while the
    // stream must hold tightly packed rows.
    for (int y = 0; y < flat.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(flat.constScanLine(y)), static_cast<std::size_t>(flat.width()) * 3);
    const int object = startObject();
    writeStream("/Type /XObject /Subtype /Image /Width " + std::to_string(flat.width()) + " /Height " +
                    std::to_string(flat.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                pixels);
    endObject();
    // Later pages reuse this object through the /Im<picture index> name.
    images_.emplace(pictureIndex, object);
    return object;
}

void PdfWriter::text(std::string& out, const PageItem& item, double pageHeight) {
    const FontMetrics& m = metrics(item.font);
    QByteArray bytes;
    bytes.reserve(item.text.size());
    // One byte per QChar, with '?' for characters the encoding cannot hold, so the measured widths
    // and the written string agree.
    for (const QChar c : item.text) bytes += toWinAnsi(c);
    auto widthOf = [&](const QByteArray& b) {
        double w = 0;
        for (const char c : b) w += m.widths[static_cast<unsigned char>(c)];
        return w / 1000.0 * m.sizePt;
    };
    // Only left-aligned text is cut; right-aligned or centred text wider than the box overflows to
    // the left or to both sides.
    const double boxWidth = item.mm.width() * kPointsPerMm;
    double width = widthOf(bytes);
    if (item.align == HAlign::Left && width > boxWidth + 0.01) {
        // Cut with an ellipsis, as the screen does.
        while (!bytes.isEmpty() && widthOf(bytes) + widthOf("\x85") > boxWidth) bytes.chop(1);
        bytes += '\x85';
        width = widthOf(bytes);
    }
    double x = item.mm.left() * kPointsPerMm;
    if (item.align == HAlign::Right) x += boxWidth - width;
    else if (item.align == HAlign::Center) x += (boxWidth - width) / 2;
    // PDF's origin is the bottom-left corner, so the box top is measured down from the page
    // height, and text is placed by its baseline, one ascent below that top.
    const double y = pageHeight - item.mm.top() * kPointsPerMm - m.ascentPt;
    std::string literal;
    literal.reserve(static_cast<std::size_t>(bytes.size()) + 8);
    for (const char c : bytes) {
        // Parentheses and backslashes are escaped because they delimit or escape a PDF literal
        // string; other bytes pass unchanged.
        if (c == '(' || c == ')' || c == '\\') literal += '\\';
        literal += c;
    }
    out += "BT /F" + std::to_string(m.resource) + ' ' + number(m.sizePt) + " Tf " + number(x) + ' ' + number(y) +
           " Td (" + literal + ") Tj ET\n";
    // The underline is a stroked path 0.12 of the font size below the baseline, as long as the
    // drawn text, with the stream's line width.
    if (m.underline)
        out += number(x) + ' ' + number(y - m.sizePt * 0.12) + " m " + number(x + width) + ' ' +
               number(y - m.sizePt * 0.12) + " l S\n";
}

void PdfWriter::addPage(const ReportPage& page) {
    const double width = page.sizeMm.width() * kPointsPerMm;
    const double height = page.sizeMm.height() * kPointsPerMm;
    // Black fill and stroke and 0.57 pt lines (about 0.2 mm) are set once for the whole stream.
    std::string content = "0 g 0 G 0.57 w\n";
    for (const PageItem& item : page.items) {
        const double x = item.mm.left() * kPointsPerMm;
        const double top = height - item.mm.top() * kPointsPerMm;
        switch (item.type) {
        case ItemType::Text:
            text(content, item, height);
            break;
        // A line is drawn horizontally along the item's top edge, whatever its height.
        case ItemType::Line:
            content += number(x) + ' ' + number(top) + " m " + number(x + item.mm.width() * kPointsPerMm) + ' ' +
                       number(top) + " l S\n";
            break;
        case ItemType::Frame:
            // re takes the lower-left corner, so the frame's bottom is its top minus its height.
            content += number(x) + ' ' + number(top - item.mm.height() * kPointsPerMm) + ' ' +
                       number(item.mm.width() * kPointsPerMm) + ' ' + number(item.mm.height() * kPointsPerMm) + " re S\n";
            break;
        case ItemType::Picture: {
            if (item.picture < 0) break;
            const QImage& picture = resources_.pictures.at(item.picture);
            // Fitted inside the item box with its proportions kept: a 400 x 200 pixel picture in a
            // 30 x 30 mm box becomes 30 x 15 mm, anchored at the box's top-left.
            const QSizeF size = QSizeF(picture.size()).scaled(item.mm.size(), Qt::KeepAspectRatio) * kPointsPerMm;
            // Called so that the image object exists, written once; the page refers to it only
            // through the /Im name in the shared resources.
            imageObject(item.picture);
            // cm maps the unit square onto the picture's size and position, the space a PDF image
            // is drawn in; q and Q keep that matrix from affecting later items.
            content += "q " + number(size.width()) + " 0 0 " + number(size.height()) + ' ' + number(x) + ' ' +
                       number(top - size.height()) + " cm /Im" + std::to_string(item.picture) + " Do Q\n";
            break;
        }
        }
    }
    // The page object refers to the page tree and resources by the numbers reserved in open(),
    // before those objects are written.
    const int contents = startObject();
    writeStream({}, content);
    endObject();
    const int pageObject = startObject();
    write("<< /Type /Page /Parent " + std::to_string(pagesObject_) + " 0 R /MediaBox [0 0 " + number(width) + ' ' +
          number(height) + "] /Resources " + std::to_string(resourcesObject_) + " 0 R /Contents " +
          std::to_string(contents) + " 0 R >>");
    endObject();
    pages_.push_back(pageObject);
}

bool PdfWriter::close() {
    // Writes nothing when the file was never opened or is already closed.
    if (!file_) return false;
    // Fonts, then the shared resources, the page tree, the catalogue and the information.
    std::string fonts;
    // All twelve faces are written whatever the pages used, so any /F0 to /F11 a page names exists
    // in the shared resources.
    for (int i = 0; i < 12; ++i) {
        const int object = startObject();
        write(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFaces[i] + " /Encoding /WinAnsiEncoding >>");
        endObject();
        fonts += " /F" + std::to_string(i) + ' ' + std::to_string(object) + " 0 R";
    }
    std::string images;
    for (const auto& [picture, object] : images_) images += " /Im" + std::to_string(picture) + ' ' + std::to_string(object) + " 0 R";
    // The reserved objects take the current offset directly: their numbers already exist, and
    // startObject would create new ones.
    offsets_[resourcesObject_ - 1] = offset_;
    write(std::to_string(resourcesObject_) + " 0 obj\n<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts +
          " >> /XObject <<" + images + " >> >>");
    endObject();
    offsets_[pagesObject_ - 1] = offset_;
    std::string kids;
    for (const int page : pages_) kids += std::to_string(page) + " 0 R ";
    write(std::to_string(pagesObject_) + " 0 obj\n<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [" +
          kids + "] >>");
    endObject();
    offsets_[0] = offset_;
    write("1 0 obj\n<< /Type /Catalog /Pages " + std::to_string(pagesObject_) + " 0 R >>");
    endObject();
    const int info = startObject();
    write("<< /Title " + utf16Hex(title_) + " /Creator (KORBAN) /Producer (KORBAN) >>");
    endObject();
    const long xref = offset_;
    // The subsection starts at object 0, the free entry with generation 65535, so the count is the
    // number of objects plus one.
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char line[24];
    for (const long at : offsets_) {
        // Each entry is exactly 20 bytes (ten-digit offset, space, five-digit generation, space,
        // n, space, newline), as the cross-reference format requires.
        std::snprintf(line, sizeof line, "%010ld 00000 n \n", at);
        table += line;
    }
    write(table);
    write("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info " + std::to_string(info) +
          " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // Returns false if any write fell short or fclose fails.
    const bool ok = !failed_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

}  // namespace korban::reports
