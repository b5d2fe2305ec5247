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

// Subtracting this from QDate::toJulianDay gives the whole-day part of a date-time value, e.g.
// 1900-01-01 (Julian day 2415021) becomes 2.
static const int64_t DelphiEpochJd = 2415019; // 1899-12-30

FormatSettings FormatSettings::invariant()
{
    // Fixed English names, used when no locale applies; the fields not set here keep the defaults
    // declared with FormatSettings.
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
    // Quoted text is rewritten in double quotes, H becomes h, an AP or ap marker becomes am/pm and
    // t is dropped. For example, "HH:mm:ss t" becomes "hh:nn:ss" after trimming.
    QString r;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        QChar c = qt[i];
        if (c == '\'') {
            qsizetype j = qt.indexOf('\'', i + 1);
            // An unclosed quote runs to the end of the pattern.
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
            // A followed by P is one marker, and a lone A or a also becomes am/pm.
            if (i + 1 < qt.size() && (qt[i + 1] == 'P' || qt[i + 1] == 'p'))
                ++i;
            r += QStringLiteral("am/pm");
        } else if (c == 't')
            continue;
        else
            r += c;
    }
    // Trimming removes the blank left where a dropped t stood at the end.
    return r.trimmed();
}

FormatSettings FormatSettings::fromSystemLocale()
{
    FormatSettings s = invariant();
    QLocale loc = QLocale::system();
    // The C locale has no real names or patterns, so the invariant settings are kept whole.
    if (loc.language() == QLocale::C)
        return s;
    s.collation = loc.name();
    QString dp = loc.decimalPoint(), gs = loc.groupSeparator();
    // Only the first character of each separator is kept; a locale without a group separator gives
    // a null QChar.
    s.decimalSeparator = dp.isEmpty() ? QChar('.') : dp[0];
    s.thousandSeparator = gs.isEmpty() ? QChar() : gs[0];
    s.shortDateFormat = fromQtPattern(loc.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = fromQtPattern(loc.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = fromQtPattern(loc.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = fromQtPattern(loc.timeFormat(QLocale::LongFormat));
    // The date separator is the first character of the short date pattern that is neither a letter
    // nor a quote, e.g. '.' for "dd.mm.yyyy". With none found, the default stays.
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
        // Index 0 here is Sunday, while Qt numbers Monday 1 to Sunday 7, so d = 0 asks for day 7.
        int qd = d == 0 ? 7 : d;
        s.shortDayNames[d] = loc.dayName(qd, QLocale::ShortFormat);
        s.longDayNames[d] = loc.dayName(qd, QLocale::LongFormat);
    }
    // Empty AM/PM texts from the locale leave the defaults in place.
    if (!loc.amText().isEmpty())
        s.timeAMString = loc.amText();
    if (!loc.pmText().isEmpty())
        s.timePMString = loc.pmText();
    return s;
}

static FormatSettings *settingsPtr()
{
    // Built from the system locale on the first call. The object is never deleted, so it stays
    // usable up to process exit.
    static FormatSettings *s = new FormatSettings(FormatSettings::fromSystemLocale());
    return s;
}
const FormatSettings &formatSettings()
{
    return *settingsPtr();
}
// The new settings are assigned into the same object, so references already returned by
// formatSettings see the new values.
void setFormatSettings(const FormatSettings &settings)
{
    *settingsPtr() = settings;
}

// --- conversions between TDateTime and calendar values --------------------------------

bool validDateTime(double dt)
{
    // Rejects NaN, infinities and any magnitude of 2958466 days or more.
    return std::isfinite(dt) && std::fabs(dt) < 2958466.0;
}

void splitDateTime(double dt, QDate *date, int64_t *ms)
{
    if (!validDateTime(dt))
        raiseError(QStringLiteral("Invalid argument to date encode"), "EConvertError");
    // Days are truncated toward zero, and the time of day comes from the absolute fraction. So
    // -1.25 is day -1 (1899-12-29) at 06:00, not day -2.
    double days = std::trunc(dt);
    int64_t t = int64_t(std::llround(std::fabs(dt - days) * 86400000.0));
    // For example, 0.99999999999 rounds to 86400000 ms and becomes day 1 at 0 ms.
    if (t >= 86400000) { // rounding reached the next day
        t -= 86400000;
        days += dt < 0 ? -1 : 1;
    }
    *date = QDate::fromJulianDay(int64_t(days) + DelphiEpochJd);
    *ms = t;
}

double encodeDate(int64_t y, int64_t m, int64_t d)
{
    // Clamping keeps huge Int64 arguments from overflowing int. Clamped values still fail: month
    // 13, day 32, or year -1, which the year check rejects.
    QDate date(int(std::clamp<int64_t>(y, -1, 100000)), int(std::clamp<int64_t>(m, 0, 13)),
               int(std::clamp<int64_t>(d, 0, 32)));
    // The year range is checked on the unclamped argument.
    if (!date.isValid() || y < 1 || y > 9999)
        raiseError(QStringLiteral("Invalid argument to date encode"), "EConvertError");
    return double(date.toJulianDay() - DelphiEpochJd);
}

double encodeTime(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        raiseError(QStringLiteral("Invalid argument to time encode"), "EConvertError");
    // For example, (12, 0, 0, 0) gives 43200000 / 86400000 = 0.5.
    return double(((h * 60 + n) * 60 + s) * 1000 + ms) / 86400000.0;
}

double nowValue()
{
    // Uses local time.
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
    // For example, ms = 45296789 splits into 12 hours, 34 minutes, 56 seconds and 789 ms.
    int hour = int(ms / 3600000), minute = int(ms / 60000 % 60), sec = int(ms / 1000 % 60),
        milli = int(ms % 1000);
    QString out;
    bool afterHour = false; // "m" right after "h" means minutes
    // Twelve-hour display applies to every h in the pattern once any of these markers appears
    // anywhere in it.
    bool twelve = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                  fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                  fmt.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, '0'); };
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = fmt[i];
        QChar lc = c.toLower();
        // run counts the same letter repeated, ignoring case, so "MMMM" gives run 4 for 'm'.
        qsizetype run = 1;
        while (i + run < n && fmt[i + run].toLower() == lc)
            ++run;
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // pattern.
            qsizetype j = fmt.indexOf(c, i + 1);
            if (j < 0)
                j = n;
            out += fmt.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        switch (lc.unicode()) {
        case 'y':
            // y or yy gives the last two digits, and three or more give four digits, e.g. 2024
            // gives "24" or "2024".
            out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'm':
            // m or mm gives minutes only in hour context; "mmm" after h still gives a month name.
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
                // Hours 0 and 12 show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : pad(h, 2);
            afterHour = true;
            // At most two h are taken at a time, so "hhh" is hh followed by h. continue skips the
            // reset below, so afterHour survives.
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
            // z and zz give milliseconds unpadded; zzz or longer pads them to three digits.
            out += run >= 3 ? pad(milli, 3) : QString::number(milli);
            break;
        case 't':
            // t and tt format only the time of day; for negative values the fraction is negative,
            // and splitDateTime reads it by its absolute value.
            out += formatDateTime(run == 1 ? fs.shortTimeFormat : fs.longTimeFormat,
                                  dt - std::trunc(dt));
            break;
        case 'c':
            out += formatDateTime(fs.shortDateFormat, std::trunc(dt));
            // The time is appended only when it is not exactly midnight, so whole days show as a
            // date alone.
            if (ms != 0)
                out += ' ' + formatDateTime(fs.longTimeFormat, dt - std::trunc(dt));
            break;
        case 'a':
            if (fmt.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                // The letters are copied from the format, so its case is kept.
                out += fmt.mid(hour < 12 ? i : i + 3, 2);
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
                // ampm takes the settings' texts, unlike am/pm and a/p, which take their letters
                // from the pattern.
                out += hour < 12 ? fs.timeAMString : fs.timePMString;
                i += 4;
                continue;
            }
            // An a that starts no marker is copied as it is.
            out += c;
            i += 1;
            continue;
        case '/':
            // The / and : characters stand for the separators in the settings, not for themselves.
            out += fs.dateSeparator;
            i += 1;
            continue;
        case ':':
            out += fs.timeSeparator;
            i += 1;
            continue;
        default:
            // Other characters are copied unchanged, the whole run at once.
            out += fmt.mid(i, run);
            break;
        }
        // Cases that continue above (h, quotes, a, / and :) never get here, so "h:m" keeps hour
        // context. Letters such as d end it, so in "hh dd mm" the mm is a month. The m case clears
        // the flag itself.
        if (lc != 'm' && lc != ' ')
            afterHour = afterHour && (lc == 'h');
        i += run;
    }
    return out;
}

