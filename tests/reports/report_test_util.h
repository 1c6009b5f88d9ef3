// Shared pieces of the report tests: a small sales table made on the spot, the texts of a
// PDF as pdftotext reads them, and the texts of built pages.
#pragma once

#include "common/test_files.h"
#include "store/store_test_util.h"
#include "store/tzdbf.h"

#include "reports/banded_report.h"

#include <QApplication>
#include <QStringList>

#include <string>
#include <vector>

namespace korban::testing {

// The application object the painting needs, made once: test discovery runs without it, and
// one torn down among the static destructors crashes at exit.
inline void ensureGuiApp() {
    static int argc = 1;
    static char name[] = "reports_test";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

// One row of the little sales table: day (dd/mm/yyyy), article, amount.
struct SaleRow {
    const char* day;
    const char* article;
    double amount;
};

inline void fillSales(store::TTzDbf& table, const std::string& path, const std::vector<SaleRow>& rows) {
    table.DbfFileName = path;
    table.DbfFields = {"FECHA, D, 8, 0", "ARTICULO, C, 30, 0", "IMPORTE, N, 11, 2"};
    table.IndexList = {"DATOS_1,F,F,DTOS(FECHA)+ARTICULO", ""};
    table.Open();
    for (const SaleRow& row : rows) {
        table.Append();
        table.FieldByName("FECHA").SetAsDate(store::Date::fromDmy(row.day));
        table.FieldByName("ARTICULO").SetAsString(row.article);
        table.FieldByName("IMPORTE").SetAsFloat(row.amount);
        table.Post();
    }
    table.First();
}

// The text of a PDF as an independent reader sees it, in layout order.
inline std::string pdfText(const std::string& pdf) {
    int status = 0;
    std::string out = run("pdftotext -layout '" + pdf + "' - 2>/dev/null", &status);
    return status == 0 ? out : std::string();
}

inline int pdfPages(const std::string& pdf) {
    const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null | grep '^Pages:'");
    return info.empty() ? -1 : std::stoi(info.substr(6));
}

// Every text item of a run's pages, page after page.
inline QStringList pageTexts(reports::ReportRun& run) {
    QStringList texts;
    run.buildAll();
    for (int p = 0; p < run.pageCount(); ++p)
        for (const reports::PageItem& item : run.page(p).items)
            if (item.type == reports::ItemType::Text) texts << item.text;
    return texts;
}

}  // namespace korban::testing
