/*
 * Formats a document number as its working year and number joined by a slash.
 */
#include "document_number.h"

namespace korban::invoicing {

QString documentNumber(int year, long number)
{
    return QStringLiteral("%1/%2").arg(year).arg(number);
}

} // namespace korban::invoicing