QString dateTimeToStr(double dt)
{
    // Short date, plus the long time when there is one.
    return formatDateTime(QStringLiteral("c"), dt);
}

// Parses a time of day, "h:n", "h:n:s" or "h:n:s.zzz" with an optional AM/PM suffix, into
// the fraction of a day.
static bool parseTime(QString timePart, double *out)
{
    const FormatSettings &fs = formatSettings();
    timePart = timePart.trimmed();
    // The suffix is matched against the settings' texts without regard to case, so "2:05 pm" is
    // taken as PM.
    bool pm = !fs.timePMString.isEmpty() && timePart.endsWith(fs.timePMString, Qt::CaseInsensitive);
    bool am = !fs.timeAMString.isEmpty() && timePart.endsWith(fs.timeAMString, Qt::CaseInsensitive);
    if (pm || am)
        timePart = timePart.left(timePart.size() - (pm ? fs.timePMString : fs.timeAMString).size())
                       .trimmed();
    // The text must split into two or three parts on the time separator.
    QStringList tp = timePart.split(fs.timeSeparator);
    if (tp.size() < 2 || tp.size() > 3)
        return false;
    // Missing seconds count as 0.
    QString secText = tp.size() > 2 ? tp[2] : QStringLiteral("0"), milliText;
    if (qsizetype dot = secText.indexOf('.'); dot >= 0) {
        milliText = secText.mid(dot + 1);
        secText.truncate(dot);
        // There must be one to three digits after the dot; "1.5" keeps "5", which the padding
        // below turns into 500 ms.
        if (milliText.isEmpty() || milliText.size() > 3)
            return false;
    }
    // toInt() would take a sign or blanks that a time never has.
    for (const QString &part : {tp[0], tp[1], secText, milliText})
        for (QChar ch : part)
            if (ch < '0' || ch > '9')
                return false;
    // Hours, minutes and seconds are one or two digits each.
    if (tp[0].isEmpty() || tp[1].isEmpty() || secText.isEmpty() || tp[0].size() > 2 ||
        tp[1].size() > 2 || secText.size() > 2)
        return false;
    int h = tp[0].toInt(), n = tp[1].toInt(), sec = secText.toInt();
    int milli = milliText.isEmpty() ? 0 : milliText.leftJustified(3, '0').toInt();
    // With a suffix, hours may only run from 0 to 12. 12 AM becomes 0 and 12 PM stays 12, so "2:05
    // PM" becomes 14:05.
    if (h > 23 || n > 59 || sec > 59 || ((pm || am) && h > 12))
        return false;
    if (pm && h < 12)
        h += 12;
    if (am && h == 12)
        h = 0;
    *out = double(((h * 60 + n) * 60 + sec) * 1000 + milli) / 86400000.0;
    return true;
}

