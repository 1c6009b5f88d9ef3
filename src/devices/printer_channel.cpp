/*
 * Checks whether a port's printer is ready and sends a finished printout through the shared
 * writer, logging each failure before handing the result back.
 */
#include "printer_channel.h"

#include "app/text_helpers.h"

#include <QDebug>

namespace korban::devices {

bool PrinterChannel::ready(const PortTarget& target) const {
    // A test hook, once set, answers for every port kind.
    if (readyCheck) return readyCheck(target);
    return target.kind != PortKind::Parallel || app::LptReady(target.text, target.device);
}

WriteResult PrinterChannel::send(const PortTarget& target, const PrinterStream& printout) {
    WriteResult result = writer_.write(target, printout.bytes());
    if (!result.ok)
        qWarning().noquote() << "Impresora" << QString::fromStdString(target.text) << ":"
                             << QString::fromStdString(result.reason);
    return result;
}

}  // namespace korban::devices
