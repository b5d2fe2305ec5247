// Further SysUtils, StrUtils, DateUtils, Math and Variants routines that application
// scripts call: the Ansi/Wide spellings of the string routines, currency conversions,
// comparisons with a tolerance, and the recode, week and ISO 8601 date routines.
#include "collation.h"
#include "convert.h"
#include "lib.h"
#include "nodes.h"

#include <QDateTime>
#include <cmath>

namespace pascal
{

namespace
{

void ret(NativeCall &c, QString s)
{
    c.result = Value::string(std::move(s));
}
// Any value that validDateTime rejects raises EConvertError. Otherwise the result is a real tagged
// as a date.
void retDate(NativeCall &c, double v)
{
    if (!validDateTime(v))
        raiseError(QStringLiteral("Invalid argument to date encode"), "EConvertError");
    c.result = Value::real(v, Tag::Date);
}
// Counts days from 30 December 1899, which is day 0. 31 December 1899 gives 1 and 1 January 1900
// gives 2.
double dateValue(const QDate &d)
{
    return double(d.toJulianDay()) - double(QDate(1899, 12, 30).toJulianDay());
}
// The time of day in milliseconds and the date, kept apart for the recode routines.
struct Parts {
    QDate date;
    int64_t ms;
    // splitDateTime fills both the calendar date and the milliseconds since midnight.
    explicit Parts(double dt) { splitDateTime(dt, &date, &ms); }
    // Hours, minutes, seconds and milliseconds are all derived from ms. For example, ms=45296789
    // gives h=12, n=754%60=34, s=45296%60=56 and z=789.
    int64_t h() const { return ms / 3600000; }
    int64_t n() const { return ms / 60000 % 60; }
    int64_t s() const { return ms / 1000 % 60; }
    int64_t z() const { return ms % 1000; }
};
// The date and time are encoded separately and then combined. For a date before day 0, the time
// fraction is subtracted so its magnitude grows away from zero: date -1 with a time of 0.25 gives
// -1.25.
double join(int64_t y, int64_t m, int64_t d, int64_t h, int64_t n, int64_t s, int64_t z)
{
    double date = encodeDate(y, m, d), time = encodeTime(h, n, s, z);
    return date < 0 ? date - time : date + time;
}
int compareReal(double a, double b, double epsilon)
{
    // An Epsilon of 0 asks for a derived tolerance: 1e-12 times the smaller magnitude, but never
    // below 1e-12. For a=1000 and b=1000.0000000001 that gives 1e-9, the difference of 1e-10 is
    // inside it, and the result is 0.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    if (std::fabs(a - b) <= epsilon)
        return 0;
    return a < b ? -1 : 1;
}
bool parseCurrency(const QString &s, double *out)
{
    double v;
    // Rejects text that does not parse and magnitudes beyond ±922337203685477.5807.
    if (!parseFloat(s, &v) || std::fabs(v) > 922337203685477.5807)
        return false;
    *out = std::nearbyint(v * 10000.0) / 10000.0;
    return true;
}
double reciprocal(double x)
{
    // Exactly zero raises EZeroDivide, so Cot(0) raises because tan(0) is 0.
    if (x == 0)
        raiseError(QStringLiteral("Floating point division by zero"), "EZeroDivide");
    return 1.0 / x;
}
int64_t millisOfDay(double dt)
{
    // Gives the time-of-day part only, so two values on different days but at the same clock time
    // are equal here.
    return Parts(dt).ms;
}

} // namespace

void addUtilsLib(std::vector<LibEntry> &out)
{
    // --- strings -----------------------------------------------------------------------
    out.push_back(
        {"function AnsiLeftStr(const AText: String; const ACount: Integer): String;",
         [](NativeCall &c) { ret(c, c.s(0).left(qsizetype(std::max<int64_t>(0, c.i(1))))); }});
    // AnsiLeftStr and AnsiRightStr both treat a negative ACount as 0; left and right clip a count
    // past the end.
    out.push_back(
        {"function AnsiRightStr(const AText: String; const ACount: Integer): String;",
         [](NativeCall &c) { ret(c, c.s(0).right(qsizetype(std::max<int64_t>(0, c.i(1))))); }});
    out.push_back(
        {"function AnsiMidStr(const AText: String; const AStart, ACount: Integer): "
         "String;",
         [](NativeCall &c) {
             const QString &s = c.s(0);
             // Follows the same rules as _CopyStr: a start below 1 counts as 1, a start past the
             // end or a non-positive count gives an empty string, and the count is capped at the
             // length.
             int64_t start = std::max<int64_t>(c.i(1), 1), count = c.i(2);
             if (count <= 0 || start > s.size())
                 return ret(c, QString());
             ret(c, s.mid(qsizetype(start - 1), qsizetype(std::min<int64_t>(count, s.size()))));
         }});
    out.push_back({"function AnsiReverseString(const AText: String): String;", [](NativeCall &c) {
                       QString r = c.s(0);
                       std::reverse(r.begin(), r.end());
                       ret(c, r);
                   }});
    // Unlike UpperCase and LowerCase, the Wide forms use Qt's full Unicode case mapping.
    out.push_back({"function WideUpperCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).toUpper()); }});
    out.push_back({"function WideLowerCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).toLower()); }});
    out.push_back({"function WideSameText(const S1, S2: String): Boolean;", [](NativeCall &c) {
                       // Uses Qt's case-insensitive comparison and tests only for equality.
                       c.result = Value::boolean(c.s(0).compare(c.s(1), Qt::CaseInsensitive) == 0);
                   }});
    out.push_back({"function WideCompareText(const S1, S2: String): Integer;", [](NativeCall &c) {
                       // Passes true for the Text form; WideCompareStr below passes false.
                       c.result = Value::integer(collate(c.s(0), c.s(1), true));
                   }});
    out.push_back({"function WideCompareStr(const S1, S2: String): Integer;", [](NativeCall &c) {
                       c.result = Value::integer(collate(c.s(0), c.s(1), false));
                   }});

    // --- currency ----------------------------------------------------------------------
    out.push_back({"function StrToCurrDef(const S: String; const Default: Currency): Currency;",
                   [](NativeCall &c) {
                       double v;
                       // A parse failure or an out-of-range amount falls back to Default; either
                       // way the result carries the Currency tag.
                       c.result =
                           Value::real(parseCurrency(c.s(0), &v) ? v : c.d(1), Tag::Currency);
                   }});
    out.push_back({"function TryStrToCurr(const S: String; out Value: Currency): Boolean;",
                   [](NativeCall &c) {
                       double v;
                       bool ok = parseCurrency(c.s(0), &v);
                       // The out parameter is written only on success, so on failure the caller's
                       // variable keeps its old value.
                       if (ok)
                           c.var(1) = Value::real(v, Tag::Currency);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back({"function FormatCurr(const Format: String; Value: Currency): String;",
                   [](NativeCall &c) { ret(c, formatFloat(c.s(0), c.d(1))); }});

    // --- math --------------------------------------------------------------------------
    out.push_back(
        {"function CompareValue(const A, B: Double; Epsilon: Double = 0): Integer;",
         [](NativeCall &c) { c.result = Value::integer(compareReal(c.d(0), c.d(1), c.d(2))); }});
    // Cot, Sec and Csc each take the reciprocal of the matching function and raise EZeroDivide
    // when it is exactly zero.
    out.push_back({"function Cot(const X: Double): Double;",
                   [](NativeCall &c) { c.result = Value::real(reciprocal(std::tan(c.d(0)))); }});
    out.push_back({"function Sec(const X: Double): Double;",
                   [](NativeCall &c) { c.result = Value::real(reciprocal(std::cos(c.d(0)))); }});
    out.push_back({"function Csc(const X: Double): Double;",
                   [](NativeCall &c) { c.result = Value::real(reciprocal(std::sin(c.d(0)))); }});
    out.push_back({"function SumInt(const Data: array of Integer): Integer;", [](NativeCall &c) {
                       int64_t sum = 0;
                       const Value &a = c.arg(0);
                       // Anything that is not an array with a handle sums to 0.
                       if (a.tag == Tag::Array && a.h)
                           for (const Value &v : arrOf(a)->v)
                               sum += v.i;
                       // The 64-bit sum is wrapped to 32 bits. For example, 2147483647 + 1 gives
                       // -2147483648.
                       c.result = Value::integer(int64_t(int32_t(uint32_t(sum))));
                   }});

    // --- variants ----------------------------------------------------------------------
    out.push_back({"function VarSameValue(const A, B: Variant): Boolean;", [](NativeCall &c) {
                       // Equality is decided by variantCompare with Op::Eq on the two arguments as
                       // given.
                       c.result = Value::boolean(variantCompare(Op::Eq, c.arg(0), c.arg(1)));
                   }});

    // --- dates -------------------------------------------------------------------------
    out.push_back({"function DayOfTheMonth(const AValue: TDateTime): Word;",
                   [](NativeCall &c) { c.result = Value::integer(Parts(c.d(0)).date.day()); }});
    // Both this and DayOfTheMonth read one field of the calendar date and ignore the time.
    out.push_back({"function MonthOfTheYear(const AValue: TDateTime): Word;",
                   [](NativeCall &c) { c.result = Value::integer(Parts(c.d(0)).date.month()); }});
    out.push_back({"function WeeksInYear(const AValue: TDateTime): Word;", [](NativeCall &c) {
                       // 28 December always lies in the last ISO week of its year.
                       c.result =
                           Value::integer(QDate(Parts(c.d(0)).date.year(), 12, 28).weekNumber());
                   }});
    out.push_back({"function WeeksInAYear(const AYear: Word): Word;", [](NativeCall &c) {
                       // The year is clamped to 1..9999 so the QDate is always valid. The week
                       // number of 28 December is 52 or 53.
                       c.result = Value::integer(
                           QDate(int(std::clamp<int64_t>(c.i(0), 1, 9999)), 12, 28).weekNumber());
                   }});
    out.push_back({"function DaySpan(const ANow, AThen: TDateTime): Double;",
                   [](NativeCall &c) { c.result = Value::real(std::fabs(c.d(0) - c.d(1))); }});
    out.push_back(
        {"function StartOfTheWeek(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
             QDate d = Parts(c.d(0)).date;
             // dayOfWeek runs from 1 for Monday to 7 for Sunday. A Wednesday (3) therefore moves
             // back 2 days, and the result is that Monday at midnight.
             retDate(c, dateValue(d.addDays(1 - d.dayOfWeek())));
         }});
    out.push_back({"function EndOfTheWeek(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
                       QDate d = Parts(c.d(0)).date;
                       retDate(c,
                               dateValue(d.addDays(7 - d.dayOfWeek())) + 86399999.0 / 86400000.0);
                   }});
    out.push_back({"function CompareTime(const A, B: TDateTime): Integer;", [](NativeCall &c) {
                       // Only the time of day is compared, at millisecond resolution.
                       int64_t a = millisOfDay(c.d(0)), b = millisOfDay(c.d(1));
                       c.result = Value::integer(a < b ? -1 : a > b ? 1 : 0);
                   }});
    out.push_back({"function SameTime(const A, B: TDateTime): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(millisOfDay(c.d(0)) == millisOfDay(c.d(1)));
                   }});
    out.push_back({"function IsValidTime(const AHour, AMinute, ASecond, AMilliSecond: Word): "
                   "Boolean;",
                   [](NativeCall &c) {
                       int64_t h = c.i(0), n = c.i(1), s = c.i(2), z = c.i(3);
                       // 24:00:00.000 is the end of the day and counts as valid.
                       bool ok = (h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 &&
                                  z >= 0 && z < 1000) ||
                                 (h == 24 && n == 0 && s == 0 && z == 0);
                       c.result = Value::boolean(ok);
                   }});
    // RecodeXxx: one part replaced, the others kept; an impossible result is an error.
    struct Recode {
        const char *decl;
        int part; // 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second, 6 millisecond
    };
    // Static, so the table is built once. Each entry's part index matches a position in the v
    // array below.
    static const Recode recodes[] = {
        {"function RecodeYear(const AValue: TDateTime; const AYear: Word): TDateTime;", 0},
        {"function RecodeMonth(const AValue: TDateTime; const AMonth: Word): TDateTime;", 1},
        {"function RecodeDay(const AValue: TDateTime; const ADay: Word): TDateTime;", 2},
        {"function RecodeHour(const AValue: TDateTime; const AHour: Word): TDateTime;", 3},
        {"function RecodeMinute(const AValue: TDateTime; const AMinute: Word): TDateTime;", 4},
        {"function RecodeSecond(const AValue: TDateTime; const ASecond: Word): TDateTime;", 5},
        {"function RecodeMilliSecond(const AValue: TDateTime; const AMilliSecond: Word): "
         "TDateTime;",
         6},
    };
    for (const Recode &r : recodes) {
        int part = r.part;
        // Each handler captures its own part by value. It rebuilds all seven fields, replaces one,
        // and joins them. The result goes through retDate, which raises EConvertError for any
        // value that validDateTime refuses.
        out.push_back({r.decl, [part](NativeCall &c) {
                           Parts p(c.d(0));
                           int64_t v[7] = {p.date.year(), p.date.month(), p.date.day(), p.h(),
                                           p.n(),         p.s(),          p.z()};
                           v[part] = c.i(1);
                           retDate(c, join(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
                       }});
    }
    out.push_back({"function RecodeDate(const AValue: TDateTime; const AYear, AMonth, ADay: "
                   "Word): TDateTime;",
                   [](NativeCall &c) {
                       Parts p(c.d(0));
                       // Keeps the time of day and replaces the whole date.
                       retDate(c, join(c.i(1), c.i(2), c.i(3), p.h(), p.n(), p.s(), p.z()));
                   }});
    out.push_back({"function RecodeTime(const AValue: TDateTime; const AHour, AMinute, ASecond, "
                   "AMilliSecond: Word): TDateTime;",
                   [](NativeCall &c) {
                       Parts p(c.d(0));
                       // Keeps the date and replaces all four time fields.
                       retDate(c, join(p.date.year(), p.date.month(), p.date.day(), c.i(1), c.i(2),
                                       c.i(3), c.i(4)));
                   }});
    out.push_back({"function DateToISO8601(const ADate: TDateTime): String;", [](NativeCall &c) {
                       Parts p(c.d(0));
                       // Always writes fixed widths and a trailing Z, without converting from any
                       // zone. A year is padded to 4 digits and the milliseconds to 3, so 7 ms
                       // becomes '007'.
                       ret(c, QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
                                  .arg(p.date.year(), 4, 10, QLatin1Char('0'))
                                  .arg(p.date.month(), 2, 10, QLatin1Char('0'))
                                  .arg(p.date.day(), 2, 10, QLatin1Char('0'))
                                  .arg(p.h(), 2, 10, QLatin1Char('0'))
                                  .arg(p.n(), 2, 10, QLatin1Char('0'))
                                  .arg(p.s(), 2, 10, QLatin1Char('0'))
                                  .arg(p.z(), 3, 10, QLatin1Char('0')));
                   }});
    out.push_back(
        {"function ISO8601ToDate(const AISODate: String): TDateTime;", [](NativeCall &c) {
             // A full date and time with optional milliseconds is tried first. A plain date is
             // then accepted as midnight.
             QDateTime t = QDateTime::fromString(c.s(0).trimmed(), Qt::ISODateWithMs);
             if (!t.isValid()) {
                 QDate d = QDate::fromString(c.s(0).trimmed(), Qt::ISODate);
                 if (d.isValid())
                     t = QDateTime(d, QTime(0, 0));
             }
             if (!t.isValid())
                 raiseError(QStringLiteral("'%1' is not a valid date and time").arg(c.s(0)),
                            "EConvertError");
             // A zone in the text is honoured; the result is in UTC, as the text's
             // "Z" form writes it back.
             if (t.timeSpec() != Qt::LocalTime)
                 t = t.toUTC();
             // Days since day 0 plus the time as a fraction of a day, so 06:00 adds
             // 21600000/86400000 = 0.25.
             retDate(c, dateValue(t.date()) + double(t.time().msecsSinceStartOfDay()) / 86400000.0);
         }});
}

} // namespace pascal
