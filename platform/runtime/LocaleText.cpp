/*
 * Reads and writes numbers against the script engine's format settings and hands date-time
 * patterns to its formatter. Number output works on decimal digit strings rather than on doubles:
 * decimalDigits splits a value into digits and a point position, roundDigits rounds that string at
 * a decimal place, and FormatNumberPattern or GeneralNumberText lays the digits out. Parsing first
 * rewrites the text into a plain form with '.' and then converts it.
 */
#include "runtime/LocaleText.h"

#include <cmath>

namespace platform
{

namespace
{

// The decimal digits of |value| (no leading zeros, at least one digit) and the position of
// the decimal point counted from the first digit, for `significant` digits.
struct Digits {
    QString digits;
    int point = 0;
};

Digits decimalDigits(double value, int significant)
{
    // Scientific notation with significant-1 digits after the point holds exactly `significant`
    // digits: 1234.5 with 5 gives "1.2345e+03", so the digits are "12345" and the point is 3+1=4.
    const QString e = QString::number(std::fabs(value), 'e', significant - 1);
    const qsizetype ePos = e.indexOf(u'e');
    Digits d;
    d.digits = e.left(ePos).remove(u'.');
    d.point = e.mid(ePos + 1).toInt() + 1;
    return d;
}

// Rounds a digit string to `keep` digits, half away from zero; the point moves when a carry
// runs through all digits.
Digits roundDigits(Digits d, int keep)
{
    // A negative keep means the rounding place lies more than one place left of the first digit,
    // so the value rounds to 0; for example, 0.0004 to two decimals has point -3 and keep -1.
    if (keep < 0)
        return Digits{QStringLiteral("0"), 1};
    if (keep >= d.digits.size())
        return d;
    const bool up = d.digits[keep] >= u'5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = d.digits.size() - 1;
        // Carry example: 9.95 to one decimal has digits "995" and keep 2. Truncating leaves "99",
        // the carry turns both digits into 0, and the prepended 1 gives "100" with the point moved
        // from 1 to 2, which reads as 10.0.
        while (i >= 0 && d.digits[i] == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        } else {
            // With keep 0 the digits are empty, so a round-up always lands here: 0.006 to two
            // decimals becomes "1" with point -1, which is 0.01.
            d.digits.prepend(u'1');
            ++d.point;
        }
    }
    return d;
}

QString groupThousands(const QString &integerPart, QChar separator)
{
    QString out;
    const qsizetype n = integerPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before every digit that has a multiple of three digits after it:
        // "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integerPart[i];
    }
    return out;
}

} // namespace

std::optional<double> ParseUserNumber(const QString &text, const pascal::FormatSettings &format)
{
    const QString t = text.trimmed();
    QString plain;
    bool digits = false;
    bool exponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits are accepted. The separator may appear once and only before an
        // exponent, a sign only first or right after e, and e only once after a digit. Thousands
        // separators and inner blanks fall through to the rejecting branch.
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            digits = true;
        } else if (c == format.decimalSeparator && !plain.contains(u'.') && !exponent) {
            plain += u'.';
        } else if ((c == u'+' || c == u'-') && (plain.isEmpty() || plain.back() == u'e')) {
            plain += c;
        } else if ((c == u'e' || c == u'E') && digits && !exponent) {
            plain += u'e';
            exponent = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || plain.back() == u'e' || plain.back() == u'+' || plain.back() == u'-')
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> ParseAnyNumber(const QString &text, const pascal::FormatSettings &format)
{
    if (const auto v = ParseUserNumber(text, format))
        return v;
    QString swapped = text;
    // With ',' as the user's separator, the stored text "3.25" fails the first parse, becomes
    // "3,25" and then reads as 3.25.
    for (QChar &c : swapped) {
        if (c == u'.')
            c = u',';
        else if (c == u',')
            c = u'.';
    }
    return ParseUserNumber(swapped, format);
}

QString FormatNumberPattern(double value, const QString &pattern,
                            const pascal::FormatSettings &format)
{
    if (!std::isfinite(value))
        return GeneralNumberText(value, format);
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    // "#,##0.00" gives decimals 2 and grouping, since its ',' lies before the '.'; a pattern with
    // no '.' has no decimals.
    const bool grouping = pattern.left(point < 0 ? pattern.size() : point).contains(u',');

    // Eighteen significant digits, as the decimal expansion of the double, before rounding.
    Digits d = value == 0 ? Digits{QStringLiteral("0"), 1} : decimalDigits(value, 18);
    d = roundDigits(d, d.point + decimals);
    QString all = d.digits;
    // Pad so that there are digits for every integer and decimal place.
    if (d.point <= 0) {
        all.prepend(QString(1 - d.point, u'0'));
        d.point = 1;
    }
    if (all.size() < d.point + decimals)
        all += QString(d.point + decimals - all.size(), u'0');
    QString integerPart = all.left(d.point);
    while (integerPart.size() > 1 && integerPart[0] == u'0')
        integerPart.remove(0, 1);
    const QString fraction = all.mid(d.point, decimals);
    // A negative value that rounds to all zeros prints without a sign, so -0.001 under "0.00"
    // shows "0.00".
    bool zero = true;
    for (QChar digit : integerPart + fraction)
        zero = zero && digit == u'0';

    QString out = grouping ? groupThousands(integerPart, format.thousandSeparator) : integerPart;
    if (decimals > 0)
        out += format.decimalSeparator + fraction;
    if (value < 0 && !zero)
        out.prepend(u'-');
    return out;
}

QString GeneralNumberText(double value, const pascal::FormatSettings &format)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    Digits d = decimalDigits(value, 15);
    while (d.digits.size() > 1 && d.digits.back() == u'0')
        d.digits.chop(1);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const QChar sep = format.decimalSeparator;
    // 1.5e20 has digits "15" and point 21, so it prints as "1.5E20"; 0.000001 has point -5 and
    // prints as "1E-6", while 0.00001 (point -4) stays plain.
    if (d.point > 15 || d.point < -4) {
        QString out = sign + d.digits[0];
        if (d.digits.size() > 1)
            out += sep + d.digits.mid(1);
        const int exponent = d.point - 1;
        return out + u'E' + (exponent < 0 ? QStringLiteral("-") : QString()) +
               QString::number(std::abs(exponent));
    }
    // 0.00012 has point -3: "0" and the separator, then three zeros, then "12".
    if (d.point <= 0)
        return sign + u'0' + sep + QString(-d.point, u'0') + d.digits;
    if (d.point >= d.digits.size())
        return sign + d.digits + QString(d.point - d.digits.size(), u'0');
    return sign + d.digits.left(d.point) + sep + d.digits.mid(d.point);
}

QString FormatDateTimePattern(const QDateTime &value, const QString &pattern)
{
    return pascal::formatDateTime(pattern, value);
}

QString DateText(const QDateTime &value)
{
    return FormatDateTimePattern(value, pascal::formatSettings().shortDateFormat);
}

QString TimeText(const QDateTime &value)
{
    return FormatDateTimePattern(value, pascal::formatSettings().longTimeFormat);
}

QString DateTimeText(const QDateTime &value)
{
    QString text = DateText(value);
    // QTime comparison includes milliseconds, so only an exact midnight drops the time.
    if (value.time() != QTime(0, 0))
        text += u' ' + TimeText(value);
    return text;
}

} // namespace platform
