// Text, number and conversion routines, called from scripts.
#include "LibText.h"
#include "LibraryScript.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

using namespace script;
using script::test::LibraryScript;

namespace
{

// One script run and the text that its output must start with.
struct Case {
    const char *statements;
    const char *expected;
};

class LibraryText : public ::testing::Test
{
protected:
    LibraryText() { script.add(textFunctions(script.context)); }
    LibraryScript script;
};

TEST_F(LibraryText, ScriptsGetTheDocumentedResults)
{
    const QString md5OfQuestionMarks = QString::fromLatin1(
        QCryptographicHash::hash("????", QCryptographicHash::Md5).toHex().toUpper());
    EXPECT_EQ(script.run(QStringLiteral("Write(StrToMD5('Тест'))")), md5OfQuestionMarks);

    // Outputs are compared by prefix, so error texts may carry more detail after it. Worked
    // values: RGB puts its first argument in the low byte, so RGB(1, 2, 3) = 1 + 2*256 + 3*65536 =
    // 197121; the IntToHex width is a minimum, so -1 still gives eight digits; StrToCurrency
    // rounds 1234.56785 to four decimals, 1234.5679.
    const Case cases[] = {
        {"Write(StrToMD5('abc'))", "900150983CD24FB0D6963F7D28E17F72"},
        {"Write(HTTPEncode('a b&c=d/é~!$''()*-.@_'))", "a+b%26c%3dd%2f%e9%7e!$'()*-.@_"},
        {"Write(RGB(255, 0, 0), ' ', RGB(0, 0, 255), ' ', RGB(1, 2, 3))", "255 16711680 197121"},
        {"Write(ReplaceStr('aXbXx', 'X', 'yy'), ReplaceStr('abc', '', 'z'))", "ayybyyxabc"},
        {"A := SplitString('a,b;;c', ',;'); Write(Length(A), ':', A[0], A[1], '|', A[2], '|', "
         "A[3])",
         "4:ab||c"},
        {"Write(PosEx('b', 'abcb', 3), PosEx('b', 'abcb'), PosEx('z', 'abc'), PosEx('a', 'a', 5))",
         "4200"},
        {"Write(IntToHex(255, 4), ' ', IntToHex(-1, 2), ' ', IntToHex(10, 0))", "00FF FFFFFFFF A"},
        {"Write(StrToCurrency('1,234.5'), ' ', StrToCurrency('1.234,56785', ',', '.'))",
         "1234.5 1234.5679"},
        {"Write(StrToCurrency('12x'))", "ERROR: '12x' is not a valid floating point value"},
        {"Write(Power(2, 10), ' ', IntPower(2, -1))", "1024 0.5"},
        {"Write(Calculator('2 + 3 * 4'), ' ', Calculator('''a'' + ''b;{c}'''))", "14 ab;{c}"},
        {"Write(Calculator('1); WriteLn(2'))", "ERROR: '1); WriteLn(2' is not an expression"},
        {"Write(ToWords(1234.56))", "One thousand two hundred thirty four dollars and 56 cents"},
        {"Write(ToWordsRu(2, 'rub', 3))", "Два рубля и 000 коп."},
        {"Write(ToWords(21, 'usd', 2, True))", "Twenty one dollar and 00/100 cents"},
        {"S := EncodeString('Hello'); Write(S, ' ', DecodeString(S))", "SGVsbG8= Hello"},
        {"S := EncryptRC5('abcd', 'key'); Write(Length(S), ' ', S <> 'abcd', ' ', "
         "DecryptRC5(S, 'key'), ' ', EncryptRC5('abc', 'key'))",
         "4 TRUE abcd abc"},
        {"M := TMemoryStream.Create; M.WriteString('0123456789'); M.Position := 0; "
         "Write(EncryptStreamRC5(M, 'k'), ' ', M.Position, ' '); M.Position := 0; "
         "S := M.ReadString(10); Write(S <> '0123456789', Copy(S, 9, 2), ' '); "
         "M.Position := 0; Write(DecryptStreamRC5(M, 'k'), ' '); M.Position := 0; "
         "Write(M.ReadString(10)); M.Free",
         "TRUE 8 TRUE89 TRUE 0123456789"},
        {"Write(EncryptFileRC5('/nonexistent/file', 'k'))", "ERROR: Cannot open file"},
        {"Write(DecodeString('***'))", "ERROR: The text is not valid Base64"},
        {"Write(ToWords(-5))", "ERROR: Ошибка преобразования строки в число:"},
    };
    // One declaration list serves every case; cases that use none of these variables still compile
    // with them.
    const QString declarations = QStringLiteral("var A: array of string; S: string; M: "
                                                "TMemoryStream;");
    // In the stream case ten bytes are written, encryption leaves the position at 8 and the last
    // two bytes "89" unchanged, and decryption restores all ten; separately, EncryptRC5 gives
    // 'abc' back as it was.
    for (const Case &c : cases) {
        const QString out = script.run(QString::fromUtf8(c.statements), declarations);
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.expected)))
            << c.statements << "\n  gave: " << out.toStdString();
    }
}

TEST_F(LibraryText, CodePageAndLongLines)
{
    // Under CP1251 each Cyrillic letter becomes one byte written as lowercase %xx, and the space
    // becomes '+'; the script's HTTPEncode, given no code page, uses the one in the context.
    script.context.codePage = QStringLiteral("CP1251");
    EXPECT_EQ(httpEncode(QStringLiteral("Я ж"), script.context.codePage),
              QStringLiteral("%df+%e6"));
    EXPECT_EQ(script.run(QStringLiteral("Write(HTTPEncode('Я'))")), QStringLiteral("%df"));

    // 100 bytes give 136 Base64 characters, split by CRLF after 76 into lines of 76 and 60, so
    // exactly two lines.
    const QString text(100, QLatin1Char('a'));
    const QString encoded = encodeString(text, QStringLiteral("CP1252"));
    const QStringList lines = encoded.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(decodeString(encoded, QStringLiteral("CP1252")), text);
    // A round trip through CP1251 must give back the Cyrillic text unchanged.
    EXPECT_EQ(decodeString(encodeString(QStringLiteral("Привет"), QStringLiteral("CP1251")),
                           QStringLiteral("CP1251")),
              QStringLiteral("Привет"));
}

} // namespace
