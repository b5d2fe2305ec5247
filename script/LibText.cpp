/*
 * Implements the text, number and conversion routines that scripts call, and textFunctions binds
 * each one to a script name. Handlers read their arguments from pascal::Call and set one result.
 * Routines that can refuse their input throw TextError, and guarded turns that into a script
 * exception. Routines that turn text into bytes use the code page of the LibraryContext that the
 * handlers capture by pointer, so that context must outlive the returned handlers. Calculator
 * compiles a single expression in a fresh engine that has limits set.
 */
#include "LibText.h"

#include "AmountInWords.h"
#include "CodePage.h"
#include "ObjectHandles.h"
#include "Rc5.h"

#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace script
{

namespace
{

// The message is carried as UTF-8 bytes so that guarded can rebuild the QString with fromUtf8 and
// lose no characters.
[[noreturn]] void fail(const QString &message)
{
    throw TextError(message.toStdString());
}

// Runs body and turns the library's own errors into script exceptions.
template <typename Body> void guarded(pascal::Call &c, Body &&body)
{
    // Only TextError and AmountInWordsError are caught here. Any other exception thrown by body
    // passes on to whoever called the handler.
    try {
        body();
    } catch (const TextError &e) {
        c.raise(QString::fromUtf8(e.what()));
    } catch (const AmountInWordsError &e) {
        // Amount-in-words failures are raised with the EConvertError class name. TextError is
        // raised with no class name given.
        c.raise(QString::fromUtf8(e.what()), QStringLiteral("EConvertError"));
    }
}

// Where an expression could leave the one expression it should be: a statement separator,
// a comment (which also carries compiler directives such as file includes).
bool isPlainExpression(const QString &text)
{
    // Scans left to right and flips inString at each quote. A doubled quote inside a string flips
    // twice, so the scan stays in the string. Outside strings, any ';', '{', '}', "(*" or "//"
    // refuses the text. For example, "1 + ';'" passes because its ';' is quoted, "1; 2" fails at
    // the ';', and "'abc" fails at the end because the string is still open.
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        // Past the last character next is a null QChar, so a final '(' or '/' cannot match a
        // two-character opener.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
            (c == QLatin1Char('(') && next == QLatin1Char('*')) ||
            (c == QLatin1Char('/') && next == QLatin1Char('/')))
            return false;
    }
    return !inString;
}

// The arguments are read in the order of the ToWords and ToWordsRu declarations: value, currency
// name, number of decimals and the fraction flag.
QString amountInWordsOf(pascal::Call &c, WordsLanguage language)
{
    return amountInWords(c.realArg(0), c.stringArg(1), int(c.intArg(2)), c.boolArg(3), language);
}

} // namespace

