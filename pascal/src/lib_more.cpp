// The wider runtime library: the SysUtils, StrUtils, Math and Variants routines that
// application scripts commonly call, beyond the core of lib_strings/lib_math.
#include "collation.h"
#include "convert.h"
#include "lib.h"

#include <pascal/formatsettings.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace pascal
{

// Declared here so RandomRange draws from the per-thread engine in lib_math.cpp, which Randomize
// and RandSeed reseed.
std::mt19937_64 &randomEngine();

namespace
{

// These small setters store a routine's result in the call. Of them, only retReal validates its
// value.
void ret(NativeCall &c, QString s)
{
    c.result = Value::string(std::move(s));
}
void retBool(NativeCall &c, bool b)
{
    c.result = Value::boolean(b);
}
void retInt(NativeCall &c, int64_t v)
{
    c.result = Value::integer(v);
}
// Works like checked in lib_math.cpp: NaN raises EInvalidOp and either infinity raises EOverflow.
// The Math routines below that use it therefore never return a non-finite Double.
void retReal(NativeCall &c, double v)
{
    if (std::isnan(v))
        raiseError(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    if (std::isinf(v))
        raiseError(QStringLiteral("Floating point overflow"), "EOverflow");
    c.result = Value::real(v);
}

// Lower-cases only the ASCII letters A–Z, by adding 32 to the code unit; every other character,
// accented letters included, is left as is. MatchText and IndexText therefore fold only ASCII
// letters.
QString asciiLower(const QString &s)
{
    QString r = s;
    for (QChar &ch : r)
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(char16_t(ch.unicode() + 32));
    return r;
}

// Returns the elements of an array value. When the value is not an array or has no handle, it
// returns a shared empty vector, so callers can loop without checking.
const std::vector<Value> &items(const Value &arr)
{
    static const std::vector<Value> none;
    return arr.tag == Tag::Array && arr.h ? arrOf(arr)->v : none;
}

// IntPower(10, n) as the Math unit computes it (a negative power is 1 / 10^-n).
double power10(int64_t n)
{
    // The loop multiplies |n| times: n = -2 builds r = 100 and returns 0.01. Callers clamp n to
    // ±37 or to the precision range, so r stays finite.
    double r = 1;
    for (int64_t k = std::llabs(n); k > 0; --k)
        r *= 10;
    return n < 0 ? 1 / r : r;
}

// %G with the given significant digits, in Delphi's spelling of the exponent (1E20, 1E-5).
QString generalFloat(double v, int precision)
{
    char buf[96];
    // Precision is clamped to 1..18 significant digits. %G writes the exponent as, for example,
    // E+20, which the block below rewrites.
    std::snprintf(buf, sizeof buf, "%.*G", std::clamp(precision, 1, 18), v);
    QString s = QString::fromLatin1(buf);
    // Traces: "1E+20" splits into "1" and "+20" and becomes "1E20". "1.5E-05" keeps the minus,
    // drops the leading zero and becomes "1.5E-5".
    int e = s.indexOf('E');
    if (e >= 0) {
        QString mant = s.left(e), ex = s.mid(e + 1);
        bool neg = ex.startsWith('-');
        if (ex.startsWith('+') || neg)
            ex = ex.mid(1);
        // Leading zeros of the exponent are dropped, but at least one digit is always kept, so
        // "E+00" becomes "E0".
        while (ex.size() > 1 && ex.startsWith('0'))
            ex = ex.mid(1);
        s = mant + 'E' + (neg ? "-" : "") + ex;
    }
    return s;
}

// Replaces every '.' in s with the configured decimal separator. When that separator is already
// '.', s is returned unchanged.
QString localized(QString s)
{
    QChar dec = formatSettings().decimalSeparator;
    if (dec != '.')
        s.replace('.', dec);
    return s;
}

// Inserts the thousand separator into the integer digits, counting groups of three leftwards from
// the decimal point and skipping a leading minus. With ',' as separator, "-1234567.89" becomes
// "-1,234,567.89". A null separator inserts nothing.
QString grouped(const QString &fixed)
{
    QChar sep = formatSettings().thousandSeparator;
    qsizetype start = fixed.startsWith('-') ? 1 : 0;
    qsizetype dot = fixed.indexOf('.');
    if (dot < 0)
        dot = fixed.size();
    QString r = fixed.left(start);
    for (qsizetype i = start; i < dot; ++i) {
        // i > start keeps a separator from going before the first digit. (dot - i) % 3 == 0 holds
        // when a multiple of three digits remains before the point.
        if (i > start && (dot - i) % 3 == 0 && !sep.isNull())
            r += sep;
        r += fixed[i];
    }
    return r + fixed.mid(dot);
}

// NaN and infinities are returned as text rather than raising. Precision is clamped to 1..18 and
// digits to 0..18. Any format number outside 1..4 takes the general form.
QString floatToStrF(double v, int64_t format, int64_t precision, int64_t digits)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    int p = int(std::clamp<int64_t>(precision, 1, 18));
    int d = int(std::clamp<int64_t>(digits, 0, 18));
    char buf[400];
    switch (format) {
    case 1: { // ffExponent: d.ddddE+xx with at least `digits` exponent digits
        // %.*E with p - 1 decimals gives p significant digits. For v = 12345, p = 3 and d = 2,
        // snprintf writes "1.23E+04". The exponent "04" is stripped to "4" and padded back to
        // "04", giving "1.23E+04". The sign is always kept.
        std::snprintf(buf, sizeof buf, "%.*E", p - 1, v);
        QString s = QString::fromLatin1(buf);
        int e = s.indexOf('E');
        QString mant = s.left(e), ex = s.mid(e + 1);
        QChar sign = ex[0];
        ex = ex.mid(1);
        while (ex.size() > 1 && ex.startsWith('0'))
            ex = ex.mid(1);
        // The exponent is padded to at most four digits, even when Digits asks for more.
        while (ex.size() < std::min(d, 4))
            ex.prepend('0');
        return localized(mant) + 'E' + sign + ex;
    }
    case 2:   // ffFixed
    case 3:   // ffNumber
    case 4: { // ffCurrency (without a currency sign)
        // More integer digits than the precision holds: the general form, as Delphi does.
        if (std::fabs(v) >= power10(p))
            return localized(generalFloat(v, p));
        // ffFixed gets exactly d decimals and no grouping. ffNumber and ffCurrency are grouped
        // before the decimal point is localized.
        std::snprintf(buf, sizeof buf, "%.*f", d, v);
        QString s = QString::fromLatin1(buf);
        if (format != 2)
            s = grouped(s);
        return localized(s);
    }
    default:
        return localized(generalFloat(v, p));
    }
}

// Accepts "true"/"yes" and "false"/"no" in any case after trimming. Failing those, it accepts any
// text parseFloat accepts, where a nonzero number means true. On failure it returns false and
// leaves *out untouched.
bool parseBool(const QString &s, bool *out)
{
    QString t = s.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    double d;
    if (parseFloat(t, &d)) {
        *out = d != 0;
        return true;
    }
    return false;
}

QString replaceAll(const QString &s, const QString &from, const QString &to, Qt::CaseSensitivity cs)
{
    // An empty pattern returns the text unchanged. Otherwise indexOf would match at every position
    // without ever advancing.
    if (from.isEmpty())
        return s;
    QString r;
    qsizetype at = 0;
    for (;;) {
        // Each search starts after the previous replacement, so inserted text is never searched
        // again. Replacing "a" with "aa" in "aa" gives "aaaa", not an endless loop.
        qsizetype k = s.indexOf(from, at, cs);
        if (k < 0)
            break;
        r += QStringView(s).mid(at, k - at);
        r += to;
        // While a script context is current, checkStringLength sees the result's length after each
        // replacement, not only once the whole string is built.
        if (currentCtx)
            checkStringLength(*currentCtx, r.size());
        at = k + from.size();
    }
    r += QStringView(s).mid(at);
    return r;
}

// Returns the zero-based index of the first element equal to s, or -1 when none matches. With
// ignoreCase, only ASCII letters are folded, through asciiLower.
int64_t indexIn(const QString &s, const Value &arr, bool ignoreCase)
{
    const auto &v = items(arr);
    for (size_t i = 0; i < v.size(); ++i)
        if (ignoreCase ? asciiLower(strRef(v[i])) == asciiLower(s) : strRef(v[i]) == s)
            return int64_t(i);
    return -1;
}

QChar pathDelim()
{
    // Always '/', whatever the platform. The routines that strip or test a trailing delimiter
    // accept both '/' and '\\', but those that add one use this.
    return QLatin1Char('/');
}

qsizetype lastDelim(const QString &path, const QString &delims)
{
    // Scans from the end and returns -1 when no character of delims occurs. Callers add 1, so "not
    // found" becomes 0 for LastDelimiter and the whole name for ExtractFileName.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (delims.contains(path[i]))
            return i;
    return -1;
}

std::vector<double> reals(const Value &arr)
{
    std::vector<double> r;
    // Int and Int64 elements are read from .i and all others from .d, so an array of whole numbers
    // sums and compares correctly.
    for (const Value &e : items(arr))
        r.push_back(e.tag == Tag::Int || e.tag == Tag::Int64 ? double(e.i) : e.d);
    return r;
}

} // namespace

void addExtraLib(std::vector<LibEntry> &out)
{
    // --- comparisons and case ----------------------------------------------------------
    out.push_back({"function AnsiCompareText(const S1, S2: String): Integer;",
                   [](NativeCall &c) { retInt(c, collate(c.s(0), c.s(1), true)); }});
    out.push_back({"function AnsiCompareStr(const S1, S2: String): Integer;",
                   [](NativeCall &c) { retInt(c, collate(c.s(0), c.s(1), false)); }});
    // Uses Qt's full case-insensitive comparison, unlike the ASCII-only folding that MatchText and
    // IndexText use.
    out.push_back({"function AnsiSameText(const S1, S2: String): Boolean;", [](NativeCall &c) {
                       retBool(c, c.s(0).compare(c.s(1), Qt::CaseInsensitive) == 0);
                   }});
    out.push_back({"function AnsiSameStr(const S1, S2: String): Boolean;",
                   [](NativeCall &c) { retBool(c, c.s(0) == c.s(1)); }});
    out.push_back({"function SameStr(const S1, S2: String): Boolean;",
                   [](NativeCall &c) { retBool(c, c.s(0) == c.s(1)); }});
    out.push_back({"function UpCase(C: Char): Char;", [](NativeCall &c) {
                       int64_t ch = c.i(0);
                       // The Char arrives and leaves as an integer code. Only ASCII a–z move, by
                       // 32; every other code, including accented letters, is returned as is.
                       retInt(c, ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
                   }});
    out.push_back({"function LowerCaseChar(C: Char): Char;", [](NativeCall &c) {
                       int64_t ch = c.i(0);
                       retInt(c, ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
                   }});
    // Tests the low bit, which in two's complement also works for negatives: Odd(-3) is true.
    out.push_back(
        {"function Odd(X: Int64): Boolean;", [](NativeCall &c) { retBool(c, c.i(0) & 1); }});

    // --- searching ----------------------------------------------------------------------
    out.push_back({"function AnsiPos(const SubStr, S: String): Integer;", [](NativeCall &c) {
                       // Positions are 1-based, so indexOf's -1 for "not found" becomes 0. An
                       // empty SubStr is caught first, because indexOf would find it at 0 and the
                       // routine would report 1.
                       retInt(c, c.s(0).isEmpty() ? 0 : c.s(1).indexOf(c.s(0)) + 1);
                   }});
    out.push_back({"function LastDelimiter(const Delimiters, S: String): Integer;",
                   [](NativeCall &c) { retInt(c, lastDelim(c.s(1), c.s(0)) + 1); }});
    out.push_back({"function IsDelimiter(const Delimiters, S: String; Index: Integer): Boolean;",
                   [](NativeCall &c) {
                       int64_t i = c.i(2);
                       // Index is 1-based and range-checked before indexing, so an index outside
                       // the string yields False instead of reading out of bounds.
                       retBool(c, i >= 1 && i <= c.s(1).size() &&
                                      c.s(0).contains(c.s(1)[qsizetype(i - 1)]));
                   }});
    // One table drives twelve routines. ends selects a suffix test instead of a prefix test, icase
    // selects case-insensitive comparison, and contains overrides both to a substring search. The
    // Starts/Ends routines take (sub, text) while the Contains routines take (text, sub); the
    // lambda reads its arguments to match.
    struct Affix {
        const char *decl;
        bool ends, icase, contains;
    };
    static const Affix affixes[] = {
        {"function StartsText(const ASubText, AText: String): Boolean;", false, true, false},
        {"function EndsText(const ASubText, AText: String): Boolean;", true, true, false},
        {"function StartsStr(const ASubText, AText: String): Boolean;", false, false, false},
        {"function EndsStr(const ASubText, AText: String): Boolean;", true, false, false},
        {"function AnsiStartsText(const ASubText, AText: String): Boolean;", false, true, false},
        {"function AnsiEndsText(const ASubText, AText: String): Boolean;", true, true, false},
        {"function AnsiStartsStr(const ASubText, AText: String): Boolean;", false, false, false},
        {"function AnsiEndsStr(const ASubText, AText: String): Boolean;", true, false, false},
        {"function ContainsText(const AText, ASubText: String): Boolean;", false, true, true},
        {"function ContainsStr(const AText, ASubText: String): Boolean;", false, false, true},
        {"function AnsiContainsText(const AText, ASubText: String): Boolean;", false, true, true},
        {"function AnsiContainsStr(const AText, ASubText: String): Boolean;", false, false, true},
    };
    for (const Affix &a : affixes) {
        bool ends = a.ends, contains = a.contains;
        Qt::CaseSensitivity cs = a.icase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // The flags are copied into each lambda's capture, so every registered routine carries its
        // own settings.
        out.push_back({a.decl, [ends, contains, cs](NativeCall &c) {
                           if (contains)
                               return retBool(c, c.s(0).contains(c.s(1), cs));
                           const QString &sub = c.s(0), &text = c.s(1);
                           retBool(c, ends ? text.endsWith(sub, cs) : text.startsWith(sub, cs));
                       }});
    }
    // The Match and Index routines all go through indexIn. The Ansi names behave exactly like the
    // plain ones. Match turns the index into a found/not-found Boolean.
    out.push_back({"function MatchStr(const AText: String; const AValues: array of String): "
                   "Boolean;",
                   [](NativeCall &c) { retBool(c, indexIn(c.s(0), c.arg(1), false) >= 0); }});
    out.push_back({"function MatchText(const AText: String; const AValues: array of String): "
                   "Boolean;",
                   [](NativeCall &c) { retBool(c, indexIn(c.s(0), c.arg(1), true) >= 0); }});
    out.push_back({"function AnsiMatchStr(const AText: String; const AValues: array of String): "
                   "Boolean;",
                   [](NativeCall &c) { retBool(c, indexIn(c.s(0), c.arg(1), false) >= 0); }});
    out.push_back({"function AnsiMatchText(const AText: String; const AValues: array of String): "
                   "Boolean;",
                   [](NativeCall &c) { retBool(c, indexIn(c.s(0), c.arg(1), true) >= 0); }});
    // The result is the zero-based index of the first match, or -1 when AText is not among
    // AValues.
    out.push_back({"function IndexStr(const AText: String; const AValues: array of String): "
                   "Integer;",
                   [](NativeCall &c) { retInt(c, indexIn(c.s(0), c.arg(1), false)); }});
    out.push_back({"function IndexText(const AText: String; const AValues: array of String): "
                   "Integer;",
                   [](NativeCall &c) { retInt(c, indexIn(c.s(0), c.arg(1), true)); }});
    out.push_back({"function AnsiIndexStr(const AText: String; const AValues: array of String): "
                   "Integer;",
                   [](NativeCall &c) { retInt(c, indexIn(c.s(0), c.arg(1), false)); }});
    out.push_back({"function AnsiIndexText(const AText: String; const AValues: array of String): "
                   "Integer;",
                   [](NativeCall &c) { retInt(c, indexIn(c.s(0), c.arg(1), true)); }});

    // --- building strings ---------------------------------------------------------------
    out.push_back(
        {"function ReplaceStr(const AText, AFromText, AToText: String): String;",
         [](NativeCall &c) { ret(c, replaceAll(c.s(0), c.s(1), c.s(2), Qt::CaseSensitive)); }});
    out.push_back(
        {"function ReplaceText(const AText, AFromText, AToText: String): String;",
         [](NativeCall &c) { ret(c, replaceAll(c.s(0), c.s(1), c.s(2), Qt::CaseInsensitive)); }});
    out.push_back(
        {"function AnsiReplaceStr(const AText, AFromText, AToText: String): String;",
         [](NativeCall &c) { ret(c, replaceAll(c.s(0), c.s(1), c.s(2), Qt::CaseSensitive)); }});
    out.push_back(
        {"function AnsiReplaceText(const AText, AFromText, AToText: String): String;",
         [](NativeCall &c) { ret(c, replaceAll(c.s(0), c.s(1), c.s(2), Qt::CaseInsensitive)); }});
    out.push_back({"function MidStr(const AText: String; AStart, ACount: Integer): String;",
                   [](NativeCall &c) {
                       const QString &s = c.s(0);
                       // An AStart below 1 is treated as 1. For example, MidStr('Hello', 2, 3)
                       // gives i = 2 and mid(1, 3), which is 'ell'. A start past the end or a
                       // count of 0 or less yields ''.
                       int64_t i = std::max<int64_t>(c.i(1), 1), n = c.i(2);
                       if (n <= 0 || i > s.size())
                           return ret(c, QString());
                       ret(c, s.mid(qsizetype(i - 1), qsizetype(std::min<int64_t>(n, s.size()))));
                   }});
    out.push_back({"function StuffString(const AText: String; AStart, ALength: Cardinal; "
                   "const ASubText: String): String;",
                   [](NativeCall &c) {
                       const QString &s = c.s(0);
                       // The start is clamped to 1..length+1 and made zero-based, and the length
                       // is clamped so the removed span stays inside the text. For example,
                       // ('abcdef', 2, 3, 'XY') gives at = 1 and n = 3, so 'a' + 'XY' + 'ef' =
                       // 'aXYef'.
                       int64_t at = std::clamp<int64_t>(c.i(1), 1, s.size() + 1) - 1;
                       int64_t n = std::clamp<int64_t>(c.i(2), 0, s.size() - at);
                       ret(c, s.left(qsizetype(at)) + c.s(3) + s.mid(qsizetype(at + n)));
                   }});
    out.push_back(
        {"function AnsiQuotedStr(const S: String; Quote: Char): String;", [](NativeCall &c) {
             QChar q(char16_t(c.i(1)));
             QString s = c.s(0);
             // Each quote inside the text is doubled before the text is wrapped: "it's" with an
             // apostrophe becomes 'it''s'.
             s.replace(q, QString(2, q));
             ret(c, q + s + q);
         }});
    out.push_back(
        {"function AnsiDequotedStr(const S: String; AQuote: Char): String;", [](NativeCall &c) {
             QChar q(char16_t(c.i(1)));
             const QString &s = c.s(0);
             // Only text of at least two characters that starts and ends with the quote is
             // unquoted; anything else comes back unchanged. Inside, each doubled quote is
             // collapsed to one.
             if (s.size() < 2 || s.front() != q || s.back() != q)
                 return ret(c, s);
             QString inner = s.mid(1, s.size() - 2);
             inner.replace(QString(2, q), QString(q));
             ret(c, inner);
         }});
    out.push_back(
        {"function DequotedStr(const S: String): String;", [](NativeCall &c) {
             const QString &s = c.s(0);
             if (s.size() < 2 || s.front() != '\'' || s.back() != '\'')
                 return ret(c, s);
             // This is the same unquoting as AnsiDequotedStr, fixed to the apostrophe.
             ret(c, s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
         }});
    out.push_back({"function AdjustLineBreaks(const S: String): String;", [](NativeCall &c) {
                       QString s = c.s(0);
                       // CRLF pairs are replaced first so each becomes one '\n' rather than two.
                       // The remaining lone CRs are replaced after. The result uses '\n' line
                       // breaks only.
                       s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                       s.replace('\r', '\n');
                       ret(c, s);
                   }});
    out.push_back({"function IsValidIdent(const Ident: String): Boolean;", [](NativeCall &c) {
                       const QString &s = c.s(0);
                       bool ok = !s.isEmpty();
                       // An empty string is invalid. The first character must be an ASCII letter
                       // or underscore, and later ones may also be ASCII digits.
                       for (qsizetype i = 0; ok && i < s.size(); ++i) {
                           char16_t u = s[i].unicode();
                           bool alpha =
                               (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
                           ok = alpha || (i > 0 && u >= '0' && u <= '9');
                       }
                       retBool(c, ok);
                   }});
    out.push_back(
        {"function WrapText(const Line: String; MaxCol: Integer = 45): String;", [](NativeCall &c) {
             // Breaks at blanks so that no line (where possible) exceeds MaxCol.
             const QStringList words = c.s(0).split(' ');
             // A MaxCol below 1 is treated as 1. Trace for "aa bb cc" with 5: "aa" starts the line
             // and "bb" fits (2+1+2 = 5). "cc" would make 8, so "aa bb\n" is emitted, giving "aa
             // bb\ncc". A word longer than MaxCol stays whole on its own line.
             int64_t max = std::max<int64_t>(c.i(1), 1);
             QString r, line;
             for (const QString &w : words) {
                 if (!line.isEmpty() && line.size() + 1 + w.size() > max) {
                     r += line + '\n';
                     line.clear();
                 }
                 line += line.isEmpty() ? w : ' ' + w;
             }
             ret(c, r + line);
         }});

    // --- conversions --------------------------------------------------------------------
    out.push_back(
        {"function TryStrToInt(const S: String; out Value: Integer): Boolean;", [](NativeCall &c) {
             int64_t v;
             // The text is parsed strictly into 64 bits, then rejected when outside the 32-bit
             // Integer range. The out parameter is written only on success.
             bool ok = parseIntStrict(c.s(0), &v) && v >= INT32_MIN && v <= INT32_MAX;
             if (ok)
                 c.var(1) = Value::integer(v);
             retBool(c, ok);
         }});
    out.push_back(
        {"function TryStrToInt64(const S: String; out Value: Int64): Boolean;", [](NativeCall &c) {
             int64_t v;
             bool ok = parseIntStrict(c.s(0), &v);
             if (ok)
                 c.var(1) = Value::int64(v);
             retBool(c, ok);
         }});
    out.push_back(
        {"function StrToInt64Def(const S: String; Default: Int64): Int64;", [](NativeCall &c) {
             int64_t v;
             // The default is returned for any text that parseIntStrict rejects.
             c.result = Value::int64(parseIntStrict(c.s(0), &v) ? v : c.i(1));
         }});
    out.push_back(
        {"function TryStrToFloat(const S: String; out Value: Double): Boolean;", [](NativeCall &c) {
             double v;
             bool ok = parseFloat(c.s(0), &v);
             if (ok)
                 c.var(1) = Value::real(v);
             retBool(c, ok);
         }});
    out.push_back(
        {"function StrToCurr(const S: String): Currency;", [](NativeCall &c) {
             double v;
             if (!parseFloat(c.s(0), &v))
                 raiseError(QStringLiteral("'%1' is not a valid floating point value").arg(c.s(0)),
                            "EConvertError");
             // The value is rounded to four decimals: 1.23456 gives 12345.6, nearbyint gives
             // 12346, and the result is 1.2346, tagged as Currency.
             c.result = Value::real(std::nearbyint(v * 10000.0) / 10000.0, Tag::Currency);
         }});
    out.push_back({"function CurrToStr(Value: Currency): String;",
                   [](NativeCall &c) { ret(c, floatToStr(c.d(0))); }});
    out.push_back({"function FloatToStrF(Value: Double; Format: TFloatFormat; "
                   "Precision, Digits: Integer): String;",
                   [](NativeCall &c) { ret(c, floatToStrF(c.d(0), c.i(1), c.i(2), c.i(3))); }});
    out.push_back({"function CurrToStrF(Value: Currency; Format: TFloatFormat; "
                   "Digits: Integer): String;",
                   [](NativeCall &c) { ret(c, floatToStrF(c.d(0), c.i(1), 18, c.i(2))); }});
    out.push_back({"function StrToBool(const S: String): Boolean;", [](NativeCall &c) {
                       bool b;
                       if (!parseBool(c.s(0), &b))
                           raiseError(
                               QStringLiteral("'%1' is not a valid boolean value").arg(c.s(0)),
                               "EConvertError");
                       retBool(c, b);
                   }});
    out.push_back(
        {"function StrToBoolDef(const S: String; Default: Boolean): Boolean;", [](NativeCall &c) {
             bool b;
             // The Boolean default arrives as an integer, and any nonzero value counts as True.
             retBool(c, parseBool(c.s(0), &b) ? b : c.i(1) != 0);
         }});
    out.push_back(
        {"function TryStrToBool(const S: String; out Value: Boolean): Boolean;", [](NativeCall &c) {
             bool b;
             bool ok = parseBool(c.s(0), &b);
             if (ok)
                 c.var(1) = Value::boolean(b);
             retBool(c, ok);
         }});
    out.push_back(
        {"function IntToOct(Value: Int64; Digits: Integer = 1): String;", [](NativeCall &c) {
             // The value is reinterpreted as unsigned, so a negative number prints as its 64-bit
             // two's-complement octal; -1 gives 22 digits. Digits is clamped to 0..64 and sets a
             // minimum width padded with zeros.
             QString s = QString::number(uint64_t(c.i(0)), 8);
             int64_t d = std::clamp<int64_t>(c.i(1), 0, 64);
             if (s.size() < d)
                 s.prepend(QString(qsizetype(d - s.size()), '0'));
             ret(c, s);
         }});
    out.push_back({"function VarToStrDef(const V: Variant; const ADefault: String): String;",
                   [](NativeCall &c) {
                       Tag t = c.arg(0).tag;
                       // Null and Unassigned give ADefault; every other value goes through
                       // varToStrLenient.
                       ret(c, t == Tag::Null || t == Tag::Unassigned ? c.s(1)
                                                                     : varToStrLenient(c.arg(0)));
                   }});
    out.push_back({"function VarIsClear(const V: Variant): Boolean;",
                   [](NativeCall &c) { retBool(c, c.arg(0).tag == Tag::Unassigned); }});
    out.push_back({"function VarIsEmptyOrNull(const V: Variant): Boolean;", [](NativeCall &c) {
                       Tag t = c.arg(0).tag;
                       retBool(c, t == Tag::Unassigned || t == Tag::Null);
                   }});
    out.push_back({"function VarIsNumeric(const V: Variant): Boolean;", [](NativeCall &c) {
                       Tag t = c.arg(0).tag;
                       // Booleans count as numeric here, but Date values do not; VarIsFloat,
                       // below, does count Date.
                       retBool(c, t == Tag::Int || t == Tag::Int64 || t == Tag::Real ||
                                      t == Tag::Currency || t == Tag::Bool);
                   }});
    out.push_back({"function VarIsStr(const V: Variant): Boolean;",
                   [](NativeCall &c) { retBool(c, c.arg(0).tag == Tag::Str); }});
    out.push_back({"function VarIsOrdinal(const V: Variant): Boolean;", [](NativeCall &c) {
                       Tag t = c.arg(0).tag;
                       retBool(c, t == Tag::Int || t == Tag::Int64 || t == Tag::Bool);
                   }});
    out.push_back({"function VarIsFloat(const V: Variant): Boolean;", [](NativeCall &c) {
                       Tag t = c.arg(0).tag;
                       retBool(c, t == Tag::Real || t == Tag::Currency || t == Tag::Date);
                   }});
    out.push_back({"function VarToDateTime(const V: Variant): TDateTime;", [](NativeCall &c) {
                       const Value &v = c.arg(0);
                       double d;
                       // Strings are parsed as date/time text, and a failure goes to
                       // conversionError. Every other value is converted with varToReal. Either
                       // way the result is tagged Date.
                       if (v.tag == Tag::Str) {
                           if (!parseDateTimeText(strRef(v), &d))
                               conversionError(v, "Date");
                       } else {
                           d = varToReal(v);
                       }
                       c.result = Value::real(d, Tag::Date);
                   }});

    // --- files and paths (names only: nothing is touched on disk) -----------------------
    out.push_back({"function ExtractFileName(const FileName: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).mid(lastDelim(c.s(0), "/\\:") + 1)); }});
    out.push_back({"function ExtractFilePath(const FileName: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).left(lastDelim(c.s(0), "/\\:") + 1)); }});
    out.push_back({"function ExtractFileDir(const FileName: String): String;", [](NativeCall &c) {
                       qsizetype k = lastDelim(c.s(0), "/\\:");
                       // The trailing delimiter is dropped except at position 0 or when it is a
                       // drive colon, so "/x" gives "/" and "C:x" gives "C:". With no delimiter, k
                       // = -1 and left(0) gives ''.
                       ret(c, k > 0 && c.s(0)[k] != ':' ? c.s(0).left(k) : c.s(0).left(k + 1));
                   }});
    out.push_back({"function ExtractFileExt(const FileName: String): String;", [](NativeCall &c) {
                       // '.' is searched together with the delimiters, so a dot in a directory
                       // name is not taken as the extension. "a.b/c" hits '/' last and gives '';
                       // "a.txt" gives ".txt".
                       qsizetype k = lastDelim(c.s(0), "./\\:");
                       ret(c, k >= 0 && c.s(0)[k] == '.' ? c.s(0).mid(k) : QString());
                   }});
    out.push_back(
        {"function ChangeFileExt(const FileName, Extension: String): String;", [](NativeCall &c) {
             qsizetype k = lastDelim(c.s(0), "./\\:");
             // An existing extension is removed before Extension is appended as given, so its dot
             // must be part of it. A name with no extension keeps all its text.
             QString base = k >= 0 && c.s(0)[k] == '.' ? c.s(0).left(k) : c.s(0);
             ret(c, base + c.s(1));
         }});
    out.push_back(
        {"function IncludeTrailingPathDelimiter(const S: String): String;", [](NativeCall &c) {
             const QString &s = c.s(0);
             // '/' is appended only when the string ends in neither kind of delimiter, so ''
             // becomes '/'.
             ret(c, s.endsWith('/') || s.endsWith('\\') ? s : s + pathDelim());
         }});
    // Both names share one lambda, which removes just one trailing '/' or '\\'.
    for (const char *decl : {"function ExcludeTrailingPathDelimiter(const S: String): String;",
                             "function ExcludeTrailingBackslash(const S: String): String;"})
        out.push_back({decl, [](NativeCall &c) {
                           QString s = c.s(0);
                           if (s.endsWith('/') || s.endsWith('\\'))
                               s.chop(1);
                           ret(c, s);
                       }});
    out.push_back(
        {"function IncludeTrailingBackslash(const S: String): String;", [](NativeCall &c) {
             const QString &s = c.s(0);
             // This behaves exactly like IncludeTrailingPathDelimiter and likewise appends '/'.
             ret(c, s.endsWith('/') || s.endsWith('\\') ? s : s + pathDelim());
         }});

    // --- Math ---------------------------------------------------------------------------
    out.push_back({"function Sign(const AValue: Double): Integer;", [](NativeCall &c) {
                       double v = c.d(0);
                       // For NaN both comparisons are false, so Sign returns 0.
                       retInt(c, v > 0 ? 1 : v < 0 ? -1 : 0);
                   }});
    out.push_back({"function RoundTo(const AValue: Double; const ADigit: Integer): Double;",
                   [](NativeCall &c) {
                       // ADigit is the power of ten to round to. For RoundTo(1234.5678, -2), f =
                       // 0.01, so 123456.78 rounds to 123457 and times 0.01 gives 1234.57. ADigit
                       // is clamped to ±37.
                       double f = power10(std::clamp<int64_t>(c.i(1), -37, 37));
                       retReal(c, double(bankersRound(c.d(0) / f)) * f);
                   }});
    out.push_back({"function SimpleRoundTo(const AValue: Double; const ADigit: Integer = -2): "
                   "Double;",
                   [](NativeCall &c) {
                       double f = power10(-std::clamp<int64_t>(c.i(1), -37, 37));
                       double v = c.d(0);
                       // Halves round away from zero by adding or subtracting 0.5 before
                       // truncating. With ADigit 0, f = 1 and -2.5 becomes trunc(-3.0) = -3.
                       retReal(c, (v < 0 ? std::trunc(v * f - 0.5) : std::trunc(v * f + 0.5)) / f);
                   }});
    out.push_back({"function Log10(const X: Double): Double;", [](NativeCall &c) {
                       if (c.d(0) <= 0)
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       retReal(c, std::log10(c.d(0)));
                   }});
    out.push_back({"function Log2(const X: Double): Double;", [](NativeCall &c) {
                       if (c.d(0) <= 0)
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       retReal(c, std::log2(c.d(0)));
                   }});
    out.push_back({"function LogN(const Base, X: Double): Double;", [](NativeCall &c) {
                       // The base must be positive and not 1, because log(1) = 0 would be the
                       // divisor.
                       if (c.d(0) <= 0 || c.d(1) <= 0 || c.d(0) == 1)
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       retReal(c, std::log(c.d(1)) / std::log(c.d(0)));
                   }});
    out.push_back({"function IntPower(const Base: Double; const Exponent: Integer): Double;",
                   [](NativeCall &c) { retReal(c, std::pow(c.d(0), double(c.i(1)))); }});
    out.push_back({"function ArcSin(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::asin(c.d(0))); }});
    out.push_back({"function ArcCos(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::acos(c.d(0))); }});
    out.push_back({"function ArcTan2(const Y, X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::atan2(c.d(0), c.d(1))); }});
    out.push_back({"function Sinh(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::sinh(c.d(0))); }});
    out.push_back({"function Cosh(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::cosh(c.d(0))); }});
    out.push_back({"function Tanh(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::tanh(c.d(0))); }});
    // At 0, tan gives 0 and 1/0 gives infinity, which retReal turns into EOverflow.
    out.push_back({"function Cotan(const X: Double): Double;",
                   [](NativeCall &c) { retReal(c, 1 / std::tan(c.d(0))); }});
    out.push_back({"function Hypot(const X, Y: Double): Double;",
                   [](NativeCall &c) { retReal(c, std::hypot(c.d(0), c.d(1))); }});
    out.push_back({"function DegToRad(const Degrees: Double): Double;",
                   [](NativeCall &c) { retReal(c, c.d(0) * M_PI / 180); }});
    out.push_back({"function RadToDeg(const Radians: Double): Double;",
                   [](NativeCall &c) { retReal(c, c.d(0) * 180 / M_PI); }});
    out.push_back(
        {"function IsZero(const A: Double; Epsilon: Double = 0): Boolean;", [](NativeCall &c) {
             // An Epsilon of 0 selects a tolerance of 1e-12. The comparison includes the bound
             // itself.
             double eps = c.d(1) == 0 ? 1e-12 : c.d(1);
             retBool(c, std::fabs(c.d(0)) <= eps);
         }});
    out.push_back({"function SameValue(const A, B: Double; Epsilon: Double = 0): Boolean;",
                   [](NativeCall &c) {
                       double a = c.d(0), b = c.d(1), eps = c.d(2);
                       // The default tolerance scales with the smaller magnitude, with a floor of
                       // 1e-12. For a = 1e6 and b = 1e6 + 1e-7, eps = 1e-6, so they are the same.
                       // The exact-equality test makes equal infinities compare as the same.
                       if (eps == 0)
                           eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
                       retBool(c, a == b || std::fabs(a - b) <= eps);
                   }});
    out.push_back({"function IsNan(const AValue: Double): Boolean;",
                   [](NativeCall &c) { retBool(c, std::isnan(c.d(0))); }});
    out.push_back({"function IsInfinite(const AValue: Double): Boolean;",
                   [](NativeCall &c) { retBool(c, std::isinf(c.d(0))); }});
    out.push_back({"function InRange(const AValue, AMin, AMax: Double): Boolean;",
                   [](NativeCall &c) { retBool(c, c.d(0) >= c.d(1) && c.d(0) <= c.d(2)); }});
    out.push_back(
        {"function EnsureRange(const AValue, AMin, AMax: Int64): Int64;", [](NativeCall &c) {
             int64_t v = c.i(0), lo = c.i(1), hi = c.i(2);
             // The lower bound is checked first, so it wins when AMin exceeds AMax.
             c.result = Value::int64(v < lo ? lo : v > hi ? hi : v);
         }});
    out.push_back({"function Sum(const Data: array of Double): Double;", [](NativeCall &c) {
                       // An empty array sums to 0, while Mean below raises EInvalidOp for it.
                       double s = 0;
                       for (double v : reals(c.arg(0)))
                           s += v;
                       retReal(c, s);
                   }});
    out.push_back({"function Mean(const Data: array of Double): Double;", [](NativeCall &c) {
                       std::vector<double> v = reals(c.arg(0));
                       if (v.empty())
                           raiseError(QStringLiteral("Invalid floating point operation"),
                                      "EInvalidOp");
                       double s = 0;
                       for (double x : v)
                           s += x;
                       retReal(c, s / double(v.size()));
                   }});
    out.push_back({"function MinValue(const Data: array of Double): Double;", [](NativeCall &c) {
                       std::vector<double> v = reals(c.arg(0));
                       // An empty array gives 0 rather than an error, for both MinValue and
                       // MaxValue.
                       retReal(c, v.empty() ? 0 : *std::min_element(v.begin(), v.end()));
                   }});
    out.push_back({"function MaxValue(const Data: array of Double): Double;", [](NativeCall &c) {
                       std::vector<double> v = reals(c.arg(0));
                       retReal(c, v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
                   }});
    out.push_back(
        {"function MinIntValue(const Data: array of Integer): Integer;", [](NativeCall &c) {
             const auto &v = items(c.arg(0));
             // Elements are read from .i directly, and an empty array gives 0.
             int64_t m = v.empty() ? 0 : v[0].i;
             for (const Value &x : v)
                 m = std::min(m, x.i);
             retInt(c, m);
         }});
    out.push_back(
        {"function MaxIntValue(const Data: array of Integer): Integer;", [](NativeCall &c) {
             const auto &v = items(c.arg(0));
             int64_t m = v.empty() ? 0 : v[0].i;
             for (const Value &x : v)
                 m = std::max(m, x.i);
             retInt(c, m);
         }});
    out.push_back(
        {"procedure DivMod(Dividend: Integer; Divisor: Word; var Result, Remainder: Word);",
         [](NativeCall &c) {
             int64_t d = c.i(1);
             // Raises before dividing. The C++ quotient and remainder truncate toward zero and are
             // then narrowed to 16 bits, and written straight into the var parameters' .i fields.
             if (d == 0)
                 raiseError(QStringLiteral("Division by zero"), "EDivByZero");
             c.var(2).i = uint16_t(c.i(0) / d);
             c.var(3).i = uint16_t(c.i(0) % d);
         }});
    out.push_back({"function RandomRange(const AFrom, ATo: Integer): Integer;", [](NativeCall &c) {
                       // The bounds are ordered first, so reversed arguments work. The result lies
                       // in [a, b), so b itself is never returned: RandomRange(1, 7) yields 1..6.
                       int64_t a = std::min(c.i(0), c.i(1)), b = std::max(c.i(0), c.i(1));
                       if (a == b)
                           return retInt(c, a);
                       retInt(c, a + int64_t(randomEngine()() % uint64_t(b - a)));
                   }});

    // --- program flow -------------------------------------------------------------------
    out.push_back({"procedure Abort;", [](NativeCall &) {
                       raiseError(QStringLiteral("Operation aborted"), "EAbort");
                   }});
    // Beep does nothing.
    out.push_back({"procedure Beep;", [](NativeCall &) {}});
    out.push_back({"procedure Sleep(Milliseconds: Cardinal);", [](NativeCall &c) {
                       // Blocks the calling thread for the given number of milliseconds.
                       std::this_thread::sleep_for(std::chrono::milliseconds(c.i(0)));
                   }});
    out.push_back({"function GetTickCount: Cardinal;", [](NativeCall &c) {
                       // Milliseconds from steady_clock, masked to 32 bits, so the count wraps to
                       // 0 every 2^32 ms. steady_clock's starting point is unspecified, so only
                       // differences between calls are meaningful.
                       c.result = Value::int64(
                           int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count() &
                                   0xFFFFFFFF));
                   }});
}

} // namespace pascal
