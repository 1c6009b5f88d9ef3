#pragma once

#include <QString>

namespace korban::invoicing {

// Invoices and budgets are numbered 1, 2, 3... within a working year. Every document and
// listing shows the number with the year as its series ("2027/15"), so that a reader never
// confuses invoice 15 of one year with invoice 15 of the next. The fiscal records use their own
// series, distinct from the tickets'.
QString documentNumber(int year, long number);

} // namespace korban::invoicing