// Parses a date (and optional time) written in the short date format's order.
static bool parseDateTime(const QString &text, bool wantTime, double *out)
{
    const FormatSettings &fs = formatSettings();
    QString s = text.trimmed();
    QString datePart = s, timePart;
    // Text before the first space is the date, and the rest is the time.
    qsizetype sp = s.indexOf(' ');
    if (sp >= 0) {
        datePart = s.left(sp);
        timePart = s.mid(sp + 1).trimmed();
    }
    QStringList parts = datePart.split(fs.dateSeparator);
    // A date must have two or three parts between separators.
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QString order;
    // The field order is the order in which d, m and y first appear in the short date pattern,
    // e.g. "dd/mm/yyyy" gives "dmy". If any letter is missing, "mdy" is used.
    for (QChar c : fs.shortDateFormat.toLower())
        if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = "mdy";
    // With only two parts, the year is taken from the current date.
    int y = QDate::currentDate().year(), m = 0, d = 0;
    int k = 0;
    for (QChar o : order) {
        // With two parts the year slot is skipped, so "5/3" under dmy is 5 March of this year.
        if (parts.size() == 2 && o == 'y')
            continue;
        bool ok;
        // A missing or non-numeric part fails the parse.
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
    // QDate rejects impossible dates such as 31/02, and also month or day 0.
    QDate date(y, m, d);
    if (!date.isValid())
        return false;
    double r = double(date.toJulianDay() - DelphiEpochJd);
    if (!timePart.isEmpty()) {
        // Callers that want a date alone reject text that carries a time.
        if (!wantTime)
            return false;
        double t;
        if (!parseTime(timePart, &t))
            return false;
        r += t;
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
    // Each entry pairs a Pascal header with the native code that runs it; the headers are parsed
    // on first use.
    out.push_back({"function Now: TDateTime;", [](NativeCall &c) { retDate(c, nowValue()); }});
    out.push_back(
        {"function Date: TDateTime;", [](NativeCall &c) { retDate(c, std::trunc(nowValue())); }});
    // Time gives only the fraction, so its date part is day zero.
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
    out.push_back({"function StrToTime(const S: String): TDateTime;", [](NativeCall &c) {
                       double v;
                       // Only a time of day is accepted, and no date part may come before it.
                       if (!parseTime(c.s(0), &v))
                           raiseError(QStringLiteral("'%1' is not a valid time").arg(c.s(0)),
                                      "EConvertError");
                       retDate(c, v);
                   }});
    out.push_back({"function TryStrToTime(const S: String; out Value: TDateTime): Boolean;",
                   [](NativeCall &c) {
                       double v;
                       bool ok = parseTime(c.s(0), &v);
                       // On failure the out parameter is left untouched.
                       if (ok)
                           c.var(1) = Value::real(v, Tag::Date);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back({"function StrToTimeDef(const S: String; const Default: TDateTime): TDateTime;",
                   [](NativeCall &c) {
                       double v;
                       // The default is returned whenever parsing fails.
                       retDate(c, parseTime(c.s(0), &v) ? v : c.d(1));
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
             // The integer field of each var argument is written directly.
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
                       // Gives Sunday 1 through Saturday 7.
                       c.result = Value::integer(date.dayOfWeek() % 7 + 1);
                   }});
    // Adds whole days directly; the result is not range-checked.
    out.push_back({"function IncDay(D: TDateTime; Days: Integer = 1): TDateTime;",
                   [](NativeCall &c) { retDate(c, c.d(0) + double(c.i(1))); }});
    out.push_back(
        {"function IncMonth(D: TDateTime; Months: Integer = 1): TDateTime;", [](NativeCall &c) {
             QDate date;
             int64_t ms;
             splitDateTime(c.d(0), &date, &ms);
             // addMonths keeps the day when it can and otherwise moves it back to the month's last
             // day, e.g. 31 January plus one month gives the end of February. The clamp keeps the
             // count inside int.
             QDate moved = date.addMonths(int(std::clamp<int64_t>(c.i(1), -120000, 120000)));
             double frac = c.d(0) - std::trunc(c.d(0));
             // The original time fraction is added back onto the moved date.
             retDate(c, double(moved.toJulianDay() - DelphiEpochJd) + frac);
         }});
    out.push_back({"function IsLeapYear(Year: Word): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(QDate::isLeapYear(int(c.i(0))));
                   }});
}

} // namespace pascal

namespace pascal
{

namespace
{
struct Split {
    QDate date;
    int64_t ms;
    // Splitting raises EConvertError for a value that validDateTime rejects.
    explicit Split(double dt) { splitDateTime(dt, &date, &ms); }
};
double dateValue(const QDate &d)
{
    return double(d.toJulianDay() - DelphiEpochJd);
}
// For negative values the fraction is negative too.
double timeFrac(double dt)
{
    return dt - std::trunc(dt);
}
// Whole units between two moments, as DateUtils counts them (fractions are dropped).
int64_t between(double a, double b, double unitsPerDay)
{
    // The small epsilon keeps float error from dropping a unit, so 7.9999999999 hours counts as 8.
    // fabs makes the order of arguments irrelevant.
    return int64_t(std::trunc(std::fabs(a - b) * unitsPerDay + 1e-9));
}
void retDateV(NativeCall &c, double v)
{
    c.result = Value::real(v, Tag::Date);
}
} // namespace

void addDateUtilsLib(std::vector<LibEntry> &out)
{
    struct Part {
        const char *decl;
        // Picks the field that the shared lambda returns; WeekOfTheYear reuses 9 with WeekOf.
        int which;
    };
    static const Part parts[] = {
        {"function YearOf(const AValue: TDateTime): Word;", 0},
        {"function MonthOf(const AValue: TDateTime): Word;", 1},
        {"function DayOf(const AValue: TDateTime): Word;", 2},
        {"function HourOf(const AValue: TDateTime): Word;", 3},
        {"function MinuteOf(const AValue: TDateTime): Word;", 4},
        {"function SecondOf(const AValue: TDateTime): Word;", 5},
        {"function MilliSecondOf(const AValue: TDateTime): Word;", 6},
        {"function DayOfTheYear(const AValue: TDateTime): Word;", 7},
        {"function DayOfTheWeek(const AValue: TDateTime): Word;", 8},
        {"function WeekOf(const AValue: TDateTime): Word;", 9},
        {"function DaysInMonth(const AValue: TDateTime): Word;", 10},
        {"function DaysInYear(const AValue: TDateTime): Word;", 11},
        {"function WeekOfTheYear(const AValue: TDateTime): Word;", 9},
    };
    for (const Part &p : parts) {
        int which = p.which;
        // The selector is captured by value, so each registered routine keeps its own.
        out.push_back({p.decl, [which](NativeCall &c) {
                           Split s(c.d(0));
                           int64_t v = 0;
                           switch (which) {
                           case 0:
                               v = s.date.year();
                               break;
                           case 1:
                               v = s.date.month();
                               break;
                           case 2:
                               v = s.date.day();
                               break;
                           case 3:
                               v = s.ms / 3600000;
                               break;
                           case 4:
                               v = s.ms / 60000 % 60;
                               break;
                           case 5:
                               v = s.ms / 1000 % 60;
                               break;
                           case 6:
                               v = s.ms % 1000;
                               break;
                           case 7:
                               v = s.date.dayOfYear();
                               break;
                           case 8:
                               v = s.date.dayOfWeek();
                               break; // ISO: Monday is 1
                           case 9:
                               v = s.date.weekNumber();
                               break;
                           case 10:
                               v = s.date.daysInMonth();
                               break;
                           default:
                               v = s.date.daysInYear();
                               break;
                           }
                           c.result = Value::integer(v);
                       }});
    }
    out.push_back({"function DaysInAMonth(const AYear, AMonth: Word): Word;", [](NativeCall &c) {
                       // The year and month are clamped, so month 13 gives December's 31 days
                       // instead of an invalid date.
                       QDate d(int(std::clamp<int64_t>(c.i(0), 1, 9999)),
                               int(std::clamp<int64_t>(c.i(1), 1, 12)), 1);
                       c.result = Value::integer(d.daysInMonth());
                   }});
    out.push_back({"function DaysInAYear(const AYear: Word): Word;", [](NativeCall &c) {
                       // The year is not clamped here.
                       c.result = Value::integer(QDate::isLeapYear(int(c.i(0))) ? 366 : 365);
                   }});
    struct Between {
        const char *decl;
        // Units per day, so a difference in days times this is the count of units.
        double perDay;
    };
    static const Between betweens[] = {
        {"function DaysBetween(const ANow, AThen: TDateTime): Integer;", 1},
        {"function WeeksBetween(const ANow, AThen: TDateTime): Integer;", 1.0 / 7},
        {"function HoursBetween(const ANow, AThen: TDateTime): Int64;", 24},
        {"function MinutesBetween(const ANow, AThen: TDateTime): Int64;", 1440},
        {"function SecondsBetween(const ANow, AThen: TDateTime): Int64;", 86400},
        {"function MilliSecondsBetween(const ANow, AThen: TDateTime): Int64;", 86400000},
    };
    for (const Between &b : betweens) {
        double per = b.perDay;
        out.push_back({b.decl, [per](NativeCall &c) {
                           c.result = Value::int64(between(c.d(0), c.d(1), per));
                       }});
    }
    out.push_back(
        {"function MonthsBetween(const ANow, AThen: TDateTime): Integer;", [](NativeCall &c) {
             // Whole calendar months from the earlier moment to the later one.
             double a = std::min(c.d(0), c.d(1)), b = std::max(c.d(0), c.d(1));
             Split x(a), y(b);
             // For example, 2024-01-31 to 2024-02-29 gives 1 at first. Day 29 is before day 31, so
             // the result is 0.
             int64_t m = (y.date.year() - x.date.year()) * 12 + y.date.month() - x.date.month();
             if (m > 0 &&
                 (y.date.day() < x.date.day() || (y.date.day() == x.date.day() && y.ms < x.ms)))
                 --m;
             c.result = Value::integer(m);
         }});
    out.push_back(
        {"function YearsBetween(const ANow, AThen: TDateTime): Integer;", [](NativeCall &c) {
             double a = std::min(c.d(0), c.d(1)), b = std::max(c.d(0), c.d(1));
             Split x(a), y(b);
             int64_t n = y.date.year() - x.date.year();
             // For example, 2020-02-29 to 2021-02-28 gives 1 at first. The month is the same and
             // the day is earlier, so the result is 0.
             if (n > 0 &&
                 (y.date.month() < x.date.month() ||
                  (y.date.month() == x.date.month() &&
                   (y.date.day() < x.date.day() || (y.date.day() == x.date.day() && y.ms < x.ms)))))
                 --n;
             c.result = Value::integer(n);
         }});
    struct Inc {
        const char *decl;
        double perDay;
    };
    static const Inc incs[] = {
        {"function IncWeek(const AValue: TDateTime; ANumberOfWeeks: Integer = 1): TDateTime;",
         1.0 / 7},
        {"function IncHour(const AValue: TDateTime; ANumberOfHours: Int64 = 1): TDateTime;", 24},
        {"function IncMinute(const AValue: TDateTime; ANumberOfMinutes: Int64 = 1): TDateTime;",
         1440},
        {"function IncSecond(const AValue: TDateTime; ANumberOfSeconds: Int64 = 1): TDateTime;",
         86400},
        {"function IncMilliSecond(const AValue: TDateTime; ANumberOfMilliSeconds: Int64 = 1): "
         "TDateTime;",
         86400000},
    };
    for (const Inc &i : incs) {
        double per = i.perDay;
        out.push_back({i.decl, [per](NativeCall &c) {
                           // Dividing the count by units per day gives days, e.g. IncHour(V, 6)
                           // adds 0.25.
                           double v = c.d(0) + double(c.i(1)) / per;
                           if (!validDateTime(v))
                               raiseError(QStringLiteral("Invalid argument to date encode"),
                                          "EConvertError");
                           retDateV(c, v);
                       }});
    }
    out.push_back({"function IncYear(const AValue: TDateTime; ANumberOfYears: Integer = 1): "
                   "TDateTime;",
                   [](NativeCall &c) {
                       Split s(c.d(0));
                       QDate moved =
                           s.date.addYears(int(std::clamp<int64_t>(c.i(1), -10000, 10000)));
                       retDateV(c, dateValue(moved) + timeFrac(c.d(0)));
                   }});
    out.push_back({"function DateOf(const AValue: TDateTime): TDateTime;",
                   [](NativeCall &c) { retDateV(c, std::trunc(c.d(0))); }});
    out.push_back({"function TimeOf(const AValue: TDateTime): TDateTime;",
                   [](NativeCall &c) { retDateV(c, timeFrac(c.d(0))); }});
    out.push_back(
        {"function StartOfTheMonth(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
             Split s(c.d(0));
             retDateV(c, dateValue(QDate(s.date.year(), s.date.month(), 1)));
         }});
    out.push_back(
        {"function EndOfTheMonth(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
             Split s(c.d(0));
             QDate d(s.date.year(), s.date.month(), s.date.daysInMonth());
             // Adds the fraction of the day's last millisecond, 23:59:59.999.
             retDateV(c, dateValue(d) + 86399999.0 / 86400000.0);
         }});
    out.push_back(
        {"function StartOfTheYear(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
             Split s(c.d(0));
             retDateV(c, dateValue(QDate(s.date.year(), 1, 1)));
         }});
    out.push_back({"function EndOfTheYear(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
                       Split s(c.d(0));
                       retDateV(c,
                                dateValue(QDate(s.date.year(), 12, 31)) + 86399999.0 / 86400000.0);
                   }});
    out.push_back({"function StartOfTheDay(const AValue: TDateTime): TDateTime;",
                   [](NativeCall &c) { retDateV(c, std::trunc(c.d(0))); }});
    out.push_back({"function EndOfTheDay(const AValue: TDateTime): TDateTime;", [](NativeCall &c) {
                       retDateV(c, std::trunc(c.d(0)) + 86399999.0 / 86400000.0);
                   }});
    out.push_back({"function Yesterday: TDateTime;",
                   [](NativeCall &c) { retDateV(c, std::trunc(nowValue()) - 1); }});
    out.push_back({"function Tomorrow: TDateTime;",
                   [](NativeCall &c) { retDateV(c, std::trunc(nowValue()) + 1); }});
    out.push_back(
        {"function Today: TDateTime;", [](NativeCall &c) { retDateV(c, std::trunc(nowValue())); }});
    out.push_back({"function IsToday(const AValue: TDateTime): Boolean;", [](NativeCall &c) {
                       // Only the day parts are compared, so any time today counts.
                       c.result = Value::boolean(std::trunc(c.d(0)) == std::trunc(nowValue()));
                   }});
    out.push_back(
        {"function IsSameDay(const AValue, ABasis: TDateTime): Boolean;", [](NativeCall &c) {
             c.result = Value::boolean(std::trunc(c.d(0)) == std::trunc(c.d(1)));
         }});
    out.push_back({"function SameDate(const A, B: TDateTime): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(std::trunc(c.d(0)) == std::trunc(c.d(1)));
                   }});
    out.push_back({"function CompareDate(const A, B: TDateTime): Integer;", [](NativeCall &c) {
                       double a = std::trunc(c.d(0)), b = std::trunc(c.d(1));
                       c.result = Value::integer(a < b ? -1 : a > b ? 1 : 0);
                   }});
    out.push_back({"function CompareDateTime(const A, B: TDateTime): Integer;", [](NativeCall &c) {
                       // Equal to the millisecond, as DateUtils compares.
                       int64_t a = std::llround(c.d(0) * 86400000.0),
                               b = std::llround(c.d(1) * 86400000.0);
                       c.result = Value::integer(a < b ? -1 : a > b ? 1 : 0);
                   }});
    out.push_back({"function SameDateTime(const A, B: TDateTime): Boolean;", [](NativeCall &c) {
                       c.result = Value::boolean(std::llround(c.d(0) * 86400000.0) ==
                                                 std::llround(c.d(1) * 86400000.0));
                   }});
    out.push_back({"function EncodeDateTime(const AYear, AMonth, ADay, AHour, AMinute, ASecond, "
                   "AMilliSecond: Word): TDateTime;",
                   [](NativeCall &c) {
                       double d = encodeDate(c.i(0), c.i(1), c.i(2));
                       double t = encodeTime(c.i(3), c.i(4), c.i(5), c.i(6));
                       // For days before day zero the time is subtracted, matching how
                       // splitDateTime reads them. Day -1 at 06:00 becomes -1.25, which splits
                       // back to day -1 and 0.25.
                       retDateV(c, d < 0 ? d - t : d + t);
                   }});
    out.push_back({"procedure DecodeDateTime(const AValue: TDateTime; out AYear, AMonth, ADay, "
                   "AHour, AMinute, ASecond, AMilliSecond: Word);",
                   [](NativeCall &c) {
                       Split s(c.d(0));
                       c.var(1).i = s.date.year();
                       c.var(2).i = s.date.month();
                       c.var(3).i = s.date.day();
                       c.var(4).i = s.ms / 3600000;
                       c.var(5).i = s.ms / 60000 % 60;
                       c.var(6).i = s.ms / 1000 % 60;
                       c.var(7).i = s.ms % 1000;
                   }});
    out.push_back({"function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean;",
                   [](NativeCall &c) {
                       // Same checks as encodeDate, but it returns false instead of raising and
                       // leaves the out parameter alone.
                       QDate d(int(std::clamp<int64_t>(c.i(0), -1, 100000)),
                               int(std::clamp<int64_t>(c.i(1), 0, 13)),
                               int(std::clamp<int64_t>(c.i(2), 0, 32)));
                       bool ok = d.isValid() && c.i(0) >= 1 && c.i(0) <= 9999;
                       if (ok)
                           c.var(3) = Value::real(dateValue(d), Tag::Date);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back({"function TryEncodeTime(Hour, Min, Sec, MSec: Word; out Time: TDateTime): "
                   "Boolean;",
                   [](NativeCall &c) {
                       int64_t h = c.i(0), n = c.i(1), s = c.i(2), ms = c.i(3);
                       // These bounds match encodeTime's, so the encodeTime call below cannot
                       // raise.
                       bool ok = h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 &&
                                 ms >= 0 && ms < 1000;
                       if (ok)
                           c.var(4) = Value::real(encodeTime(h, n, s, ms), Tag::Date);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back(
        {"function IsValidDate(const AYear, AMonth, ADay: Word): Boolean;", [](NativeCall &c) {
             QDate d(int(std::clamp<int64_t>(c.i(0), -1, 100000)),
                     int(std::clamp<int64_t>(c.i(1), 0, 13)),
                     int(std::clamp<int64_t>(c.i(2), 0, 32)));
             c.result = Value::boolean(d.isValid() && c.i(0) >= 1 && c.i(0) <= 9999);
         }});
    out.push_back({"function TryStrToDate(const S: String; out Value: TDateTime): Boolean;",
                   [](NativeCall &c) {
                       double v;
                       bool ok = parseDateTime(c.s(0), false, &v);
                       if (ok)
                           c.var(1) = Value::real(v, Tag::Date);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back({"function TryStrToDateTime(const S: String; out Value: TDateTime): Boolean;",
                   [](NativeCall &c) {
                       double v;
                       bool ok = parseDateTime(c.s(0), true, &v);
                       if (ok)
                           c.var(1) = Value::real(v, Tag::Date);
                       c.result = Value::boolean(ok);
                   }});
    out.push_back({"function StrToDateDef(const S: String; const Default: TDateTime): TDateTime;",
                   [](NativeCall &c) {
                       double v;
                       retDateV(c, parseDateTime(c.s(0), false, &v) ? v : c.d(1));
                   }});
    out.push_back({"function StrToDateTimeDef(const S: String; const Default: TDateTime): "
                   "TDateTime;",
                   [](NativeCall &c) {
                       double v;
                       retDateV(c, parseDateTime(c.s(0), true, &v) ? v : c.d(1));
                   }});
    out.push_back({"function DateTimeToUnix(const AValue: TDateTime): Int64;", [](NativeCall &c) {
                       // 25569 is Julian day 2440588 (1970-01-01) minus 2415019. Adding 0.5 before
                       // floor rounds to whole seconds, with halves going up.
                       c.result =
                           Value::int64(int64_t(std::floor((c.d(0) - 25569.0) * 86400.0 + 0.5)));
                   }});
    // The reverse mapping: seconds become days, counted from that same day value.
    out.push_back({"function UnixToDateTime(const AValue: Int64): TDateTime;",
                   [](NativeCall &c) { retDateV(c, double(c.i(0)) / 86400.0 + 25569.0); }});
}

} // namespace pascal
