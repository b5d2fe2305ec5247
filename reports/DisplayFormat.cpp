/*
 * Turns report values into the text a memo prints, and into the typed value a spreadsheet stores.
 * formatDisplayValue picks a path by DisplayKind. Numbers go through toNumber, then formatNumber,
 * which handles either a picture such as "#,##0.00" or a string of % specifiers; formatSpecifier
 * renders each specifier, with fixed and grouped making the digits. Dates go through toDateTime,
 * then pascal::formatDateTime, and booleans pick one of two comma-separated texts. displayedValue
 * runs the same conversions but returns the value instead of text. Separators are read from
 * pascal::formatSettings() on every call, so output follows whatever settings are current.
 */
#include "reports/DisplayFormat.h"

#include "reports/ReportScript.h"

#include <pascal/formatsettings.h>

#include <QRegularExpression>

#include <cmath>

namespace reports
{

namespace
{

bool toNumber(const QVariant &value, double *out)
{
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        QString t = value.toString().trimmed();
        // Text is read with the configured decimal separator turned into a dot, so with a comma
        // separator "3,5" reads as 3.5.
        t.replace(pascal::formatSettings().decimalSeparator, QLatin1Char('.'));
        *out = t.toDouble(&ok);
        return ok;
    }
    // Date values are refused here, so a date never prints through a number format.
    if (!value.canConvert<double>() || value.typeId() == QMetaType::QDateTime)
        return false;
    *out = value.toDouble(&ok);
    return ok;
}

QString grouped(const QString &digits)
{
    const QChar sep = pascal::formatSettings().thousandSeparator;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // for "1234567" it lands before indices 1 and 4, giving "1,234,567" with a comma
        // separator. A null separator leaves the digits ungrouped.
        if (i > 0 && (n - i) % 3 == 0 && !sep.isNull())
            out += sep;
        out += digits[i];
    }
    return out;
}

QString fixed(double v, int decimals, bool thousands)
{
    // Digits are made from the absolute value with decimals kept within 0 to 18, so the sign can
    // be added once at the end.
    QString t = QString::number(std::abs(v), 'f', std::clamp(decimals, 0, 18));
    QString whole = t.section(QLatin1Char('.'), 0, 0);
    const QString frac = t.section(QLatin1Char('.'), 1);
    if (thousands)
        whole = grouped(whole);
    QString out = whole;
    if (!frac.isEmpty())
        out += pascal::formatSettings().decimalSeparator + frac;
    // The minus sign is added only when a non-zero digit survives rounding: -0.001 at two decimals
    // prints "0.00", not "-0.00".
    const bool negative = v < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

// One "%[-][width][.precision]type" specifier of a Delphi format string.
QString formatSpecifier(double v, QChar type, int width, int precision, bool left)
{
    QString s;
    switch (type.toLower().unicode()) {
    case 'd':
        // 'd' rounds to the nearest integer, and a precision longer than the digits pads with
        // zeros, so "%.5d" of 42 prints "00042".
        s = QString::number(qint64(std::llround(v)));
        if (precision > 0 && s.size() < precision)
            s = s.rightJustified(precision, QLatin1Char('0'));
        break;
    case 'f':
        s = fixed(v, precision < 0 ? 2 : precision, false);
        break;
    case 'n':
        s = fixed(v, precision < 0 ? 2 : precision, true);
        break;
    case 'm':
        s = fixed(v, precision < 0 ? 2 : precision, true);
        break;
    case 'e':
        // For 'e' the precision counts significant digits, one of them before the point, hence
        // precision - 1 after it: "%.3e" of 12345 gives "1.23E+04". Without a precision, 15
        // decimals follow the point.
        s = QString::number(v, 'E', precision < 0 ? 15 : std::max(0, precision - 1));
        s.replace(QLatin1Char('.'), pascal::formatSettings().decimalSeparator);
        break;
    case 'x':
        s = QString::number(qint64(v), 16).toUpper();
        break;
    default: // g, s and anything else: the shortest exact text
        s = ReportScript::displayText(v);
        break;
    }
    // Width pads with spaces, on the right for a '-' flag and else on the left; a result wider
    // than the width is never cut.
    if (width > s.size())
        s = left ? s.leftJustified(width) : s.rightJustified(width);
    return s;
}

QString formatNumber(double v, const QString &format)
{
    if (!format.contains(QLatin1Char('%'))) {
        // A FormatFloat pattern: "#,##0.00" and the like.
        const qsizetype dot = format.indexOf(QLatin1Char('.'));
        // Decimals are the 0 or # characters right after the first dot, so "#,##0.00" gives two,
        // and any comma asks for grouping: 1234.5 prints "1,234.50" with comma and dot separators.
        int decimals = 0;
        if (dot >= 0)
            for (qsizetype i = dot + 1; i < format.size() && (format[i] == QLatin1Char('0') ||
                                                              format[i] == QLatin1Char('#'));
                 ++i)
                ++decimals;
        return fixed(v, decimals, format.contains(QLatin1Char(',')));
    }
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        // "%%" prints one percent sign.
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool left = false;
        if (j < format.size() && format[j] == QLatin1Char('-'))
            left = true, ++j;
        int width = 0, precision = -1;
        while (j < format.size() && format[j].isDigit())
            width = std::min(width * 10 + format[j++].digitValue(), 100);
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < format.size() && format[j].isDigit())
                precision = std::min(precision * 10 + format[j++].digitValue(), 18);
        }
        // A specifier that reaches the end of the format without a type letter ends the output
        // there, and that specifier is dropped.
        if (j >= format.size())
            break;
        // Every specifier formats the same value v, so "R$ %2.2n" prints the literal prefix and
        // then the number.
        out += formatSpecifier(v, format[j], width, precision, left);
        i = j;
    }
    return out;
}

