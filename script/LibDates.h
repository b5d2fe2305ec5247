#pragma once

// Script library: dates and times. Values are TDateTime numbers: days since 30 December
// 1899, the time of day as the fraction.

#include "LibraryHandlers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace script
{

QDateTime fromDateTimeValue(double value);
double toDateTimeValue(const QDateTime &dateTime);

// The ISO 8601 week of the date, and the year that week belongs to.
int isoWeek(double value, int *year = nullptr);

enum class DateUnit { Years, Months, Weeks, Days, Hours, Minutes, Seconds, MilliSeconds };
// Whole units between the two moments, never negative. Years and months count in average
// lengths (365.25 days, 30.4375 days), as the runtime's routines of the same names do.
qint64 unitsBetween(double now, double then, DateUnit unit);

// The date moved by whole months; a day past the end of the target month becomes its last.
double incMonth(double value, int months);

// "yyyy-mm-dd", "yyyy-mm-dd hh:nn", "yyyy-mm-dd hh:nn:ss" or with ".zzz" milliseconds.
std::optional<double> sqlDateTime(const QString &text);

std::vector<FunctionHandler> dateFunctions();

} // namespace script
