/*
 * Builds the user's format settings from the system locale. Each separator is the first character
 * of the locale's string, or a default when that string is empty. The date and time patterns are
 * converted to the program's notation, and the date and time separators are then read from those
 * converted patterns, so the patterns must be set first.
 */
#include "runtime/FormatSettings.h"

#include <QLocale>

namespace platform {

namespace {

// Turns a locale's date or time pattern into the program's notation: months as m, minutes
// as n.
QString programPattern(const QString &qtPattern, bool time)
{
    QString out;
    // In time patterns Qt's m becomes n, and AM/PM and time-zone letters are dropped: "HH:mm:ss t"
    // gives "hh:nn:ss ", which trimming turns into "hh:nn:ss".
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == u'M')
            out += u'm';
        else if (c == u'm' && time)
            out += u'n';
        else if (c == u'H')
            out += u'h';
        else if (c == u'A' || c == u'a' || c == u't')
            continue;
        else
            out += c;
    }
    return out.trimmed();
}

QChar firstSeparator(const QString &pattern, QChar fallback)
{
    // The first non-letter wins: "dd.mm.yyyy" gives '.'.
    for (QChar c : pattern)
        if (!c.isLetter())
            return c;
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings f;
    f.DecimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint()[0];
    f.ThousandSeparator =
        locale.groupSeparator().isEmpty() ? QChar(u',') : locale.groupSeparator()[0];
    f.ShortDateFormat = programPattern(locale.dateFormat(QLocale::ShortFormat), false);
    f.LongTimeFormat = programPattern(locale.timeFormat(QLocale::LongFormat).section(u' ', 0, 0),
                                      true);
    f.DateSeparator = firstSeparator(f.ShortDateFormat, u'/');
    f.TimeSeparator = firstSeparator(f.LongTimeFormat, u':');
    return f;
}

} // namespace platform
