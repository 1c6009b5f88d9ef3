/*
 * Builds the shared banded layout of the page listings from a list of columns. The header band
 * holds a picture area, a right-aligned date and page number, a centred title, one bold heading
 * label per column at the same top, and a thin rule under the headings. The detail band gives each
 * column a data field with the same x and width as its heading, so every value prints under its
 * heading. Widths that span the page come from the page's margins, so a landscape page widens the
 * header.
 */
#include "listing_layout.h"

namespace korban::reports {
namespace {

// Letter with 10 mm margins: 195.9 mm of width in portrait, 259.4 in landscape.
constexpr double kHeaderHeight = 30;
constexpr double kHeadingsTop = 23;
constexpr double kDetailHeight = 4.5;

}  // namespace

FontSpec ListingTitleFont() { return FontSpec{QStringLiteral("Arial"), 14, 0, true}; }
FontSpec ListingHeadingFont() { return FontSpec{QStringLiteral("Arial"), 10, 0, true}; }
// The data font is FontSpec's default, unlike the two bold Arial fonts above.
FontSpec ListingDataFont() { return FontSpec{}; }

double ListingBodyWidth(const PageSetup& page) {
    return page.pageMm().width() - page.marginsMm.left() - page.marginsMm.right();
}

// The date and page-number boxes are 60 mm wide and end at the right margin; in portrait they
// start at 195.9 - 60 = 135.9 mm. The title box starts at 30 mm and is width - 60 wide, which
// leaves 30 mm free on each side.
Band ListingPageHeader(const QString& heading, const std::vector<ListingColumn>& columns, const PageSetup& page) {
    const double width = ListingBodyWidth(page);
    Band band(QStringLiteral("PageHeaderBand1"), BandKind::PageHeader, kHeaderHeight);
    // The picture starts as an empty label, and its kind is changed afterwards.
    Element picture = label(QStringLiteral("QRImage1"), {}, 0, 0, 28, 18);
    picture.kind = ElementKind::Picture;
    band.elements.push_back(picture);
    Element date = label(QStringLiteral("lb_fecha"), QStringLiteral("Fecha Emision :"), width - 60, 0, 60, 4, HAlign::Right);
    date.kind = ElementKind::SystemDate;
    band.elements.push_back(date);
    Element number = label(QStringLiteral("lb_pagina"), QStringLiteral("Pagina "), width - 60, 4.5, 60, 4, HAlign::Right);
    number.kind = ElementKind::PageNumber;
    band.elements.push_back(number);
    band.elements.push_back(
        label(QStringLiteral("lb_titulo"), heading, 30, 9, width - 60, 7, HAlign::Center, ListingTitleFont()));
    for (const ListingColumn& c : columns)
        band.elements.push_back(label(QStringLiteral("lb_%1").arg(QString::fromLatin1(c.name)), QString::fromUtf8(c.heading),
                                      c.x, kHeadingsTop, c.width, 5, c.align, ListingHeadingFont()));
    // The rule sits at 30 - 1.2 = 28.8 mm, just below the headings, which run from 23 mm to 28 mm.
    Element rule = label(QStringLiteral("QRShape1"), {}, 0, kHeaderHeight - 1.2, width, 0.2);
    rule.kind = ElementKind::Line;
    band.elements.push_back(rule);
    return band;
}

// Each field sits 0.3 mm into the 4.5 mm band and is 4 mm high. Its name is "db_" plus the column
// name, so it pairs with the "lb_" heading.
Band ListingDetailBand(const std::vector<ListingColumn>& columns) {
    Band band(QStringLiteral("DetailBand1"), BandKind::Detail, kDetailHeight);
    for (const ListingColumn& c : columns)
        band.elements.push_back(dataField(QStringLiteral("db_%1").arg(QString::fromLatin1(c.name)),
                                          QString::fromLatin1(c.field), c.x, 0.3, c.width, 4, c.align,
                                          QString::fromLatin1(c.mask), ListingDataFont()));
    return band;
}

ReportLayout ListingLayout(const QString& title, const QString& heading, const std::vector<ListingColumn>& columns,
                           bool landscape) {
    ReportLayout layout;
    layout.title = title;
    layout.page.landscape = landscape;
    // The orientation must be set before the header is built, because ListingBodyWidth reads
    // layout.page.
    layout.bands.push_back(ListingPageHeader(heading, columns, layout.page));
    layout.bands.push_back(ListingDetailBand(columns));
    return layout;
}

}  // namespace korban::reports