// Dates arrive as date values from MariaDB and as ISO texts from SQLite.
QDateTime toDateTime(const QVariant &value)
{
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        // A string is read first as a date and time from its first 19 characters, so anything
        // after the seconds is ignored; failing that, its first 10 characters are read as a date
        // at midnight. If neither matches, the result is invalid.
        dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt =
                QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    }
    return dt;
}

} // namespace

QVariant displayedValue(const QVariant &value, DisplayKind kind, const QString &format)
{
    // An empty format also gives an invalid result, so the caller keeps the printed text instead.
    if (!value.isValid() || value.isNull() || format.isEmpty())
        return QVariant();
    if (kind == DisplayKind::Numeric) {
        double v;
        // Infinite and NaN numbers give an invalid result as well.
        if (toNumber(value, &v) && std::isfinite(v))
            return v;
    } else if (kind == DisplayKind::DateTime) {
        const QDateTime dt = toDateTime(value);
        if (dt.isValid())
            return dt;
    }
    return QVariant();
}

QString formatDisplayValue(const QVariant &value, DisplayKind kind, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case DisplayKind::Numeric: {
        double v;
        // Without a format or a readable number, the case breaks out to the plain text at the end;
        // the date case below does the same.
        if (format.isEmpty() || !toNumber(value, &v))
            break;
        return formatNumber(v, format);
    }
    case DisplayKind::DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid() || format.isEmpty())
            break;
        return pascal::formatDateTime(format, dt);
    }
    case DisplayKind::Boolean: {
        // The format is "off,on" in that order: "No,Yes" prints "No" for 0 and "Yes" for 2. Any
        // other count of parts prints the value as text.
        const QStringList texts = format.split(QLatin1Char(','));
        if (texts.size() != 2)
            break;
        bool on;
        double v;
        if (value.typeId() == QMetaType::Bool)
            on = value.toBool();
        else if (toNumber(value, &v))
            on = v != 0;
        else
            on = value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return on ? texts[1] : texts[0];
    }
    case DisplayKind::Text:
        break;
    }
    return ReportScript::displayText(value);
}

} // namespace reports
