// String routines of the system library.
#include "convert.h"
#include "lib.h"

namespace pascal
{

// Clamps a 64-bit count into the 32-bit range before it becomes a qsizetype. For example,
// 5000000000 becomes 2147483647, so left() or right() then returns the whole string.
static int64_t clampLen(int64_t v)
{
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Skips every leading UTF-16 unit whose code is 32 or below, which covers space, tab and all
// control characters. A string made only of such characters gives an empty result.
static QString trimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= ' ')
        ++i;
    return s.mid(i);
}
// Mirrors trimLeft by walking back from the end while the last unit is 32 or below. Trim runs
// trimLeft first and then this.
static QString trimRight(const QString &s)
{
    qsizetype i = s.size();
    while (i > 0 && s[i - 1].unicode() <= ' ')
        --i;
    return s.left(i);
}
// Changes only the ASCII letters A-Z and a-z, by adding or subtracting 32. Every other character
// is kept as is, so 'é' survives UpperCase. The Ansi routines use toUpper and toLower instead,
// which do convert it.
static QString asciiCase(const QString &s, bool upper)
{
    QString r = s;
    for (QChar &c : r) {
        char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(char16_t(u - 32));
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(char16_t(u + 32));
    }
    return r;
}

// Stores the string as the call's result, moving it so the buffer is not copied again.
static void ret(NativeCall &c, QString s)
{
    c.result = Value::string(std::move(s));
}

