#pragma once

#include <QDateTime>
#include <QString>

namespace platform
{
class Database;
}

namespace records
{

// strftime (SQLite) and DATE_FORMAT (MySQL) patterns that show a stored value the way a
// display format such as "dd/mm/yyyy" or "hh:mm:ss ampm" (compared in lower case) would,
// with the user's date and time separators. `kind` "DATE" or "TIME" gives the pattern for an
// unknown display format; any other kind gives the empty text then.
QString SqliteDateFormat(const QString &displayFormat, const QString &kind);
QString MySqlDateFormat(const QString &displayFormat, const QString &kind);

// Reads the date and time texts that SQLite columns hold: "yyyy-mm-dd", "hh:nn:ss[.zzz]" or
// both separated by a blank. A time alone falls on 1899-12-30, the day zero of the stored
// values. The result is a local date-time, as naive as the text; it is invalid ("no date")
// for "0" and for anything that does not read.
QDateTime ParseStoredDateTime(const QString &text);
// True for an invalid date-time and for the zero value 1899-12-30 00:00:00.
bool IsZeroDateTime(const QDateTime &value);

// The key of the last row inserted on the connection; -1 when the engine gives no row. Runs
// directly, without the error box: callers only ask right after a successful insert.
qint64 LastInsertId(platform::Database &db);
// The next value of the table's record_count column: one more than the largest stored, but
// at least `startValue`; `startValue` when the maximum cannot be read.
qint64 NextRecordCount(platform::Database &db, const QString &table, qint64 startValue);

} // namespace records
