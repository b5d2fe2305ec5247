/*
 * Turns doubles into text and back, with a decimal separator the caller gives. GeneralNumber
 * chooses plain or scientific form from 15 rounded significant digits. FixedNumber rounds to a
 * count of decimals and can group thousands. ParseNumber reads text after swapping the separator
 * for a dot.
 */
#include "NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace controls {

QString GeneralNumber(double value, QChar decimalSeparator)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    // 15 significant digits decide both the digits and the exponent after rounding.
    const QString sci = QString::number(value, 'e', 14); // d.dddddddddddddde±XX
    const qsizetype e = sci.indexOf(u'e');
    const int exponent = sci.mid(e + 1).toInt();
    const bool negative = sci.startsWith(u'-');
    // For 1234.5 the scientific text is 1.23450000000000e+03, which gives exponent 3 and the
    // digits 123450000000000, trimmed below to 12345.
    QString digits = sci.left(e).remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    // Exponent 3 goes to the plain branch, where intDigits 4 splits 12345 into 1234 and 5. A value
    // of 0.000001 has exponent -6 and comes out as 1E-6.
    if (exponent >= 15 || exponent < -5) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += decimalSeparator + digits.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        out = QStringLiteral("0") + decimalSeparator + QString(-exponent - 1, u'0') + digits;
    } else {
        const qsizetype intDigits = exponent + 1;
        if (digits.size() <= intDigits)
            out = digits + QString(intDigits - digits.size(), u'0');
        else
            out = digits.left(intDigits) + decimalSeparator + digits.mid(intDigits);
    }
    return negative ? u'-' + out : out;
}

QString FixedNumber(double value, int decimals, bool grouping,
                    const platform::FormatSettings &format)
{
    decimals = qBound(0, decimals, 18);
    QString text = QString::number(value, 'f', decimals);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    const QString fraction = text.section(u'.', 1);
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, format.ThousandSeparator);
    QString out = whole;
    if (decimals > 0)
        out += format.DecimalSeparator + fraction;
    // A value that rounds to zero shows no minus sign.
    const bool allZero = QString(out).remove(QRegularExpression(QStringLiteral("[^1-9]"))).isEmpty();
    return negative && !allZero ? u'-' + out : out;
}

std::optional<double> ParseNumber(const QString &text, QChar decimalSeparator)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (decimalSeparator != u'.') {
        // With a comma as separator, any dot makes the text no number, so 1.5 is refused rather
        // than read as one and a half.
        if (t.contains(u'.'))
            return std::nullopt;
        t.replace(decimalSeparator, u'.');
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace controls
