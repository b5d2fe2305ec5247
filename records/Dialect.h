#pragma once

#include <QDateTime>
#include <QString>

namespace platform
{
class Runtime;
}

namespace records
{

// The text of a string literal to be put between single quotes. MySQL also reads backslash
// escapes inside literals, so there backslashes and double quotes are escaped as well.
QString EscapeSqlString(const platform::Runtime &runtime, const QString &text);
// A name or "table.field" with every part in the dialect's identifier quotes.
QString QuoteQualified(const platform::Runtime &runtime, const QString &name);

// strftime (SQLite) and DATE_FORMAT (MySQL) patterns that show a stored value the way a
// display format such as "dd/mm/yyyy" or "hh:mm:ss ampm" (compared in lower case) would,
// with the user's date and time separators. `kind` "DATE" or "TIME" gives the pattern for an
// unknown display format; any other kind gives the empty text then.
QString SqliteDateFormat(const platform::Runtime &runtime, const QString &displayFormat,
                         const QString &kind);
QString MySqlDateFormat(const platform::Runtime &runtime, const QString &displayFormat,
                        const QString &kind);

// Reads the date and time texts that SQLite columns hold: "yyyy-mm-dd", "hh:nn:ss[.zzz]" or
// both separated by a blank. A time alone falls on 1899-12-30, the day zero of the stored
// values. The result is a local date-time, as naive as the text; it is invalid ("no date")
// for "0" and for anything that does not read.
QDateTime ParseStoredDateTime(const QString &text);
// True for an invalid date-time and for the zero value 1899-12-30 00:00:00.
bool IsZeroDateTime(const QDateTime &value);

// The key of the last row inserted on the dialect's connection; -1 when the engine gives no
// row. Runs directly, without the error box: callers only ask right after a successful
// insert.
qint64 LastInsertId(platform::Runtime &runtime);
// The next value of the table's record_count column: one more than the largest stored, but
// at least `startValue`; `startValue` when the maximum cannot be read.
qint64 NextRecordCount(platform::Runtime &runtime, const QString &table, qint64 startValue);

} // namespace records
