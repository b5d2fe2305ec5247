/*
 * Builds the SQL date texts from fixed Qt format patterns. The date-time and calendar forms append
 * a constant zero millisecond part rather than the value's own.
 */
#include "controls/DateText.h"


namespace controls
{

QString DateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".000");
}

QString DateOnlyText(const QDate &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

QString CalendarDateText(const QDate &value)
{
    return DateOnlyText(value) + QStringLiteral(" 00:00:00.000");
}

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

} // namespace controls
