// The four roll-paper reports of the cash printouts on a "USB" ticket port: 76 mm paper,
// millimetre layout, labels in Arial at 11 pixels. TPRN_TICKET_VARIOS prints 24 free lines
// once; the three list reports print a title and subtitle and then one row per entry of
// their text lists (two or three columns). The caller fills the texts, picks the printer with
// SelectTicketPrinter and prints (PrintReport) or previews; a report serves one printout.
#pragma once

#include "banded_report.h"

#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace korban::reports {

// The page every roll report uses: 76 x 297 mm, top margin 2.5 mm, bottom 10 mm, no sides.
PageSetup RollPaper();

// Prints on the printer at `printerIndex` of `printers` (the system's list) when the index
// holds a position (not empty, not -1, inside the list); otherwise on the default printer.
void SelectTicketPrinter(BandedReport& report, const std::string& printerIndex,
                         const std::vector<std::string>& printers);

class TPRN_TICKET_VARIOS : public BandedReport {
public:
    TPRN_TICKET_VARIOS();
    // Line 1..24 (linea_01..linea_24).
    Element& line(int number);
    void setLine(int number, const QString& text);
    // The band's height in millimetres, so that the paper ends after the last line in use.
    void setBandHeight(double mm);
};

// The three list reports: lists[k] feeds column k+1 row by row; rowCounter is the row the
// next detail band takes (0 before printing).
class TicketListReport : public BandedReport {
public:
    std::array<QStringList, 3> lists;
    int rowCounter = 0;

    void setTitles(const QString& title, const QString& subtitle);
    // Appends one row to every list, so that the lists keep the same length.
    void addRow(const QString& first, const QString& second, const QString& third = {});

    // One detail cell: element name, left edge and width in millimetres, alignment.
    struct Cell {
        const char* name;
        double left;
        double width;
        HAlign align;
    };

protected:
    TicketListReport(std::vector<Cell> cells, double detailHeight);

private:
    bool needData();
    int columns_;
};

class TPRN_TICKET_VARIOS1 : public TicketListReport {
public:
    TPRN_TICKET_VARIOS1();
};

class TPRN_TICKET_VARIOS2 : public TicketListReport {
public:
    TPRN_TICKET_VARIOS2();
};

class TPRN_TICKET_VARIOS3 : public TicketListReport {
public:
    TPRN_TICKET_VARIOS3();
};

}  // namespace korban::reports
