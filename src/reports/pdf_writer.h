// Writes built pages straight into a PDF file: text in the PDF standard fonts (Helvetica for
// Arial and other sans faces, Times, Courier; WinAnsi encoding, which holds every Spanish
// letter and the euro sign), rules and frames as paths, pictures as compressed images, every
// page stream compressed. It knows nothing else, and is many times faster than painting the
// same pages through a QPainter, which a year's listing of ten thousand pages needs. Text is
// placed and aligned with the metrics of the metric-compatible fonts the program draws with.
// One writer per file; pages are written as they come, so memory does not grow with them.
#pragma once

#include "report_builder.h"
#include "report_page.h"

#include <QString>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korban::reports {

class PdfWriter {
public:
    explicit PdfWriter(const RunResources& resources);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    bool open(const QString& path, const QString& title);
    void addPage(const ReportPage& page);
    // Writes the page tree, the cross-reference table and the trailer; false on any write error.
    bool close();

private:
    struct FontMetrics;
    const FontMetrics& metrics(int fontIndex);
    int startObject();
    void endObject();
    void writeStream(const std::string& dictionary, const std::string& data);
    int imageObject(int pictureIndex);
    void text(std::string& out, const PageItem& item, double pageHeight);

    const RunResources& resources_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    long offset_ = 0;
    std::vector<long> offsets_;       // by object number - 1
    std::vector<int> pages_;
    std::map<int, int> images_;       // picture index -> object
    std::map<int, std::unique_ptr<FontMetrics>> fonts_;
    int resourcesObject_ = 0;
    int pagesObject_ = 0;
    QString title_;

    void write(const std::string& bytes);
    int reserve();
};

}  // namespace korban::reports
