// Writing a built report to a file: PDF (the default type), page images (PNG, JPEG, TIFF,
// BMP: one file per page), HTML (the pages with every text where it printed), plain text
// (the pages laid on a character grid), CSV and an Excel workbook (one row per printed band,
// numbers as numbers). The preview's export button and any caller use it.
#pragma once

#include "banded_report.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace korban::reports {

enum class ExportFormat { Pdf, Png, Jpeg, Tiff, Bmp, Html, Text, Csv, Xlsx };

struct ExportType {
    ExportFormat format;
    QString description;   // "Documento PDF"
    QString extension;     // "pdf", without the point
    QString filter() const;   // "Documento PDF (*.pdf)"
};

// Every type, the default (PDF) first.
const std::vector<ExportType>& ExportTypes();
// The save dialog's filter list.
QStringList ExportFilters();
const ExportType* ExportTypeForFilter(const QString& filter);
// The type that writes files with this extension (any case, with or without the point).
std::optional<ExportFormat> FormatForExtension(const QString& extension);
// A name typed without extension gets the chosen type's.
QString CompleteExportName(const QString& path, const ExportType& chosen);

enum class ExportOutcome { Written, UnknownType, Failed };

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Failed;
    QStringList files;     // what was written
    QString message;       // Spanish explanation when nothing (or not all) was written
};

// Builds what is missing and writes the run to `path`, whose extension chooses the format.
ExportResult ExportReport(ReportRun& run, const QString& path);

}  // namespace korban::reports
