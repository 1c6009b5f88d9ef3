#include "drawer_report.h"

#include "settings.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace korban::app {

std::vector<std::string> SystemPrinterNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    return names;
}

void PrintDrawerReport(const WorkstationState& state, const std::vector<std::string>& printers) {
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    const std::optional<int> index = ParseInteger(state.bar_printer_index);
    if (!state.bar_printer.empty() && index && *index >= 0 && *index < static_cast<int>(printers.size()))
        target = QPrinterInfo::printerInfo(QString::fromStdString(printers[*index]));
    if (target.isNull()) return;
    QPrinter printer(target);
    printer.setDocName(QStringLiteral("KORBAN cajón"));
    QPainter painter;
    if (!painter.begin(&printer)) return;
    painter.drawText(QPointF(20, 40), QStringLiteral("* * * * * "));
    painter.end();
}

}  // namespace korban::app
