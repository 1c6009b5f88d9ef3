// The declaration of a banded report: paper, bands and the elements on them, all measured in
// millimetres. A layout is plain data: each report builds its own once (the catalogue
// listings in catalogue_layouts.cpp, the roll-paper lists in roll_layouts.cpp), and callers
// may adjust elements by name (caption, data field, mask, sum, shown or hidden) before the
// report runs. The page builder reads it; nothing here draws.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace korban::reports {

class ReportSource;

enum class BandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter, Child };

enum class ElementKind {
    Label,        // fixed text (the caption)
    DataField,    // a field of the current record, numbers through the mask
    Expression,   // "sum(FIELD)" over the records printed so far, or a field name
    Picture,      // the element's picture, scaled into its rectangle keeping its shape
    SystemDate,   // caption + the report's date "dd/mm/yyyy"
    PageNumber,   // caption + the page number
    Line,         // a horizontal rule along the top of the rectangle
    Frame,        // a rectangle outline
};

enum class HAlign { Left, Center, Right };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double points = 8;        // size in points ...
    double pixels = 0;        // ... or, when above 0, in screen pixels (96 per inch)
    bool bold = false;
    bool italic = false;
    bool underline = false;

    double heightMm() const { return pixels > 0 ? pixels * 25.4 / 96.0 : points * 25.4 / 72.0; }
    bool operator==(const FontSpec&) const = default;
};

struct Element {
    QString name;                 // how callers and tests find it ("linea_01", "QRExpr1")
    ElementKind kind = ElementKind::Label;
    QRectF mm;                    // within the band
    HAlign align = HAlign::Left;
    FontSpec font;
    QString text;                 // caption (a prefix for dates and page numbers)
    QString field;                // DataField: field name; Expression: "sum(FIELD)"
    QString mask;                 // numeric display mask
    bool resetAfterPrint = false; // sums: start again after each print (group totals)
    bool visible = true;
    QImage picture;
};

struct Band;
// Runs before a band prints, once per record for detail bands: it may change captions and
// show or hide elements of the band (the change stays, as the band is the layout's own).
// Returning false leaves the band out this time.
using BeforePrint = std::function<bool(Band& band, ReportSource* source)>;

struct Band {
    Band() = default;
    Band(QString bandName, BandKind bandKind, double height)
        : name(std::move(bandName)), kind(bandKind), heightMm(height) {}

    QString name;
    BandKind kind = BandKind::Detail;
    double heightMm = 5;
    std::vector<Element> elements;
    QString groupExpression;      // GroupHeader: the field whose change starts a new group
    QString parent;               // GroupFooter: its group header; Child: the band it follows
    bool enabled = true;
    BeforePrint beforePrint;

    Element* element(const QString& elementName);
};

struct PageSetup {
    QString paperName = QStringLiteral("Letter");
    QSizeF paperMm{215.9, 279.4};     // portrait width x height
    bool landscape = false;
    QMarginsF marginsMm{10, 10, 10, 10};

    QSizeF pageMm() const { return landscape ? paperMm.transposed() : paperMm; }
};

struct ReportLayout {
    QString title;                    // the document title, also the preview's caption
    PageSetup page;
    std::vector<Band> bands;          // in print order within their kind

    Band* band(const QString& bandName);
    // The element of that name on any band; nullptr when there is none.
    Element* element(const QString& elementName);
};

// Small builders that keep the layout tables of the reports short.
Element label(const QString& name, const QString& caption, double x, double y, double w, double h,
              HAlign align = HAlign::Left, FontSpec font = {});
Element dataField(const QString& name, const QString& field, double x, double y, double w, double h,
                  HAlign align = HAlign::Left, const QString& mask = {}, FontSpec font = {});
Element sumOf(const QString& name, const QString& field, double x, double y, double w, double h,
              const QString& mask, bool resetAfterPrint, FontSpec font = {});

}  // namespace korban::reports
