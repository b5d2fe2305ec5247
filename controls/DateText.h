#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}

namespace controls
{


// The texts in which dates travel in SQL: "yyyy-mm-dd hh:nn:ss.000", "yyyy-mm-dd" and
// "yyyy-mm-dd 00:00:00.000". Milliseconds are never written.
QString DateTimeText(const QDateTime &value);
QString DateOnlyText(const QDate &value);
QString CalendarDateText(const QDate &value);


// Day zero of stored date-times, 1899-12-30.
QDate DayZero();

} // namespace controls