// Appends each routine as a Pascal declaration paired with a native handler. Inside a handler,
// c.s, c.i and c.d read the argument at the given position, and c.var gives the caller's variable
// for var and out parameters.
void addStringLib(std::vector<LibEntry> &out)
{
    out.push_back({"function IntToStr(Value: Int64): String;",
                   [](NativeCall &c) { ret(c, QString::number(c.i(0))); }});
    out.push_back({"function StrToInt(const S: String): Integer;", [](NativeCall &c) {
                       int64_t v;
                       // A strict parse can succeed and still fail here: '3000000000' fits in 64
                       // bits but is outside Integer, so it raises the same EConvertError as
                       // unparseable text.
                       if (!parseIntStrict(c.s(0), &v) || v < INT32_MIN || v > INT32_MAX)
                           raiseError(
                               QStringLiteral("'%1' is not a valid integer value").arg(c.s(0)),
                               "EConvertError");
                       c.result = Value::integer(v);
                   }});
    out.push_back({"function StrToInt64(const S: String): Int64;", [](NativeCall &c) {
                       int64_t v;
                       // Same as StrToInt but without the 32-bit range check; only a failed parse
                       // raises.
                       if (!parseIntStrict(c.s(0), &v))
                           raiseError(
                               QStringLiteral("'%1' is not a valid integer value").arg(c.s(0)),
                               "EConvertError");
                       c.result = Value::int64(v);
                   }});
    out.push_back(
        {"function StrToIntDef(const S: String; Default: Integer): Integer;", [](NativeCall &c) {
             int64_t v;
             // Both a parse failure and an out-of-range value fall back to Default, so this
             // handler never raises for bad text.
             bool ok = parseIntStrict(c.s(0), &v) && v >= INT32_MIN && v <= INT32_MAX;
             c.result = Value::integer(ok ? v : c.i(1));
         }});
    out.push_back({"function FloatToStr(Value: Double): String;",
                   [](NativeCall &c) { ret(c, floatToStr(c.d(0))); }});
    out.push_back(
        {"function StrToFloat(const S: String): Double;", [](NativeCall &c) {
             double v;
             // The offending text is quoted in the EConvertError message; StrToFloatDef below uses
             // the same parser but returns its Default instead.
             if (!parseFloat(c.s(0), &v))
                 raiseError(QStringLiteral("'%1' is not a valid floating point value").arg(c.s(0)),
                            "EConvertError");
             c.result = Value::real(v);
         }});
    out.push_back(
        {"function StrToFloatDef(const S: String; Default: Double): Double;", [](NativeCall &c) {
             double v;
             c.result = Value::real(parseFloat(c.s(0), &v) ? v : c.d(1));
         }});
    out.push_back(
        // Reached through the Copy intrinsic, which also copies dynamic arrays.
        {"function _CopyStr(const S: String; Index, Count: Integer): String;", [](NativeCall &c) {
             const QString &s = c.s(0);
             // Index is 1-based and anything below 1 counts as 1. Count is capped at the length,
             // and mid clips what is past the end. For S='Hello', Index 0 and Count 3 give i=1 and
             // mid(0,3)='Hel'; Index 6 gives an empty string.
             int64_t i = std::max<int64_t>(c.i(1), 1), n = c.i(2);
             if (n <= 0 || i > s.size())
                 return ret(c, QString());
             ret(c, s.mid(qsizetype(i - 1), qsizetype(std::min<int64_t>(n, s.size()))));
         }});
    out.push_back({"function Pos(const SubStr, S: String): Integer;", [](NativeCall &c) {
                       // An empty SubStr gives 0 rather than a match at position 1.
                       if (c.s(0).isEmpty())
                           return void(c.result = Value::integer(0));
                       // indexOf returns -1 when there is no match, so adding 1 gives the Pascal 0
                       // for not found. For example, Pos('l','Hello') gives 2+1=3.
                       c.result = Value::integer(c.s(1).indexOf(c.s(0)) + 1);
                   }});
    out.push_back({"function PosEx(const SubStr, S: String; Offset: Integer = 1): Integer;",
                   [](NativeCall &c) {
                       int64_t off = c.i(2);
                       // An Offset outside 1..length(S) gives 0 without searching. Otherwise the
                       // search starts at Offset-1, so PosEx('l','Hello',4) finds index 3 and
                       // returns 4.
                       if (c.s(0).isEmpty() || off < 1 || off > c.s(1).size())
                           return void(c.result = Value::integer(0));
                       c.result = Value::integer(c.s(1).indexOf(c.s(0), qsizetype(off - 1)) + 1);
                   }});
    out.push_back({"procedure Delete(var S: String; Index, Count: Integer);", [](NativeCall &c) {
                       Value &cell = c.var(0);
                       int64_t i = c.i(1), n = c.i(2);
                       int64_t len = strRef(cell).size();
                       // An Index outside 1..length or a Count of 0 or less leaves S untouched,
                       // without raising.
                       if (i < 1 || i > len || n <= 0)
                           return;
                       // Count is capped at the length, and remove clips at the end. For
                       // S='Hello', Delete(S,2,3) removes 'ell' and leaves 'Ho'. strEdited is
                       // called after the in-place change.
                       mutableStr(cell).remove(qsizetype(i - 1), qsizetype(std::min(n, len)));
                       strEdited(cell);
                   }});
    out.push_back({"procedure Insert(const Source: String; var S: String; Index: Integer);",
                   [](NativeCall &c) {
                       QString src = c.s(0);
                       Value &cell = c.var(1);
                       int64_t len = strRef(cell).size();
                       // The combined length is checked before the variable is modified, so a
                       // failed check leaves S unchanged.
                       checkStringLength(c.ctx, len + src.size());
                       // Index is clamped to 1..len+1, so 0 inserts at the front and any Index
                       // past the end appends.
                       int64_t i = std::clamp<int64_t>(c.i(2), 1, len + 1);
                       mutableStr(cell).insert(qsizetype(i - 1), src);
                       strEdited(cell);
                   }});
    out.push_back({"function Trim(const S: String): String;",
                   [](NativeCall &c) { ret(c, trimRight(trimLeft(c.s(0)))); }});
    out.push_back({"function TrimLeft(const S: String): String;",
                   [](NativeCall &c) { ret(c, trimLeft(c.s(0))); }});
    out.push_back({"function TrimRight(const S: String): String;",
                   [](NativeCall &c) { ret(c, trimRight(c.s(0))); }});
    out.push_back({"function UpperCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, asciiCase(c.s(0), true)); }});
    out.push_back({"function LowerCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, asciiCase(c.s(0), false)); }});
    out.push_back({"function AnsiUpperCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).toUpper()); }});
    out.push_back({"function AnsiLowerCase(const S: String): String;",
                   [](NativeCall &c) { ret(c, c.s(0).toLower()); }});
    out.push_back({"function CompareStr(const S1, S2: String): Integer;", [](NativeCall &c) {
                       // Ordinal UTF-16 comparison; the sign is what matters, since the magnitude
                       // need not be 1.
                       c.result = Value::integer(QString::compare(c.s(0), c.s(1)));
                   }});
    out.push_back({"function CompareText(const S1, S2: String): Integer;", [](NativeCall &c) {
                       // Both sides are folded to ASCII lower case before an ordinal compare. 'a'
                       // against 'B' becomes 'a' against 'b' and gives a negative result, while
                       // non-ASCII letters still compare by code.
                       c.result = Value::integer(
                           QString::compare(asciiCase(c.s(0), false), asciiCase(c.s(1), false)));
                   }});
    out.push_back({"function SameText(const S1, S2: String): Boolean;", [](NativeCall &c) {
                       c.result =
                           Value::boolean(asciiCase(c.s(0), false) == asciiCase(c.s(1), false));
                   }});
    out.push_back({"function StringReplace(const S, OldPattern, NewPattern: String; "
                   "Flags: TReplaceFlags): String;",
                   [](NativeCall &c) {
                       const QString &s = c.s(0), &from = c.s(1), &to = c.s(2);
                       const Value &fl = c.arg(3);
                       // Element 0 of the flag set means replace all and element 1 means ignore
                       // case. A null set handle means neither flag is set.
                       bool all = fl.h && setOf(fl)->has(0), icase = fl.h && setOf(fl)->has(1);
                       // An empty pattern would match at `at` every time without moving forward,
                       // so S is returned unchanged.
                       if (from.isEmpty())
                           return ret(c, s);
                       Qt::CaseSensitivity cs = icase ? Qt::CaseInsensitive : Qt::CaseSensitive;
                       QString r;
                       qsizetype at = 0;
                       for (;;) {
                           qsizetype k = s.indexOf(from, at, cs);
                           if (k < 0)
                               break;
                           // Copies the text between the previous match and this one, then the
                           // replacement. The length is checked after each step. For S='aXbXc',
                           // 'X' to '--' with replace-all, the result is 'a--b--c'.
                           r += QStringView(s).mid(at, k - at);
                           r += to;
                           checkStringLength(c.ctx, r.size());
                           at = k + from.size();
                           // Without replace-all the loop ends after the first match, and the tail
                           // below is appended as is.
                           if (!all)
                               break;
                       }
                       r += QStringView(s).mid(at);
                       ret(c, r);
                   }});
    out.push_back({"function StringOfChar(Ch: Char; Count: Integer): String;", [](NativeCall &c) {
                       // A negative Count gives an empty string. The length is checked before the
                       // buffer is allocated, and the character code is truncated to 16 bits.
                       int64_t n = std::max<int64_t>(c.i(1), 0);
                       checkStringLength(c.ctx, n);
                       ret(c, QString(qsizetype(n), QChar(char16_t(c.i(0)))));
                   }});
    out.push_back(
        {"function DupeString(const S: String; Count: Integer): String;", [](NativeCall &c) {
             int64_t n = std::max<int64_t>(c.i(1), 0);
             // The total size, Count times length(S), is checked before repeating. For example,
             // 'ab' with 3 checks 6.
             checkStringLength(c.ctx, n * c.s(0).size());
             ret(c, c.s(0).repeated(qsizetype(n)));
         }});
    out.push_back({"function QuotedStr(const S: String): String;", [](NativeCall &c) {
                       QString s = c.s(0);
                       // Each single quote is doubled, then the whole string is wrapped in quotes,
                       // so it's becomes 'it''s'.
                       s.replace('\'', QStringLiteral("''"));
                       ret(c, '\'' + s + '\'');
                   }});
    out.push_back({"function IntToHex(Value: Int64; Digits: Integer): String;", [](NativeCall &c) {
                       // An Integer argument is shown in 32 bits, as Delphi's Integer overload
                       // does.
                       uint64_t v = c.arg(0).tag == Tag::Int ? uint32_t(c.i(0)) : uint64_t(c.i(0));
                       QString s = QString::number(v, 16).toUpper();
                       // Digits is clamped to 0..64 and only pads; a longer value is never cut.
                       // For example, an Integer -1 gives FFFFFFFF, and with Digits 10 it becomes
                       // 00FFFFFFFF.
                       int64_t d = std::clamp<int64_t>(c.i(1), 0, 64);
                       if (s.size() < d)
                           s = QString(qsizetype(d - s.size()), '0') + s;
                       ret(c, s);
                   }});
    out.push_back({"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String;",
                   [](NativeCall &c) {
                       // Without UseBoolStrs the result is the numeric '-1' or '0'; with it, the
                       // words True or False.
                       bool b = c.i(0), words = c.i(1);
                       ret(c, words ? (b ? QStringLiteral("True") : QStringLiteral("False"))
                                    : (b ? QStringLiteral("-1") : QStringLiteral("0")));
                   }});
    out.push_back({"function LeftStr(const S: String; Count: Integer): String;", [](NativeCall &c) {
                       // A negative Count is treated as 0, and a huge one is clamped before
                       // conversion.
                       ret(c, c.s(0).left(qsizetype(clampLen(std::max<int64_t>(c.i(1), 0)))));
                   }});
    out.push_back(
        {"function RightStr(const S: String; Count: Integer): String;", [](NativeCall &c) {
             ret(c, c.s(0).right(qsizetype(clampLen(std::max<int64_t>(c.i(1), 0)))));
         }});
    out.push_back({"function ReverseString(const S: String): String;", [](NativeCall &c) {
                       QString s = c.s(0);
                       // Reverses the UTF-16 code units one by one.
                       std::reverse(s.begin(), s.end());
                       ret(c, s);
                   }});
    out.push_back({"function Format(const Fmt: String; const Args: array of const): String;",
                   [](NativeCall &c) { ret(c, formatString(c.s(0), c.arg(1))); }});
    out.push_back({"function FormatFloat(const Format: String; Value: Double): String;",
                   [](NativeCall &c) { ret(c, formatFloat(c.s(0), c.d(1))); }});
}

} // namespace pascal
