/*
 * Converts between script values and text or numbers following Delphi's rules. floatToStr and the
 * parse functions handle text with the decimal separator from formatSettings. The varTo* functions
 * turn a tagged Value into one plain C++ type; when no rule fits they raise EVariantTypeCastError
 * through conversionError. The conv* functions take a value of a static type and build a Value of
 * another type, using the varTo* functions and then fitting the result to the target's integer or
 * real kind. Reals become integers through bankersRound.
 */
#include "convert.h"

#include "lib.h"
#include "nodes.h"

#include <pascal/formatsettings.h>

#include <cmath>

namespace pascal
{

// Formats with 15 significant digits, so 0.1 prints as 0.1 rather than a longer binary expansion.
// NaN and the infinities get fixed words before any formatting happens.
QString floatToStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    // %G switches to exponent form for large or small magnitudes: 1e20 gives 1E+20 and 1e-5 gives
    // 1E-05, which the block below rewrites.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    QString s = QString::fromLatin1(buf);
    int e = s.indexOf('E');
    if (e >= 0) { // Delphi writes 1E20 and 1E-5: no plus sign, no leading zeros
        QString mant = s.left(e), ex = s.mid(e + 1);
        bool neg = ex.startsWith('-');
        if (ex.startsWith('+') || neg)
            ex = ex.mid(1);
        // Strips leading zeros but keeps the last digit. Trace: 1E-05 splits into mant 1 and ex
        // -05; the sign is removed to give 05, then 5, and the result is 1E-5.
        while (ex.size() > 1 && ex.startsWith('0'))
            ex = ex.mid(1);
        s = mant + 'E' + (neg ? "-" : "") + ex;
    }
    // Only the decimal point is localized; no thousands separators are ever written.
    QChar dec = formatSettings().decimalSeparator;
    if (dec != '.')
        s.replace('.', dec);
    return s;
}

// Unlike parseInt, which trims both ends, this rejects trailing blanks: ' 12' parses but '12 '
// fails.
bool parseIntStrict(const QString &str, int64_t *out)
{
    // StrToInt's rules: blanks may lead, nothing may follow the digits.
    qsizetype i = 0;
    while (i < str.size() && (str[i] == ' ' || str[i] == '\t'))
        ++i;
    // An empty or all-blank string fails here. Trailing whitespace of any kind fails before
    // parseInt could trim it away.
    if (i == str.size() || str.back().isSpace())
        return false;
    return parseInt(str.mid(i), out);
}

// Accepts an optional sign followed by $ or 0x hex, or by plain decimal digits. The whole trimmed
// text must convert, so '12a' and '1.5' fail.
bool parseInt(const QString &str, int64_t *out)
{
    QString s = str.trimmed();
    if (s.isEmpty())
        return false;
    bool neg = false;
    int at = 0;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        at = 1;
    }
    bool ok = false;
    uint64_t v;
    QString body = s.mid(at);
    if (body.startsWith('$'))
        v = body.mid(1).toULongLong(&ok, 16);
    else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = body.mid(2).toULongLong(&ok, 16);
    else {
        // Every character must be a digit, so a second sign as in '+-5' fails.
        for (QChar c : body)
            if (!c.isDigit())
                return false;
        v = body.toULongLong(&ok, 10);
        // The magnitude may reach INT64_MAX, or one more when negative. So -9223372036854775808
        // parses, while 9223372036854775808 fails.
        if (ok && v > uint64_t(INT64_MAX) + (neg ? 1 : 0))
            return false;
    }
    if (!ok)
        return false;
    *out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

bool parseFloat(const QString &str, double *out)
{
    QString s = str.trimmed();
    if (s.isEmpty())
        return false;
    QChar dec = formatSettings().decimalSeparator;
    QString t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (c == dec)
            t += '.';
        else if (c.isDigit() || c == '+' || c == '-' || c == 'e' || c == 'E')
            t += c;
        else
            return false;
    }
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok)
        return false;
    *out = v;
    return true;
}

// Gives the Delphi variant type names that appear in conversion error messages.
const char *variantTypeName(const Value &v)
{
    switch (v.tag) {
    case Tag::Unassigned:
        return "Empty";
    case Tag::Null:
        return "Null";
    case Tag::Bool:
        return "Boolean";
    case Tag::Int:
        return "Integer";
    case Tag::Int64:
        return "Int64";
    case Tag::Real:
        return "Double";
    case Tag::Currency:
        return "Currency";
    case Tag::Date:
        return "Date";
    case Tag::Str:
        return "String";
    case Tag::Obj:
        return "Object";
    default:
        return "Unknown";
    }
}

