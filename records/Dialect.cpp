/*
 * Translates between the program's display formats and the date, time and key values stored by
 * SQLite and MySQL. dateFormat looks a display format up in a fixed table to build a strftime or
 * DATE_FORMAT pattern. readDate and readTime check the two text shapes SQLite holds, and
 * ParseStoredDateTime combines them. integerOf reads an integer from whatever value class a result
 * column holds, and LastInsertId and NextRecordCount use it on one-row queries.
 */
#include "records/Dialect.h"

#include "db/Database.h"
#include "db/SqlDialect.h"

#include <pascal/formatsettings.h>

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace records
{

namespace
{

// One display format and its pattern in each dialect. The parts are joined with the user's
// date separator (`time` false) or time separator (`time` true).
struct DateFormatRow {
    const char16_t *display;
    bool time;
    // The SQLite rows use only numeric day, month, four-digit year and 24-hour parts whatever the
    // display format, while the MySQL rows vary with it.
    const char16_t *sqlite[3];
    const char16_t *mysql[3];
};

// clang-format off
const DateFormatRow dateFormatRows[] = {
    {u"dd/mm/yyyy",    false, {u"%d", u"%m", u"%Y"}, {u"%d", u"%m", u"%Y"}},
    {u"dd/mm/yy",      false, {u"%d", u"%m", u"%Y"}, {u"%d", u"%m", u"%y"}},
    {u"d/m/yy",        false, {u"%d", u"%m", u"%Y"}, {u"%e", u"%c", u"%y"}},
    {u"d/m/yyyy",      false, {u"%d", u"%m", u"%Y"}, {u"%e", u"%c", u"%Y"}},
    {u"d/mm/yy",       false, {u"%d", u"%m", u"%Y"}, {u"%e", u"%m", u"%y"}},
    {u"dd/mmm/yy",     false, {u"%d", u"%m", u"%Y"}, {u"%d", u"%b", u"%y"}},
    {u"dd/mmm/yyyy",   false, {u"%d", u"%m", u"%Y"}, {u"%d", u"%b", u"%Y"}},
    {u"dd/mmmm/yyyy",  false, {u"%d", u"%m", u"%Y"}, {u"%d", u"%M", u"%Y"}},
    {u"yyyy/mm/dd",    false, {u"%Y", u"%m", u"%d"}, {u"%Y", u"%m", u"%d"}},
    {u"yy/mm/dd",      false, {u"%Y", u"%m", u"%d"}, {u"%y", u"%m", u"%d"}},
    {u"m/d/yyyy",      false, {u"%m", u"%d", u"%Y"}, {u"%c", u"%e", u"%Y"}},
    {u"m/d/yy",        false, {u"%m", u"%d", u"%Y"}, {u"%c", u"%e", u"%y"}},
    {u"mm/dd/yy",      false, {u"%m", u"%d", u"%Y"}, {u"%m", u"%d", u"%y"}},
    {u"mm/dd/yyyy",    false, {u"%m", u"%d", u"%Y"}, {u"%m", u"%d", u"%Y"}},
    {u"h:mm:ss",       true,  {u"%H", u"%M", u"%S"}, {u"%k", u"%i", u"%S"}},
    {u"hh:mm:ss",      true,  {u"%H", u"%M", u"%S"}, {u"%H", u"%i", u"%S"}},
    {u"h:mm:ss ampm",  true,  {u"%H", u"%M", u"%S"}, {u"%l", u"%i", u"%S %p"}},
    {u"hh:mm:ss ampm", true,  {u"%H", u"%M", u"%S"}, {u"%h", u"%i", u"%S %p"}},
};
// clang-format on

QString joinParts(const char16_t *const parts[3], QChar separator)
{
    // For {"%d","%m","%Y"} and separator '.', the result is "%d.%m.%Y".
    return QString::fromUtf16(parts[0]) + separator + QString::fromUtf16(parts[1]) + separator +
           QString::fromUtf16(parts[2]);
}

QString dateFormat(const QString &displayFormat, const QString &kind, bool mysql)
{
    const QChar d = pascal::formatSettings().dateSeparator;
    const QChar t = pascal::formatSettings().timeSeparator;
    // The format is lower-cased so that "DD/MM/YYYY" finds its row, and the first equal row wins.
    const QString display = displayFormat.toLower();
    for (const DateFormatRow &row : dateFormatRows)
        if (display == QStringView(row.display))
            return joinParts(mysql ? row.mysql : row.sqlite, row.time ? t : d);
    if (kind == u"DATE")
        return QStringLiteral("%m") + d + QStringLiteral("%d") + d + QStringLiteral("%Y");
    // The fallback time pattern uses MySQL's %i and %s for minutes and seconds.
    if (kind == u"TIME")
        return QStringLiteral("%H") + t + (mysql ? QStringLiteral("%i") : QStringLiteral("%M")) +
               t + (mysql ? QStringLiteral("%s") : QStringLiteral("%S"));
    return QString();
}

std::optional<QDate> readDate(const QString &text)
{
    // The pattern checks only the shape; the QDate check below rejects a day its month lacks, such
    // as day 30 of month 2.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,9}))?)?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The fraction is padded and cut to three digits: ".5" gives 500 ms and ".123456" gives 123.
    const int ms =
        m.captured(4).isEmpty() ? 0 : (m.captured(4) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<qint64> integerOf(const platform::ResultSet &rs, int column)
{
    switch (rs.valueClass(column)) {
    case platform::ValueClass::Integer:
        return rs.integer(column);
    case platform::ValueClass::Float: {
        const double v = rs.real(column);
        // A float counts only when it is finite, whole and smaller than about 9.2e18 in size, so
        // the cast to qint64 stays in range.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18)
            return qint64(v);
        return std::nullopt;
    }
    case platform::ValueClass::Text: {
        bool ok = false;
        // Text is trimmed and read as a decimal qint64; any other character in it gives no number.
        const qint64 v = rs.text(column).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    // Every other class, NULL among them, gives no number.
    default:
        return std::nullopt;
    }
}

} // namespace

QString SqliteDateFormat(const QString &displayFormat, const QString &kind)
{
    return dateFormat(displayFormat, kind, false);
}

QString MySqlDateFormat(const QString &displayFormat, const QString &kind)
{
    return dateFormat(displayFormat, kind, true);
}

QDateTime ParseStoredDateTime(const QString &text)
{
    // Blanks separate date and time, and runs of blanks produce no empty parts. More than two
    // parts read as nothing. "0" has neither a dash nor a colon, so it gives an invalid value.
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() == 1) {
        if (const auto date = readDate(parts[0]))
            return QDateTime(*date, QTime(0, 0));
        if (const auto time = readTime(parts[0]))
            return QDateTime(QDate(1899, 12, 30), *time);
    } else if (parts.size() == 2) {
        const auto date = readDate(parts[0]);
        const auto time = readTime(parts[1]);
        if (date && time)
            return QDateTime(*date, *time);
    }
    return QDateTime();
}

bool IsZeroDateTime(const QDateTime &value)
{
    return !value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

qint64 LastInsertId(platform::Database &db)
{
    auto rs = db.query(db.sqlDialect().lastInsertIdQuery());
    // No result set, no row, or a value that is not an integer all give -1.
    if (!rs || !rs->next())
        return -1;
    return integerOf(*rs, 0).value_or(-1);
}

qint64 NextRecordCount(platform::Database &db, const QString &table, qint64 startValue)
{
    auto rs = db.query(QStringLiteral("SELECT max(record_count) FROM ") +
                       db.sqlDialect().quoteIdentifier(table));
    qint64 next = startValue;
    if (rs && rs->next()) {
        // An empty table gives NULL, which reads as no number.
        const auto max = integerOf(*rs, 0);
        // Example: startValue 100 and a largest record_count of 41 give 42, which is then raised
        // to 100. A next of -1 is left as it is.
        next = max ? *max + 1 : startValue;
    }
    if (next != -1 && next < startValue)
        next = startValue;
    return next;
}

} // namespace records
