// The exact algorithms of the script library: amounts in words, RC5, regular expressions.
#include "AmountInWords.h"
#include "Rc5.h"
#include "RegExp.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace script;

namespace
{

// Turns UTF-8 literals into QString, so the Cyrillic texts and currency names compare correctly.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// One call of amountInWords, with its arguments and the exact text expected back.
struct WordsCase {
    double value;
    const char *currency;
    int decimals;
    bool fraction;
    WordsLanguage language;
    const char *expected;
};

TEST(AmountInWords, DocumentedTexts)
{
    const auto en = WordsLanguage::English;
    const auto ru = WordsLanguage::Russian;
    // Currency names are matched regardless of case ("USD"), and the language is chosen
    // independently of the currency (rub in English). With fraction set, cents are written over a
    // power of ten matching the decimals: 1.5 with 3 decimals gives 500/1000. The cases with 0, 1
    // and 7 decimals expect no cents part at all, and eur expects no unit words.
    const WordsCase cases[] = {
        {1234.56, "usd", 2, false, en, "One thousand two hundred thirty four dollars and 56 cents"},
        {1234.56, "rub", 2, false, ru, "Одна тысяча двести тридцать четыре рубля и 56 коп."},
        {21000, "usd", 2, false, ru, "Двадцать одна тысяча долларов и 00 центов"},
        {5000000, "rub", 2, false, ru, "Пять миллионов рублей и 00 коп."},
        {2000000, "rub", 2, false, ru, "Два миллиона рублей и 00 коп."},
        {21, "usd", 2, false, en, "Twenty one dollar and 00 cents"},
        {12, "usd", 2, false, en, "Twelwe dollars and 00 cents"},
        {40, "usd", 2, false, en, "Fourty dollars and 00 cents"},
        {1000000000, "usd", 2, false, en, "One milliard dollars and 00 cents"},
        {0.01, "usd", 2, false, en, "Null dollars and 01 cent"},
        {1.5, "usd", 2, true, en, "One dollar and 50/100 cents"},
        {1.5, "usd", 3, true, en, "One dollar and 500/1000 cents"},
        {1.5, "usd", 3, false, en, "One dollar and 500 cents"},
        {1.5, "usd", 0, false, en, "One dollar"},
        {1, "usd", 4, false, en, "One dollar and 0000 cents"},
        {2, "rub", 3, false, ru, "Два рубля и 000 коп."},
        {5, "eur", 2, false, en, "Five and 00"},
        {0, "rub", 2, false, ru, "Ноль рублей и 00 коп."},
        // every teen, ten and hundred word
        {11, "USD", 2, false, en, "Eleven dollars and 00 cents"},
        {14.5, "usd", 1, false, en, "Fourteen dollars"},
        {919, "usd", 7, false, en, "Nine hundred nineteen dollars"},
        {76, "rub", 2, false, en, "Seventy six rubles and 00 kopek"},
        {113, "rub", 2, false, ru, "Сто тринадцать рублей и 00 коп."},
        {314, "rub", 2, false, ru, "Триста четырнадцать рублей и 00 коп."},
        {411, "rub", 2, false, ru, "Четыреста одиннадцать рублей и 00 коп."},
        {512, "rub", 2, false, ru, "Пятьсот двенадцать рублей и 00 коп."},
        {291, "rub", 2, false, ru, "Двести девяносто один рубль и 00 коп."},
        {48, "rub", 2, false, ru, "Сорок восемь рублей и 00 коп."},
        {67, "usd", 2, false, ru, "Шестьдесят семь долларов и 00 центов"},
        {3002, "usd", 2, false, ru, "Три тысячи два доллара и 00 центов"},
        {2001, "usd", 2, false, ru, "Две тысячи один доллар и 00 центов"},
        {11000, "rub", 2, false, ru, "Одиннадцать тысяч рублей и 00 коп."},
        {1001000, "rub", 2, false, ru, "Один миллион одна тысяча рублей и 00 коп."},
        {3000000000.0, "rub", 2, false, ru, "Три миллиарда рублей и 00 коп."},
        {0.01, "usd", 2, false, ru, "Ноль долларов и 01 цент"},
        {0.001, "usd", 3, true, en, "Null dollars and 001/1000 cent"},
        {1.000001, "rub", 6, false, en, "One ruble and 000001 kopek"},
        {999999999999.0, "usd", 0, false, en,
         "Nine hundred ninety nine milliard nine hundred ninety nine million nine hundred "
         "ninety nine thousand nine hundred ninety nine dollars"},
    };
    // A failing case prints its value and expected text, so it can be told apart from the others.
    for (const WordsCase &c : cases)
        EXPECT_EQ(amountInWords(c.value, u8(c.currency), c.decimals, c.fraction, c.language),
                  u8(c.expected))
            << c.value << " " << c.expected;
}

TEST(AmountInWords, AmountsThatCannotBeSpelledFailClearly)
{
    // A negative amount fails with the conversion error, also one between -1 and 0.
    for (double v : {-5.0, -0.5, -0.4, -0.001, 1e12, 1e300})
        for (int decimals : {0, 2})
            EXPECT_THROW(amountInWords(v, u8("usd"), decimals, false, WordsLanguage::English),
                         AmountInWordsError)
                << v;
    // The message text is checked for -0.5 only. If nothing were thrown here this block would
    // check nothing, but the loop above already demands a throw.
    try {
        amountInWords(-0.5, u8("usd"), 2, false, WordsLanguage::English);
    } catch (const AmountInWordsError &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  u8("Ошибка преобразования строки в число:\r-в позиции 2."));
    }
    // Negative zero is not treated as negative and spells like zero.
    EXPECT_EQ(amountInWords(-0.0, u8("usd"), 0, false, WordsLanguage::English), u8("Null dollars"));
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Known answers for a 16-byte buffer processed as two 8-byte blocks, with the key turned into
// bytes through the given code page. Decrypting in place must then restore the input.
TEST(Rc5, KnownBlocksAndKeyPreparation)
{
    struct Case {
        QString key;
        const char *codePage;
        const char *first;
        const char *second;
    };
    const Case cases[] = {
        {u8("secret"), "CP1252", "27984f23a4493b77", "e19c7d9bd7f40a86"},
        {QString(64, QLatin1Char('K')), "CP1252", "23450b289ebdd917", "d359cc40649b0b77"},
        {u8("При"), "CP1251", "a1ce2edcdc932b5d", "0b9464a6e49ef7c8"},
    };
    for (const Case &c : cases) {
        QByteArray data = hex("000102030405060708090a0b0c0d0e0f");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(rc5ProcessDevice(buffer, c.key, u8(c.codePage), true));
        EXPECT_EQ(data.toHex(), QByteArray(c.first) + c.second) << c.key.toStdString();
        // The buffer is not rewound before this call, yet decryption restores it, so the device is
        // processed from its start whatever its position.
        ASSERT_TRUE(rc5ProcessDevice(buffer, c.key, u8(c.codePage), false));
        EXPECT_EQ(data, hex("000102030405060708090a0b0c0d0e0f"));
    }
    // A short key is the same as the key repeated to 64 bytes.
    const QString text = u8("eight ch");
    // A key shorter than 64 bytes is repeated: "abc" 22 times is 66 characters, and the first 64
    // are kept.
    EXPECT_EQ(rc5ProcessText(text, u8("abc"), u8("CP1252"), true),
              rc5ProcessText(text, QString(u8("abc")).repeated(22).left(64), u8("CP1252"), true));
}

// The 13-byte file is one full 8-byte block plus a 5-byte tail. Only the block is encrypted; the
// tail stays as it was.
TEST(Rc5, FileTailEmptyKeyAndTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thirteen.bin"));
    const QByteArray original = "0123456789abc";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rc5ProcessDevice(f, u8("key"), u8("CP1252"), true));
    f.seek(0);
    const QByteArray encrypted = f.readAll();
    EXPECT_NE(encrypted.left(8), original.left(8));
    EXPECT_EQ(encrypted.mid(8), original.mid(8));
    // Decrypting with the wrong key gives different bytes. Encrypting again with that key and then
    // decrypting with the right one restores the original, so the two directions undo each other.
    ASSERT_TRUE(rc5ProcessDevice(f, u8("other"), u8("CP1252"), false));
    f.seek(0);
    EXPECT_NE(f.readAll(), original);
    ASSERT_TRUE(rc5ProcessDevice(f, u8("other"), u8("CP1252"), true));
    ASSERT_TRUE(rc5ProcessDevice(f, u8("key"), u8("CP1252"), false));
    f.seek(0);
    EXPECT_EQ(f.readAll(), original);

