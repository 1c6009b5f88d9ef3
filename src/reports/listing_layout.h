// The layout every page listing of the program shares: a page header with the picture area,
// "Fecha Emision :", "Pagina " and the title, the column headings over a rule, and a detail
// band of data fields under them. The catalogue listings and the cash listings build on it and
// add their own bands. Element names: "QRImage1", "lb_fecha", "lb_pagina", "lb_titulo",
// "lb_<column>" for a heading, "db_<column>" for its data field, "QRShape1" for the rule.
#pragma once

#include "report_layout.h"

#include <vector>

namespace korban::reports {

// One column of a listing: its heading label and its data field.
struct ListingColumn {
    const char* name;       // "codigo": elements "lb_codigo" and "db_codigo"
    const char* heading;
    const char* field;
    double x;
    double width;
    HAlign align;
    const char* mask;
};

// The listings' fonts: the title, the column headings, the data.
FontSpec ListingTitleFont();
FontSpec ListingHeadingFont();
FontSpec ListingDataFont();

// The width between the page's side margins, in millimetres.
double ListingBodyWidth(const PageSetup& page);
Band ListingPageHeader(const QString& heading, const std::vector<ListingColumn>& columns, const PageSetup& page);
Band ListingDetailBand(const std::vector<ListingColumn>& columns);
// A letter page (landscape on request) with the page header and the detail band.
ReportLayout ListingLayout(const QString& title, const QString& heading, const std::vector<ListingColumn>& columns,
                           bool landscape = false);

}  // namespace korban::reports