// Each UTF-16 code unit becomes exactly one byte, so the byte count equals text.size(). A
// character outside the Basic Multilingual Plane is a surrogate pair and therefore adds two '?'
// bytes. For example, "aé" is hashed as the two bytes "a?".
QString strToMd5(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[i] = u < 128 ? char(u) : '?';
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The text is turned into bytes in the code page first, and then each byte is handled alone. ASCII
// letters, digits and the marks in safe are kept, a space becomes '+', and any other byte becomes
// '%' followed by two lower-case hex digits. For example, "a b/c" gives "a+b%2fc".
QString httpEncode(const QString &text, const QString &codePage)
{
    static const char safe[] = "!$'()*-.@_";
    QString out;
    for (const char ch : CodePage(codePage).fromUnicode(text)) {
        const uchar b = uchar(ch);
        // The b test must come before strchr. strchr finds the terminating NUL when b is 0, so
        // without the test a zero byte would pass as safe.
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
            (b && std::strchr(safe, b)))
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += QLatin1Char('+');
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString encodeString(const QString &text, const QString &codePage)
{
    const QByteArray base64 = CodePage(codePage).fromUnicode(text).toBase64();
    QString out;
    // A CR LF goes before every chunk except the first, so the output never ends with a line
    // break. For example, 100 bytes give 136 Base64 characters, written as a line of 76 and a line
    // of 60.
    for (qsizetype at = 0; at < base64.size(); at += 76) {
        if (at > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(base64.mid(at, 76));
    }
    return out;
}

QString decodeString(const QString &base64, const QString &codePage)
{
    // All whitespace is dropped first, including the CR LF that encodeString inserts, so
    // encodeString's output decodes again. A character above U+00FF becomes 0 through toLatin1,
    // and the strict decoder then rejects it.
    QByteArray compact;
    for (const QChar c : base64)
        if (!c.isSpace())
            compact += c.toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors any stray character makes decoding fail as a whole. There
    // is no partial result.
    if (!decoded)
        fail(QStringLiteral("The text is not valid Base64"));
    return CodePage(codePage).toUnicode(*decoded);
}

double strToCurrency(const QString &text, QChar decimalSeparator, QChar thousandSeparator)
{
    // Steps: trim, drop every thousand separator, change the decimal separator into '.', then
    // parse with the C locale. For example, "1.234,5678" with ',' as decimal and '.' as thousand
    // becomes "1234.5678". When both separators are the same character, nothing is removed and
    // that character is read as the decimal point.
    QString s = text.trimmed();
    if (!thousandSeparator.isNull() && thousandSeparator != decimalSeparator)
        s.remove(thousandSeparator);
    if (decimalSeparator != QLatin1Char('.'))
        s.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = s.isEmpty() ? 0 : QLocale::c().toDouble(s, &ok);
    // Currency holds up to 922337203685477 in four decimals.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 922337203685477.0)
        fail(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // std::round rounds the ten-thousandths half away from zero. For example, 2.71828 × 10000 =
    // 27182.8, which rounds to 27183 and gives 2.7183.
    return std::round(v * 10000.0) / 10000.0;
}

QVariant calculate(const QString &expression)
{
    // Blank text and anything isPlainExpression refuses are rejected before compiling, so the only
    // thing inserted into the wrapper source is a single expression.
    if (expression.trimmed().isEmpty() || !isPlainExpression(expression))
        fail(QStringLiteral("'%1' is not an expression").arg(expression));
    // A new engine is made for each call, with file access off, at most one million steps and a
    // call depth of 100. Nothing from an earlier calculation stays behind.
    pascal::Engine engine;
    pascal::EngineLimits limits;
    limits.fileAccess = false;
    limits.maxSteps = 1000000;
    limits.maxCallDepth = 100;
    engine.setLimits(limits);
    // The expression becomes the right-hand side of Result in a Variant function, and the
    // program's main block is empty. Only callFunction runs the expression.
    const QString source =
        QStringLiteral("function QuorlinCalculate: Variant;\nbegin\n  Result := (%1\n);\nend;\n"
                       "begin\nend.\n")
            .arg(expression);
    if (!engine.compile(source, QStringLiteral("Calculator")))
        fail(
            QStringLiteral("Error in expression '%1': %2").arg(expression, engine.error().message));
    const QVariant value = engine.callFunction(QStringLiteral("QuorlinCalculate"));
    // An error raised while the function runs shows up only in engine.error(), so the value is
    // returned only when the error kind is None. Compile and run errors give the same message
    // shape.
    if (engine.error().kind != pascal::ErrorInfo::Kind::None)
        fail(
            QStringLiteral("Error in expression '%1': %2").arg(expression, engine.error().message));
    return value;
}

std::vector<FunctionHandler> textFunctions(const LibraryContext &context)
{
    // The handlers keep this pointer and read codePage through it each time they are called. A
    // later change to the context's code page therefore reaches them, and the context must stay
    // alive as long as they are registered.
    const LibraryContext *ctx = &context;
    // Two keys must never become one: a key the project's code page cannot hold is refused.
    auto checkKey = [ctx](pascal::Call &c, const QString &key) {
        if (!rc5KeyFits(key, ctx->codePage))
            c.raise(QStringLiteral("The key holds a character that the code page %1 cannot hold")
                        .arg(ctx->codePage));
    };
    // Each factory returns one handler per direction. encrypt is captured by value, so each
    // registered name keeps its own direction.
    auto rc5File = [ctx, checkKey](bool encrypt) {
        return [ctx, checkKey, encrypt](pascal::Call &c) {
            const QString path = c.stringArg(0), key = c.stringArg(1);
            checkKey(c, key);
            // Opened for reading first: a missing file is an error, never made anew.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                c.raise(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()),
                        QStringLiteral("EFOpenError"));
            // The file is closed again at once, because rc5ProcessFile receives only the path. The
            // open exists only to produce EFOpenError.
            file.close();
            // error is filled by rc5ProcessFile but not passed on, so the script sees only the
            // Boolean result.
            QString error;
            c.setBoolResult(rc5ProcessFile(path, key, ctx->codePage, encrypt, &error));
        };
    };
    auto rc5Stream = [ctx, checkKey](bool encrypt) {
        return [ctx, checkKey, encrypt](pascal::Call &c) {
            QObject *stream = c.objectArg(0);
            // A nil stream is refused with a script exception, and the key is checked only after
            // that.
            if (!stream)
                c.raise(QStringLiteral("The stream is nil"));
            checkKey(c, c.stringArg(1));
            c.setBoolResult(rc5ProcessScriptStream(stream, c.stringArg(1), ctx->codePage, encrypt));
        };
    };
    auto rc5Text = [ctx, checkKey](bool encrypt) {
        return [ctx, checkKey, encrypt](pascal::Call &c) {
            checkKey(c, c.stringArg(1));
            c.setStringResult(
                rc5ProcessText(c.stringArg(0), c.stringArg(1), ctx->codePage, encrypt));
        };
    };

    return {
        {"StrToMD5", [](pascal::Call &c) { c.setStringResult(strToMd5(c.stringArg(0))); }},
        {"ReplaceStr",
         [](pascal::Call &c) {
             QString text = c.stringArg(0);
             const QString from = c.stringArg(1);
             // An empty search text leaves the text as it is. Otherwise every occurrence is
             // replaced, with case compared exactly.
             if (!from.isEmpty())
                 text.replace(from, c.stringArg(2), Qt::CaseSensitive);
             c.setStringResult(text);
         }},
        {"SplitString",
         [](pascal::Call &c) {
             // Each character of Delimiters is a separator on its own. Adjacent separators give
             // empty parts, and the rest after the last separator is always added. For example,
             // "a,,b" gives ["a", "", "b"], "a," gives ["a", ""] and "" gives [""].
             const QString s = c.stringArg(0), delimiters = c.stringArg(1);
             QStringList parts;
             qsizetype start = 0;
             for (qsizetype i = 0; i < s.size(); ++i)
                 if (delimiters.contains(s[i])) {
                     parts << s.mid(start, i - start);
                     start = i + 1;
                 }
             parts << s.mid(start);
             c.setResult(parts);
         }},
        {"PosEx",
         [](pascal::Call &c) {
             const QString sub = c.stringArg(0), s = c.stringArg(1);
             const qint64 offset = c.intArg(2);
             // Offsets count from 1, as the declaration's default of 1 shows. An empty SubStr, an
             // offset below 1 or an offset past the end all give 0.
             if (sub.isEmpty() || offset < 1 || offset > s.size()) {
                 c.setIntResult(0);
                 return;
             }
             // For example, PosEx("b", "abcb", 3) searches from index 2, finds index 3 and returns
             // 4. A miss gives indexOf's -1 plus 1, which is 0.
             c.setIntResult(s.indexOf(sub, qsizetype(offset - 1)) + 1);
         }},
        {"ToWords",
         [](pascal::Call &c) {
             guarded(c, [&] { c.setStringResult(amountInWordsOf(c, WordsLanguage::English)); });
         }},
        {"ToWordsRu",
         [](pascal::Call &c) {
             guarded(c, [&] { c.setStringResult(amountInWordsOf(c, WordsLanguage::Russian)); });
         }},
        {"StrToCurrency",
         [](pascal::Call &c) {
             // Only the first character of each separator argument is used. An empty decimal
             // argument means '.', and an empty thousand argument means there is no thousand
             // separator.
             const QString dec = c.stringArg(1), thousand = c.stringArg(2);
             guarded(c, [&] {
                 c.setRealResult(strToCurrency(c.stringArg(0),
                                               dec.isEmpty() ? QLatin1Char('.') : dec[0],
                                               thousand.isEmpty() ? QChar() : thousand[0]));
             });
         }},
        {"DecimalSeparator",
         [](pascal::Call &c) {
             c.setStringResult(QString(pascal::formatSettings().decimalSeparator));
         }},
        {"IntToHex",
         [](pascal::Call &c) {
             // Digits is clamped to 0..32 and only pads on the left, so a longer number is never
             // cut. The value is taken as 32-bit two's complement: -1 gives FFFFFFFF, and 255 with
             // 4 digits gives 00FF.
             const int digits = int(std::clamp<qint64>(c.intArg(1), 0, 32));
             c.setStringResult(QString::number(quint32(qint32(c.intArg(0))), 16)
                                   .toUpper()
                                   .rightJustified(digits, QLatin1Char('0')));
         }},
        {"HTTPEncode",
         [ctx](pascal::Call &c) { c.setStringResult(httpEncode(c.stringArg(0), ctx->codePage)); }},
        {"Power", [](pascal::Call &c) { c.setRealResult(std::pow(c.realArg(0), c.realArg(1))); }},
        {"IntPower",
         [](pascal::Call &c) { c.setRealResult(std::pow(c.realArg(0), double(c.intArg(1)))); }},
        {"RGB",
         [](pascal::Call &c) {
             // Red goes in the low byte, green in the next and blue in the third, and each is
             // masked to 0..255 first. For example, RGB(255, 0, 0) gives 255, the value of the
             // clRed constant, and a component of 256 counts as 0.
             c.setIntResult((c.intArg(0) & 0xFF) | (c.intArg(1) & 0xFF) << 8 |
                            (c.intArg(2) & 0xFF) << 16);
         }},
        {"Calculator",
         [](pascal::Call &c) { guarded(c, [&] { c.setResult(calculate(c.stringArg(0))); }); }},
        {"EncodeString",
         [ctx](pascal::Call &c) {
             c.setStringResult(encodeString(c.stringArg(0), ctx->codePage));
         }},
        {"DecodeString",
         [ctx](pascal::Call &c) {
             guarded(c, [&] { c.setStringResult(decodeString(c.stringArg(0), ctx->codePage)); });
         }},
        {"ObjectToInt", [](pascal::Call &c) { c.setIntResult(handleOf(c.objectArg(0))); }},
        {"EncryptFileRC5", rc5File(true)},
        {"DecryptFileRC5", rc5File(false)},
        {"EncryptStreamRC5", rc5Stream(true)},
        {"DecryptStreamRC5", rc5Stream(false)},
        {"EncryptRC5", rc5Text(true)},
        {"DecryptRC5", rc5Text(false)},
    };
}

} // namespace script