    // An empty key leaves the data untouched, and the position ends at 13.
    ASSERT_TRUE(rc5ProcessDevice(f, QString(), u8("CP1252"), true));
    EXPECT_EQ(f.pos(), 13);
    f.seek(0);
    EXPECT_EQ(f.readAll(), original);

    const QString three = u8("abc"), four = u8("abcd");
    // A 3-character text comes back unchanged. A 4-character text changes but keeps its length,
    // and decrypts back to the original.
    EXPECT_EQ(rc5ProcessText(three, u8("key"), u8("CP1252"), true), three);
    const QString sealed = rc5ProcessText(four, u8("key"), u8("CP1252"), true);
    EXPECT_EQ(sealed.size(), 4);
    EXPECT_NE(sealed, four);
    EXPECT_EQ(rc5ProcessText(sealed, u8("key"), u8("CP1252"), false), four);
    EXPECT_EQ(rc5ProcessText(four, QString(), u8("CP1252"), true), four);
}

// Collects each match as a list: the whole match first, then its groups.
QList<QStringList> allMatches(const char *expression, const char *input)
{
    const RegExpPattern p(u8(expression));
    QList<QStringList> out;
    for (const QStringList &m : p.matchAll(u8(input)))
        out << m;
    return out;
}

TEST(RegExp, MatchesAndGroups)
{
    struct Case {
        const char *expression;
        const char *input;
        QList<QStringList> expected;
    };
    // A group that did not take part inside the match reads as empty, and unset groups after the
    // last set one are dropped ("a" gives one entry only). "x*" on two characters yields three
    // empty matches, one per character position including the end. Without (?m), ^.+$ fails
    // because the dot does not cross the line break. A named group is also numbered like the
    // others.
    const Case cases[] = {
        {"(\\d+)-(\\d+)", "10-20 30-40", {{"10-20", "10", "20"}, {"30-40", "30", "40"}}},
        {"(a)|(b)", "b", {{"b", "", "b"}}},
        {"(a)|(b)", "a", {{"a", "a"}}},
        {"\\w+", "x y", {{"x"}, {"y"}}},
        {"(\\S)(\\S+)", "Привет мир", {{"Привет", "П", "ривет"}, {"мир", "м", "ир"}}},
        {"([а-я])я", "Бяая", {{"ая", "а"}}},
        {"\\w+", "Привет", {}}, // \w stays ASCII, as PCRE has it without UCP
        {"x*", "ая", {{""}, {""}, {""}}},
        {"^.+$", "one\r\ntwo", {}},
        {"(?m)^\\w+$", "one\r\ntwo\xc2\x85three", {{"one"}, {"two"}, {"three"}}},
        {"(?<year>\\d{4})-(\\d\\d)", "2024-05", {{"2024-05", "2024", "05"}}},
        {"no", "text", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(allMatches(c.expression, c.input), c.expected) << c.expression;
}

TEST(RegExp, ErrorsAndTheObject)
{
    // An unclosed group is rejected when the pattern is built, and the message gives the offset.
    try {
        RegExpPattern p(u8("ab(c"));
        FAIL();
    } catch (const RegExpError &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith(u8("Error in regular expression at offset 4: ")))
            << e.what();
    }
    try {
        RegExpPattern p{QString()};
        FAIL();
    } catch (const RegExpError &e) {
        EXPECT_STREQ(e.what(), "A regular expression specified in RegEx is required");
    }

    // execNext fails before any input has been set. After exec, execNext keeps searching the text
    // it started on even when inputString changes, and a failed exec leaves the last match lines
    // in place.
    RegExpObject o(u8("(\\d+)-(\\d+)"));
    EXPECT_FALSE(o.execNext());
    o.inputString = u8("10-20 30-40");
    ASSERT_TRUE(o.exec());
    EXPECT_EQ(o.matchLines(), QStringList({"10-20", "10", "20"}));
    o.inputString = u8("nothing");
    ASSERT_TRUE(o.execNext());
    EXPECT_EQ(o.matchLines(), QStringList({"30-40", "30", "40"}));
    EXPECT_FALSE(o.execNext());
    EXPECT_FALSE(o.exec());
    EXPECT_EQ(o.matchLines(), QStringList({"30-40", "30", "40"}));

    // A long text with a match at every character is searched in one pass.
    const auto every = RegExpPattern(u8("Ж")).matchAll(QString(100000, QChar(0x416)));
    EXPECT_EQ(every.size(), 100000u);

    // More groups than there is room for: the first 99 are reported.
    const QString many = QStringLiteral("(a)").repeated(120);
    // With 120 groups, the match reports 100 entries: the whole match plus the first 99 groups.
    const auto m = RegExpPattern(many).matchAll(QString(120, QLatin1Char('a')));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].size(), 100);
}

} // namespace
