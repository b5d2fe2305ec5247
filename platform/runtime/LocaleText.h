#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include <pascal/formatsettings.h>

namespace platform
{

// Numbers and dates in the user's format (the script engine's process-wide settings),
// written and read the way the program's project files and displays expect.

// A number with the user's decimal separator, an optional sign and exponent, blanks around
// it; no thousands separators.
std::optional<double> ParseUserNumber(const QString &text, const pascal::FormatSettings &format);
// As ParseUserNumber, and when that fails once more with "." and "," exchanged: stored
// numbers come with ".", while what a user typed comes with the user's separator.
std::optional<double> ParseAnyNumber(const QString &text, const pascal::FormatSettings &format);
// A number after a pattern of the kind NumberFormatOf gives: "0", "0.00", "#,##0.00"
// (grouping when the pattern holds ",", as many decimals as the pattern has after "."),
// rounded half away from zero.
QString FormatNumberPattern(double value, const QString &pattern,
                            const pascal::FormatSettings &format);
// The general number format: up to 15 significant digits, plain notation unless the value
// needs more than 15 digits before the separator or is below 0.00001 ("1E-6", "1.5E20").
QString GeneralNumberText(double value, const pascal::FormatSettings &format);

// A date-time after a FormatDateTime pattern (yyyy mm dd hh nn ss zzz, am/pm, "/" and ":"
// for the user's separators, quoted text kept as it is); the script library's own formatter.
QString FormatDateTimePattern(const QDateTime &value, const QString &pattern);
// The short date; the long time; both, with the time left out at midnight.
QString DateText(const QDateTime &value);
QString TimeText(const QDateTime &value);
QString DateTimeText(const QDateTime &value);

} // namespace platform
