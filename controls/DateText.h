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

// The runtime of the form a control sits on; null for a control outside any project form.
platform::Runtime *RuntimeOf(const QWidget *control);

// The texts in which dates travel in SQL: "yyyy-mm-dd hh:nn:ss.000", "yyyy-mm-dd" and
// "yyyy-mm-dd 00:00:00.000". Milliseconds are never written.
QString DateTimeText(const QDateTime &value);
QString DateOnlyText(const QDate &value);
QString CalendarDateText(const QDate &value);

// A date literal: single quotes on MySQL, double quotes on SQLite.
QString QuotedDate(bool isMySQL, const QString &text);

// Day zero of stored date-times, 1899-12-30.
QDate DayZero();

} // namespace controls
