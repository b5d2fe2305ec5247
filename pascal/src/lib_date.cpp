// Date and time routines, FormatDateTime and the process-wide format settings.
#include "convert.h"
#include "lib.h"

#include <pascal/formatsettings.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <mutex>

namespace pascal
{

static const int64_t DelphiEpochJd = 2415019; // 1899-12-30

FormatSettings FormatSettings::invariant()
{
    FormatSettings s;
    s.shortMonthNames = QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.longMonthNames =
        QStringList{"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    s.shortDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.longDayNames =
        QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

// Qt date patterns use M for months and m for minutes; Delphi uses m and n.
static QString fromQtPattern(const QString &qt)
{
    QString r;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        QChar c = qt[i];
        if (c == '\'') {
            qsizetype j = qt.indexOf('\'', i + 1);
            if (j < 0)
                j = qt.size();
            r += '"' + qt.mid(i + 1, j - i - 1) + '"';
            i = j;
        } else if (c == 'M')
            r += 'm';
        else if (c == 'm')
            r += 'n';
        else if (c == 'H')
            r += 'h';
        else if (c == 'A' || c == 'a') {
            if (i + 1 < qt.size() && (qt[i + 1] == 'P' || qt[i + 1] == 'p'))
                ++i;
            r += QStringLiteral("am/pm");
        } else if (c == 't')
            continue;
        else
            r += c;
    }
    return r.trimmed();
}

FormatSettings FormatSettings::fromSystemLocale()
{
    FormatSettings s = invariant();
    QLocale loc = QLocale::system();
    if (loc.language() == QLocale::C)
        return s;
    QString dp = loc.decimalPoint(), gs = loc.groupSeparator();
    s.decimalSeparator = dp.isEmpty() ? QChar('.') : dp[0];
    s.thousandSeparator = gs.isEmpty() ? QChar() : gs[0];
    s.shortDateFormat = fromQtPattern(loc.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = fromQtPattern(loc.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = fromQtPattern(loc.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = fromQtPattern(loc.timeFormat(QLocale::LongFormat));
    for (QChar c : s.shortDateFormat)
        if (!c.isLetter() && c != '"') {
            s.dateSeparator = c;
            break;
        }
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames[m - 1] = loc.monthName(m, QLocale::ShortFormat);
        s.longMonthNames[m - 1] = loc.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        int qd = d == 0 ? 7 : d;
        s.shortDayNames[d] = loc.dayName(qd, QLocale::ShortFormat);
        s.longDayNames[d] = loc.dayName(qd, QLocale::LongFormat);
    }
    if (!loc.amText().isEmpty())
        s.timeAMString = loc.amText();
    if (!loc.pmText().isEmpty())
        s.timePMString = loc.pmText();
    return s;
}

static FormatSettings *settingsPtr()
{
    static FormatSettings *s = new FormatSettings(FormatSettings::fromSystemLocale());
    return s;
}
const FormatSettings &formatSettings()
{
    return *settingsPtr();
}
void setFormatSettings(const FormatSettings &settings)
{
    *settingsPtr() = settings;
}

// --- conversions between TDateTime and calendar values --------------------------------

static bool validDateTime(double dt)
{
    return std::isfinite(dt) && std::fabs(dt) < 2958466.0;
}

static void splitDateTime(double dt, QDate *date, int64_t *ms)
{
    if (!validDateTime(dt))
        raiseError(QStringLiteral("Invalid argument to date encode"), "EConvertError");
    double days = std::trunc(dt);
    int64_t t = int64_t(std::llround(std::fabs(dt - days) * 86400000.0));
    if (t >= 86400000) { // rounding reached the next day
        t -= 86400000;
        days += dt < 0 ? -1 : 1;
    }
    *date = QDate::fromJulianDay(int64_t(days) + DelphiEpochJd);
    *ms = t;
}

static double encodeDate(int64_t y, int64_t m, int64_t d)
{
    QDate date(int(std::clamp<int64_t>(y, -1, 100000)), int(std::clamp<int64_t>(m, 0, 13)),
               int(std::clamp<int64_t>(d, 0, 32)));
    if (!date.isValid() || y < 1 || y > 9999)
        raiseError(QStringLiteral("Invalid argument to date encode"), "EConvertError");
    return double(date.toJulianDay() - DelphiEpochJd);
}

static double encodeTime(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        raiseError(QStringLiteral("Invalid argument to time encode"), "EConvertError");
    return double(((h * 60 + n) * 60 + s) * 1000 + ms) / 86400000.0;
}

static double nowValue()
{
    QDateTime now = QDateTime::currentDateTime();
    return double(now.date().toJulianDay() - DelphiEpochJd) +
           double(now.time().msecsSinceStartOfDay()) / 86400000.0;
}

QString formatDateTime(const QString &fmt, double dt)
{
    const FormatSettings &fs = formatSettings();
    QDate date;
    int64_t ms;
    splitDateTime(dt, &date, &ms);
    int hour = int(ms / 3600000), minute = int(ms / 60000 % 60), sec = int(ms / 1000 % 60),
        milli = int(ms % 1000);
    QString out;
    bool afterHour = false; // "m" right after "h" means minutes
    bool twelve = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                  fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                  fmt.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, '0'); };
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = fmt[i];
        QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && fmt[i + run].toLower() == lc)
            ++run;
        if (c == '"' || c == '\'') {
            qsizetype j = fmt.indexOf(c, i + 1);
            if (j < 0)
                j = n;
            out += fmt.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        switch (lc.unicode()) {
        case 'y':
            out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'm':
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(minute) : pad(minute, 2);
                afterHour = false;
            } else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += pad(date.month(), 2);
            else if (run == 3)
                out += fs.shortMonthNames.value(date.month() - 1);
            else
                out += fs.longMonthNames.value(date.month() - 1);
            break;
        case 'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += pad(date.day(), 2);
            else if (run == 3)
                out += fs.shortDayNames.value(date.dayOfWeek() % 7);
            else if (run == 4)
                out += fs.longDayNames.value(date.dayOfWeek() % 7);
            else if (run == 5)
                out += formatDateTime(fs.shortDateFormat, std::trunc(dt));
            else
                out += formatDateTime(fs.longDateFormat, std::trunc(dt));
            break;
        case 'h': {
            int h = hour;
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : pad(h, 2);
            afterHour = true;
            i += std::min<qsizetype>(run, 2);
            continue;
        }
        case 'n':
            out += run == 1 ? QString::number(minute) : pad(minute, 2);
            break;
        case 's':
            out += run == 1 ? QString::number(sec) : pad(sec, 2);
            break;
        case 'z':
            out += run >= 3 ? pad(milli, 3) : QString::number(milli);
            break;
        case 't':
            out += formatDateTime(run == 1 ? fs.shortTimeFormat : fs.longTimeFormat,
                                  dt - std::trunc(dt));
            break;
        case 'c':
            out += formatDateTime(fs.shortDateFormat, std::trunc(dt));
            if (ms != 0)
                out += ' ' + formatDateTime(fs.longTimeFormat, dt - std::trunc(dt));
            break;
        case 'a':
            if (fmt.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += hour < 12 ? fs.timeAMString : fs.timePMString;
                i += 5;
                continue;
            }
            if (fmt.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                QString ap = hour < 12 ? "a" : "p";
                out += fmt[i].isUpper() ? ap.toUpper() : ap;
                i += 3;
                continue;
            }
            if (fmt.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += hour < 12 ? fs.timeAMString : fs.timePMString;
                i += 4;
                continue;
            }
            out += c;
            i += 1;
            continue;
        case '/':
            out += fs.dateSeparator;
            i += 1;
            continue;
        case ':':
            out += fs.timeSeparator;
            i += 1;
            continue;
        default:
            out += fmt.mid(i, run);
            break;
        }
        if (lc != 'm' && lc != ' ')
            afterHour = afterHour && (lc == 'h');
        i += run;
    }
    return out;
}