// Always throws. It builds a message such as 'Could not convert variant of type (Null) into type
// (Double)' and raises it with class EVariantTypeCastError.
void conversionError(const Value &v, const char *to)
{
    raiseError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                   .arg(QLatin1String(variantTypeName(v)), QLatin1String(to)),
               "EVariantTypeCastError");
}

int64_t bankersRound(double v)
{
    // The negated test also catches NaN, because every comparison with NaN is false. Magnitudes
    // from 9.2e18 up, near the int64 limit, raise EInvalidOp instead of reaching the cast.
    if (!(std::fabs(v) < 9.2e18))
        raiseError(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    return int64_t(std::nearbyint(v)); // the default rounding mode is to nearest even
}

static QString boolStr(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Strict rules: Unassigned gives an empty string, while Null, objects and every tag not listed
// raise. Currency prints through floatToStr like a Real, and Date prints through dateTimeToStr.
QString varToString(const Value &v)
{
    switch (v.tag) {
    case Tag::Unassigned:
        return QString();
    case Tag::Bool:
        return boolStr(v.i);
    case Tag::Int:
    case Tag::Int64:
        return QString::number(v.i);
    case Tag::Real:
    case Tag::Currency:
        return floatToStr(v.d);
    case Tag::Date:
        return dateTimeToStr(v.d);
    case Tag::Str:
        return strRef(v);
    default:
        conversionError(v, "String");
    }
}

// Adds two cases to varToString: Null gives an empty string, and a non-nil object gives the fixed
// text '(object)'.
QString varToStrLenient(const Value &v)
{
    if (v.tag == Tag::Null)
        return QString();
    if (v.tag == Tag::Obj)
        return v.h ? QStringLiteral("(object)") : QString();
    return varToString(v);
}

// Strings are parsed with parseFloat, so they follow the decimal separator. A string that fails to
// parse raises, naming Double as the target.
double varToReal(const Value &v)
{
    switch (v.tag) {
    case Tag::Unassigned:
        return 0;
    case Tag::Bool:
        return v.i ? -1 : 0; // Delphi's True is -1 as a number
    case Tag::Int:
    case Tag::Int64:
        return double(v.i);
    case Tag::Real:
    case Tag::Currency:
    case Tag::Date:
        return v.d;
    case Tag::Str: {
        double d;
        if (parseFloat(strRef(v), &d))
            return d;
        conversionError(v, "Double");
    }
    default:
        conversionError(v, "Double");
    }
}

// Reals, Currency and Dates round half to even, so 2.5 gives 2. A string is tried as an integer
// first and then as a real: '$FF' gives 255, '2.5' gives 2, and 'abc' raises.
int64_t varToInt(const Value &v)
{
    switch (v.tag) {
    case Tag::Unassigned:
        return 0;
    case Tag::Bool:
        return v.i ? -1 : 0;
    case Tag::Int:
    case Tag::Int64:
        return v.i;
    case Tag::Real:
    case Tag::Currency:
    case Tag::Date:
        return bankersRound(v.d);
    case Tag::Str: {
        int64_t i;
        if (parseInt(strRef(v), &i))
            return i;
        double d;
        if (parseFloat(strRef(v), &d))
            return bankersRound(d);
        conversionError(v, "Integer");
    }
    default:
        conversionError(v, "Integer");
    }
}

// Any nonzero number is true. Strings match True or False in any case and otherwise go through
// parseFloat: '0' gives false and '0.5' gives true, while '' and 'yes' raise.
bool varToBool(const Value &v)
{
    switch (v.tag) {
    case Tag::Unassigned:
        return false;
    case Tag::Bool:
    case Tag::Int:
    case Tag::Int64:
        return v.i != 0;
    case Tag::Real:
    case Tag::Currency:
    case Tag::Date:
        return v.d != 0;
    case Tag::Str: {
        const QString &s = strRef(v);
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (parseFloat(s, &d))
            return d != 0;
        conversionError(v, "Boolean");
    }
    default:
        conversionError(v, "Boolean");
    }
}

// Turns a value of static type from into a Variant-tagged Value. A Char becomes a one-letter
// string, an enum becomes an Integer, and kinds not listed pass through unchanged.
Value convToVariant(const Value &v, const Type *from, const Type *)
{
    switch (from->kind) {
    case TK::Char:
        return Value::string(QString(QChar(char16_t(v.i))));
    case TK::Bool:
        return Value::boolean(v.i);
    case TK::Int:
        // A U32 can exceed the Integer range (4294967295 > INT32_MAX), so it is carried as Int64,
        // the same as S64.
        return from->ik == IntK::S64 || from->ik == IntK::U32 ? Value::int64(v.i)
                                                              : Value::integer(v.i);
    case TK::Enum:
        return Value::integer(v.i);
    case TK::Real:
        return Value::real(v.d, tagFor(from));
    default:
        return v;
    }
}

// The reverse of convToVariant, for target type to. Integer targets pass the Int64 result through
// wrapInt with the target's ik and then through typedValue. Real targets pass through roundReal
// with the target's rk. A Date target parses string values as date text first.
Value convFromVariant(const Value &v, const Type *, const Type *to)
{
    switch (to->kind) {
    case TK::Int:
        return typedValue(to, Value::int64(wrapInt(to->ik, varToInt(v))));
    case TK::Enum:
        return Value::integer(varToInt(v));
    case TK::Bool:
        return Value::boolean(varToBool(v));
    case TK::Real:
        if (to->rk == RealK::Date && v.deref().tag == Tag::Str)
            return convStrToDate(v.deref(), nullptr, to);
        return Value::real(roundReal(to->rk, varToReal(v)), tagFor(to));
    case TK::Str:
        return Value::string(varToString(v));
    case TK::Char: {
        QString s = varToString(v);
        // Only a one-character string converts to Char; '' and 'ab' both raise.
        if (s.size() != 1)
            conversionError(v, "Char");
        return Value::integer(s[0].unicode());
    }
    case TK::Class:
        // An object passes through unchanged once its class is checked. A nil object skips the
        // check, and a target with no cls accepts any object.
        if (v.tag == Tag::Obj) {
            if (v.h && to->cls && !objOf(v)->cls->inherits(to->cls))
                raiseError(QStringLiteral("Invalid class typecast"), "EInvalidCast");
            return v;
        }
        // Null and Unassigned become nil; anything else raises. conversionError does not return,
        // so control never reaches the default label from here.
        if (v.tag == Tag::Null || v.tag == Tag::Unassigned)
            return Value(Tag::Obj, 0);
        conversionError(v, "Object");
    default:
        return v;
    }
}

// An explicit conversion to string from a static type. Date reals format as date text, other reals
// go through floatToStr, a Char gives its one letter, and everything else goes through
// varToString.
Value convToStr(const Value &v, const Type *from, const Type *)
{
    switch (from->kind) {
    case TK::Int:
        return Value::string(QString::number(v.i));
    case TK::Real:
        if (from->rk == RealK::Date)
            return Value::string(varToString(Value::real(v.d, Tag::Date)));
        return Value::string(floatToStr(v.d));
    case TK::Char:
        return Value::string(QString(QChar(char16_t(v.i))));
    default:
        return Value::string(varToString(v));
    }
}

// Parsing follows the Variant rules, so an integer target accepts '2.5' (rounded to 2) as well as
// '$10'.
Value convStrToNum(const Value &v, const Type *, const Type *to)
{
    if (to->kind == TK::Int)
        return typedValue(to, Value::int64(wrapInt(to->ik, varToInt(v))));
    return Value::real(roundReal(to->rk, varToReal(v)), tagFor(to));
}

Value convStrToDate(const Value &v, const Type *, const Type *)
{
    double d;
    // Date text is tried first; failing that, a plain number such as '2.5' is taken as the date
    // value itself.
    if (parseDateTimeText(strRef(v), &d) || parseFloat(strRef(v), &d))
        return Value::real(d, Tag::Date);
    conversionError(v, "Date");
}

Value convRealToInt(const Value &v, const Type *, const Type *to)
{
    // Rounds half to even before fitting the result to the target integer kind, so 2.5 gives 2 and
    // 3.5 gives 4.
    return typedValue(to, Value::int64(wrapInt(to->ik, bankersRound(v.d))));
}

} // namespace pascal
