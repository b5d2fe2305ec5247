/*
 * Converts between TDateTime numbers and QDateTime, and builds the script handlers for ISO weeks,
 * spans between moments, month steps and SQL date text. A negative value splits as trunc for the
 * whole days, which count backwards, plus the absolute fraction as the time of day, which counts
 * forwards. fromDateTimeValue and toMilliseconds both split values this way, and toDateTimeValue
 * rebuilds them. The handlers read real or string arguments from pascal::Call and write results
 * back to it.
 */
#include "LibDates.h"

#include <QRegularExpression>

#include <cmath>

namespace script
{

namespace
{

// The date that the value 0 stands for.
const QDate dayZero(1899, 12, 30);
constexpr double msPerDay = 86400000.0;

// Milliseconds since day zero. Before it, the whole days count backwards while the time of
// day still counts forwards (-1.25 is 29 December 1899, 6:00).
qint64 toMilliseconds(double value)
{
    // Maps a value onto one linear time line so that differences are real elapsed time: -1.25
    // gives -86400000 + 21600000 = -64800000 ms, which is 18 hours before day zero.
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    return qint64(days) * qint64(msPerDay) + qint64(std::llround(fraction * msPerDay));
}

} // namespace

QDateTime fromDateTimeValue(double value)
{
    // NaN and infinities give an invalid QDateTime, and that flows on as an invalid date; isoWeek
    // then gets week 0 from Qt.
    if (!std::isfinite(value))
        return QDateTime();
    const double days = std::trunc(value);
    const qint64 ms = std::llround(std::fabs(value - days) * msPerDay);
    // addDays with a negative count moves backwards, so -1.25 becomes 29 December with QTime 6:00
    // from the rounded 21600000 ms.
    return QDateTime(dayZero.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
}

double toDateTimeValue(const QDateTime &dateTime)
{
    const double days = double(dayZero.daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / msPerDay;
    // Days before zero subtract the fraction to undo the split: 29 December 6:00 gives days -1 and
    // fraction 0.25, which makes -1.25. Day zero itself has days 0, so its fraction is added.
    return days >= 0 ? days + fraction : days - fraction;
}

int isoWeek(double value, int *year)
{
    const QDate date = fromDateTimeValue(value).date();
    int y = 0;
    // Qt writes the ISO year, which can differ from the calendar year near New Year: 1 January
    // 2021 is week 53 of 2020.
    const int week = date.weekNumber(&y);
    if (year)
        *year = y;
    return week;
}

qint64 unitsBetween(double now, double then, DateUnit unit)
{
    // The span is measured on the linear line and made absolute, so the order of the arguments
    // does not matter. For example, -1.25 to 0.25 is exactly 1 day, not 1.5.
    const qint64 ms = std::abs(toMilliseconds(now) - toMilliseconds(then));
    const double days = double(ms) / msPerDay;
    // Half a millisecond more, so that a span computed from rounded values still counts.
    const double half = 0.5 / msPerDay;
    switch (unit) {
    case DateUnit::Years:
        // Truncation counts only whole average years: 365.25 days give 1, and 365 days give 0.
        return qint64(std::trunc(days / 365.25 + half));
    case DateUnit::Months:
        return qint64(std::trunc(days / 30.4375 + half));
    case DateUnit::Weeks:
        // Integer division truncates, so every unit from weeks down counts whole units only.
        return ms / (7 * qint64(msPerDay));
    case DateUnit::Days:
        return ms / qint64(msPerDay);
    case DateUnit::Hours:
        return ms / 3600000;
    case DateUnit::Minutes:
        return ms / 60000;
    case DateUnit::Seconds:
        return ms / 1000;
    case DateUnit::MilliSeconds:
        return ms;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

double incMonth(double value, int months)
{
    const QDateTime t = fromDateTimeValue(value);
    // QDate::addMonths keeps the day where the month has it, else takes the month's last.
    return toDateTimeValue(QDateTime(t.date().addMonths(months), t.time()));
}

std::optional<double> sqlDateTime(const QString &text)
{
    // Compiled once. It takes a four-digit year and one- or two-digit month and day, then an
    // optional time after a space or T in which seconds and milliseconds are optional. Blanks are
    // allowed around the whole text.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QString ms = m.captured(7);
    // Right padding makes ".5" mean 500 ms, not 5. A missing part becomes "000".
    ms = ms.leftJustified(3, QLatin1Char('0'));
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     ms.toInt());
    // Captures that are missing convert to 0, but out-of-range numbers such as month 13 or hour 25
    // make the date or time invalid and end here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return toDateTimeValue(QDateTime(date, time));
}

std::vector<FunctionHandler> dateFunctions()
{
    // Builds one handler per unit; each passes its two real arguments to unitsBetween.
    auto between = [](DateUnit unit) {
        return [unit](pascal::Call &c) {
            c.setIntResult(unitsBetween(c.realArg(0), c.realArg(1), unit));
        };
    };
    return {
        {"WeekOfTheYear", [](pascal::Call &c) { c.setIntResult(isoWeek(c.realArg(0))); }},
        {"WeekOfTheYear2",
         [](pascal::Call &c) {
             int year = 0;
             c.setIntResult(isoWeek(c.realArg(0), &year));
             // The second argument is a var parameter that receives the ISO year.
             c.setVar(1, year);
         }},
        {"YearsBetween", between(DateUnit::Years)},
        {"MonthsBetween", between(DateUnit::Months)},
        {"WeeksBetween", between(DateUnit::Weeks)},
        {"DaysBetween", between(DateUnit::Days)},
        {"HoursBetween", between(DateUnit::Hours)},
        {"MinutesBetween", between(DateUnit::Minutes)},
        {"SecondsBetween", between(DateUnit::Seconds)},
        {"MilliSecondsBetween", between(DateUnit::MilliSeconds)},
        {"IncMonth",
         [](pascal::Call &c) {
             const double months = std::trunc(c.realArg(1));
             // Rejects NaN, infinities and counts above 120000 months in either direction, so that
             // the int conversion below stays in range.
             if (!std::isfinite(months) || std::fabs(months) > 120000)
                 c.raise(QStringLiteral("Invalid number of months"),
                         QStringLiteral("EConvertError"));
             c.setRealResult(incMonth(c.realArg(0), int(months)));
         }},
        {"SQLDateTimeToDateTime",
         [](pascal::Call &c) {
             const std::optional<double> v = sqlDateTime(c.stringArg(0));
             // Text that does not match, and impossible dates such as 2023-02-30, both raise here.
             if (!v)
                 c.raise(QStringLiteral("'%1' is not a valid date and time").arg(c.stringArg(0)),
                         QStringLiteral("EConvertError"));
             c.setRealResult(*v);
         }},
    };
}

} // namespace script
