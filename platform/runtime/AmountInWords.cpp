/*
 * Spells a money amount in English or Russian words. The whole part is put into a 12-character
 * right-aligned field and read as four groups of three digits. Each group is spelled with its
 * scale word, and the last two digits pick the currency word. An optional fraction follows as
 * digits, optionally over a power of ten, with the currency's fraction word. Unknown currencies
 * get no words, and invalid or out-of-range input throws AmountInWordsError.
 */
#include "runtime/AmountInWords.h"

#include <cmath>

namespace platform
{

namespace
{

// Suffixes appended after the number, each with its leading blank: the form for 1, the form for 2
// to 4, the form for everything else, and two forms for the fraction.
struct CurrencyWords {
    const char *one;
    const char *twoToFour;
    const char *other;
    const char *fractionOne;
    const char *fractionOther;
};

constexpr CurrencyWords noWords{"", "", "", "", ""};

// Only usd and rub are known, matched without regard to case. Any other name gives empty suffixes,
// and the number stands alone.
CurrencyWords currencyWords(const QString &name, WordsLanguage language)
{
    const bool usd = name.compare(QLatin1String("usd"), Qt::CaseInsensitive) == 0;
    const bool rub = name.compare(QLatin1String("rub"), Qt::CaseInsensitive) == 0;
    if (language == WordsLanguage::English) {
        if (usd)
            return {" dollar", " dollars", " dollars", " cent", " cents"};
        if (rub)
            return {" ruble", " rubles", " rubles", " kopek", " kopek"};
    } else {
        if (usd)
            return {" доллар", " доллара", " долларов", " цент", " центов"};
        if (rub)
            return {" рубль", " рубля", " рублей", " коп.", " коп."};
    }
    return noWords;
}

const char *const englishUnits[] = {"",     "one", "two",   "three", "four",
                                    "five", "six", "seven", "eight", "nine"};
const char *const russianUnits[] = {"",     "один",  "два",  "три",    "четыре",
                                    "пять", "шесть", "семь", "восемь", "девять"};

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// One group of three digits with its scale (0 units, 1 thousands, 2 millions, 3 milliards).
QString englishGroup(int h, int t, int u, int scale)
{
    QString out;
    if (h > 0)
        out += u8(englishUnits[h]) + QStringLiteral(" hundred ");
    QString units;
    if (t == 1) {
        static const char *const teens[] = {"ten ",     "eleven ", "twelwe ", "thirteen ", "",
                                            "fifteen ", "",        "",        "eighteen ", ""};
        // A teens entry with text is used as it stands. For an empty entry the unit gets "teen",
        // so u = 6 gives "sixteen ".
        out += *teens[u] ? u8(teens[u]) : u8(englishUnits[u]) + QStringLiteral("teen ");
    } else {
        static const char *const tens[] = {"",       "", "twenty ", "thirty ", "",
                                           "fifty ", "", "",        "eighty ", ""};
        if (t > 1)
            out += *tens[t] ? u8(tens[t]) : u8(englishUnits[t]) + QStringLiteral("ty ");
        if (u > 0)
            units = u8(englishUnits[u]) + QStringLiteral(" ");
    }
    static const char *const scales[] = {"", "thousand", "million", "milliard"};
    return out + units + u8(scales[scale]) + QStringLiteral(" ");
}

QString russianGroup(int h, int t, int u, int scale)
{
    QString out;
    if (h == 1)
        out += u8("сто ");
    else if (h == 2)
        out += u8("двести ");
    else if (h == 3 || h == 4)
        out += u8(russianUnits[h]) + u8("ста ");
    else if (h >= 5)
        out += u8(russianUnits[h]) + u8("сот ");

    QString units;
    if (t == 1) {
        if (u == 0)
            out += u8("десять ");
        else if (u == 2)
            out += u8("двенадцать ");
        else if (u == 1 || u == 3)
            out += u8(russianUnits[u]) + u8("надцать ");
        else
            out += u8(russianUnits[u]).chopped(1) + u8("надцать ");
    } else {
        if (t == 2 || t == 3)
            out += u8(russianUnits[t]) + u8("дцать ");
        else if (t == 4)
            out += u8("сорок ");
        else if (t >= 5 && t <= 8)
            out += u8(russianUnits[t]) + u8("десят ");
        else if (t == 9)
            out += u8("девяносто ");
        if (u > 0)
            units = u8(russianUnits[u]) + QStringLiteral(" ");
    }

    // After 11 to 19 and after units 0 or 5 to 9 the plural form is used, so 25 000 gives "пять
    // тысяч". Thousands are feminine, so units 1 and 2 are replaced outright: 22 000 gives
    // "двадцать две тысячи".
    const bool many = t == 1 || u == 0 || u > 4;
    if (scale == 1) {
        if (many)
            units += u8("тысяч");
        else if (u == 1)
            units = u8("одна тысяча");
        else if (u == 2)
            units = u8("две тысячи");
        else
            units += u8("тысячи");
    } else if (scale >= 2) {
        // A unit of 1 keeps the bare word, 2 to 4 add "а", and the rest add "ов", so 3 000 000
        // gives "три миллиона".
        units += u8(scale == 2 ? "миллион" : "миллиард");
        if (many)
            units += u8("ов");
        else if (u >= 2)
            units += u8("а");
    }
    return out + units + QStringLiteral(" ");
}

// A digit of the whole part's text, where a blank counts as 0.
int digitAt(const QString &w, int i)
{
    const QChar c = w[i];
    if (c == QLatin1Char(' '))
        return 0;
    if (c.isDigit() && c.unicode() < 128)
        return c.unicode() - '0';
    // The reported position is i % 3 + 1, the digit's place within its three-digit group.
    throw AmountInWordsError((u8("Ошибка преобразования строки в число:\r") + c + u8("в позиции ") +
                              QString::number(i % 3 + 1) + QStringLiteral("."))
                                 .toStdString());
}

// The whole part, 12 characters right-aligned.
QString spellWhole(const QString &w, WordsLanguage language)
{
    const bool english = language == WordsLanguage::English;
    // A whole part of exactly 0 gets a single word; walking the groups would give an empty string.
    if (w.trimmed() == QLatin1String("0"))
        return u8(english ? "null" : "ноль");
    QString out;
    for (int group = 0; group < 4; ++group) {
        const int h = digitAt(w, group * 3);
        const int t = digitAt(w, group * 3 + 1);
        const int u = digitAt(w, group * 3 + 2);
        if (h == 0 && t == 0 && u == 0)
            continue;
        const int scale = 3 - group;
        out += english ? englishGroup(h, t, u, scale) : russianGroup(h, t, u, scale);
    }
    return out;
}

QString capitalised(const QString &text, WordsLanguage language)
{
    if (text.isEmpty())
        return text;
    // These are the letters that spelled text can start with. Text starting with anything else is
    // returned unchanged.
    const QString from = language == WordsLanguage::English ? u8("otfsen") : u8("одтчпшсвн");
    if (!from.contains(text[0]))
        return text;
    return text[0].toUpper() + text.mid(1);
}

} // namespace

QString amountInWords(double value, const QString &currency, int decimals, bool fraction,
                      WordsLanguage language)
{
    if (!std::isfinite(value))
        throw AmountInWordsError("The amount is not a number");
    // trunc can return -0.0; adding 0.0 turns it into +0.0.
    const double whole = std::trunc(value) + 0.0; // no "-0"
    if (std::fabs(whole) >= 1e12)
        throw AmountInWordsError("The amount is too large to spell (a thousand milliards or more)");

    // The whole part right-aligned in 12 characters; a minus sign there is not a digit and
    // fails as a conversion error.
    // An amount between -1 and 0 has a whole part of 0 but is negative all the same.
    QString wholeText = QString::number(whole, 'f', 0);
    // For example, -0.5 has a whole part that prints "0". The minus is prepended so that digitAt
    // throws instead of spelling zero.
    if (value < 0 && !wholeText.startsWith(u'-'))
        wholeText.prepend(u'-');
    const QString w = wholeText.rightJustified(12, QLatin1Char(' '));
    // Under 1e12 only a sign can exceed 12 characters: -999999999999 becomes 13 and is refused
    // here.
    if (w.size() > 12)
        throw AmountInWordsError("The amount is too large to spell");
    const QString spelled = capitalised(spellWhole(w, language), language).trimmed();

    const CurrencyWords words = currencyWords(currency, language);
    // The last two digits choose the currency form: 21 takes the one form, 23 the 2-to-4 form, and
    // 11 to 14 or 25 the other form.
    const int tensDigit = w[10] == QLatin1Char('1') ? 1 : 0;
    const int unitsDigit = w[11].isDigit() ? w[11].unicode() - '0' : 0;
    const char *wholeWord = words.other;
    if (tensDigit != 1 && unitsDigit >= 1 && unitsDigit <= 4)
        wholeWord = unitsDigit == 1 ? words.one : words.twoToFour;
    QString out = spelled + u8(wholeWord);

    if (decimals >= 2 && decimals <= 6) {
        // The fraction digits come from the value's rounded text. For example, 12.5 with decimals
        // 2 gives "12.50" and digits "50". Decimals outside 2 to 6 leave the fraction out.
        const QString v = QString::number(value, 'f', decimals);
        const QString digits = v.right(decimals);
        out += u8(language == WordsLanguage::English ? " and " : " и ") + digits;
        if (fraction)
            out += QStringLiteral("/1") + QString(decimals, QLatin1Char('0'));
        // The singular word is used only when the digits are zeros ending in a single 1, such as
        // "01" for two decimals; "21" still takes the plural.
        const bool one = digits == QString(decimals - 1, QLatin1Char('0')) + QLatin1Char('1');
        out += u8(one ? words.fractionOne : words.fractionOther);
    }
    return out;
}

} // namespace platform
