/*
 * Parses and checks the plain texts that project files hold: integers, booleans and identifier
 * names.
 */
#include "project/ValueText.h"

namespace project {

std::optional<int> ParseInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        // Only ASCII digits count, so a digit of another script ends the parse with no value.
        const int digit = QChar(text[i]).isDigit() && text[i].unicode() < 128
                              ? text[i].unicode() - u'0'
                          : (base == 16 && text[i].toLower() >= u'a' && text[i].toLower() <= u'f')
                              ? text[i].toLower().unicode() - u'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // The range check runs after each digit, so the running value never leaves qint64. Decimal
        // allows up to 2147483648 here so that "-2147483648" can still read.
        value = value * base + digit;
        // Hexadecimal spans the unsigned range, so $FFFFFFFF reads as -1.
        if (value > (base == 16 ? qint64(0xFFFFFFFF) : qint64(0x80000000)))
            return std::nullopt;
    }
    // Hexadecimal wraps into 32 bits before the sign is applied: "-$1F" reads as 31 and then
    // becomes -31.
    if (base == 16)
        value = qint64(qint32(quint32(value)));
    if (negative)
        value = -value;
    // Decimal "2147483648" gets through the loop but fails here unless it was negated.
    if (value > 0x7FFFFFFF || value < -qint64(0x80000000))
        return std::nullopt;
    return int(value);
}

int ToInteger(const QString &text, int defaultValue)
{
    return ParseInteger(text).value_or(defaultValue);
}

bool ToBoolean(const QString &text, bool defaultValue)
{
    // The words are compared first, so "TRUE" is true and "2" is true through the integer rule,
    // while "yes" gives the default.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const auto v = ParseInteger(text);
    return v ? *v != 0 : defaultValue;
}

bool IsIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Letters of any script, as the script language's names (a control may be named
    // "сheck_Task_Status" with a Cyrillic first letter).
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = c.isLetter() || c == u'_';
        // isNumber also accepts digits of other scripts, but never as the first character.
        if (!(letter || (i > 0 && c.isNumber())))
            return false;
    }
    return true;
}

} // namespace project
