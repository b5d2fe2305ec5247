#pragma once

// The display formats of memos: numbers after a format string such as "%2.2f", "%2.2n",
// "%g" or "R$ %2.2n", dates after a date pattern, booleans as "False,True" texts.

#include "reports/ReportModel.h"

#include <QString>
#include <QVariant>

namespace reports
{

// The value as the memo prints it; a value of another kind than the format expects prints
// as plain text.
QString formatDisplayValue(const QVariant &value, DisplayKind kind, const QString &format);
// The number (double) or date and time (QDateTime) that a numeric or date format prints for
// the value; invalid when the format prints it as text. Spreadsheet exports store this value
// instead of reading the printed text back.
QVariant displayedValue(const QVariant &value, DisplayKind kind, const QString &format);

} // namespace reports