QString dateTimeToStr(double dt)
{
    return formatDateTime(QStringLiteral("c"), dt);
}

// Parses a date (and optional time) written in the short date format's order.
static bool parseDateTime(const QString &text, bool wantTime, double *out)
{
    const FormatSettings &fs = formatSettings();
    QString s = text.trimmed();
    QString datePart = s, timePart;
    qsizetype sp = s.indexOf(' ');
    if (sp >= 0) {
        datePart = s.left(sp);
        timePart = s.mid(sp + 1).trimmed();
    }
    QStringList parts = datePart.split(fs.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QString order;
    for (QChar c : fs.shortDateFormat.toLower())
        if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = "mdy";
    int y = QDate::currentDate().year(), m = 0, d = 0;
    int k = 0;
    for (QChar o : order) {
        if (parts.size() == 2 && o == 'y')
            continue;
        bool ok;
        int v = parts.value(k++).toInt(&ok);
        if (!ok)
            return false;
        if (o == 'y')
            y = parts[k - 1].size() <= 2 ? 2000 + v - (v >= 50 ? 100 : 0) : v;
        else if (o == 'm')
            m = v;
        else
            d = v;
    }
    QDate date(y, m, d);
    if (!date.isValid())
        return false;
    double r = double(date.toJulianDay() - DelphiEpochJd);
    if (!timePart.isEmpty()) {
        if (!wantTime)
            return false;
        bool pm = timePart.endsWith(fs.timePMString, Qt::CaseInsensitive);
        bool am = timePart.endsWith(fs.timeAMString, Qt::CaseInsensitive);
        if (pm || am)
            timePart =
                timePart.left(timePart.size() - (pm ? fs.timePMString : fs.timeAMString).size())
                    .trimmed();
        QStringList tp = timePart.split(fs.timeSeparator);
        if (tp.size() < 2 || tp.size() > 3)
            return false;
        bool ok1, ok2, ok3 = true;
        int h = tp[0].toInt(&ok1), n = tp[1].toInt(&ok2),
            sec = tp.size() > 2 ? tp[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || h > 23 || n > 59 || sec > 59 || h < 0 || n < 0 || sec < 0)
            return false;
        if (pm && h < 12)
            h += 12;
        if (am && h == 12)
            h = 0;
        r += double((h * 60 + n) * 60 + sec) / 86400.0;
    }
    *out = r;
    return true;
}

bool parseDateTimeText(const QString &text, double *out)
{
    return parseDateTime(text, true, out);
}

static void retDate(NativeCall &c, double v)
{
    c.result = Value::real(v, Tag::Date);
}

void addDateLib(std::vector<LibEntry> &out)
{
    out.push_back({"function Now: TDateTime;", [](NativeCall &c) { retDate(c, nowValue()); }});
    out.push_back(
        {"function Date: TDateTime;", [](NativeCall &c) { retDate(c, std::trunc(nowValue())); }});
    out.push_back({"function Time: TDateTime;", [](NativeCall &c) {
                       double n = nowValue();
                       retDate(c, n - std::trunc(n));
                   }});
    out.push_back({"function DateToStr(D: TDateTime): String;", [](NativeCall &c) {
                       c.result =
                           Value::string(formatDateTime(formatSettings().shortDateFormat, c.d(0)));
                   }});
    out.push_back({"function TimeToStr(D: TDateTime): String;", [](NativeCall &c) {
                       c.result =
                           Value::string(formatDateTime(formatSettings().longTimeFormat, c.d(0)));
                   }});
    out.push_back({"function DateTimeToStr(D: TDateTime): String;",
                   [](NativeCall &c) { c.result = Value::string(dateTimeToStr(c.d(0))); }});
    out.push_back(
        {"function FormatDateTime(const Format: String; D: TDateTime): String;",
         [](NativeCall &c) { c.result = Value::string(formatDateTime(c.s(0), c.d(1))); }});
    out.push_back({"function StrToDate(const S: String): TDateTime;", [](NativeCall &c) {
                       double v;
                       if (!parseDateTime(c.s(0), false, &v))
                           raiseError(QStringLiteral("'%1' is not a valid date").arg(c.s(0)),
                                      "EConvertError");
                       retDate(c, v);
                   }});
    out.push_back({"function StrToDateTime(const S: String): TDateTime;", [](NativeCall &c) {
                       double v;
                       if (!parseDateTime(c.s(0), true, &v))
                           raiseError(
                               QStringLiteral("'%1' is not a valid date and time").arg(c.s(0)),
                               "EConvertError");
                       retDate(c, v);
                   }});
    out.push_back({"function EncodeDate(Year, Month, Day: Word): TDateTime;",
                   [](NativeCall &c) { retDate(c, encodeDate(c.i(0), c.i(1), c.i(2))); }});
    out.push_back({"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
                   [](NativeCall &c) { retDate(c, encodeTime(c.i(0), c.i(1), c.i(2), c.i(3))); }});
    out.push_back(
        {"procedure DecodeDate(D: TDateTime; var Year, Month, Day: Word);", [](NativeCall &c) {
             QDate date;
             int64_t ms;
             splitDateTime(c.d(0), &date, &ms);
             c.var(1).i = date.year();
             c.var(2).i = date.month();
             c.var(3).i = date.day();
         }});
    out.push_back(
        {"procedure DecodeTime(D: TDateTime; var Hour, Min, Sec, MSec: Word);", [](NativeCall &c) {
             QDate date;
             int64_t ms;
             splitDateTime(c.d(0), &date, &ms);
             c.var(1).i = ms / 3600000;
             c.var(2).i = ms / 60000 % 60;
             c.var(3).i = ms / 1000 % 60;
             c.var(4).i = ms % 1000;
         }});
    out.push_back({"function DayOfWeek(D: TDateTime): Integer;", [](NativeCall &c) {
                       QDate date;
                       int64_t ms;
                       splitDateTime(c.d(0), &date, &ms);
                       c.result = Value::integer(date.dayOfWeek() % 7 + 1);
                   }});
    out.push_back({"function IncDay(D: TDateTime; Days: Integer = 1): TDateTime;",
                   [](NativeCall &c) { retDate(c, c.d(0) + double(c.i(1))); }});
    out.push_back(
        {"function IncMonth(D: TDateTime; Months: Integer = 1): TDateTime;", [](NativeCall &c) {
             QDate date;
             int64_t ms;
             splitDateTime(c.d(0), &date, &ms);
             QDate moved = date.addMonths(int(std::clamp<int64_t>(c.i(1), -120000, 120000)));
             double frac = c.d(0) - std::trunc(c.d(0));
             retDate(c, double(moved.toJulianDay() - DelphiEpochJd) + frac);
         }});
    out.push_back({"function IsLeapYear(Year: Word): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(QDate::isLeapYear(int(c.i(0))));
                   }});
}

} // namespace pascal
