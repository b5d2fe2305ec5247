// Format and FormatFloat.
#include "convert.h"
#include "lib.h"

#include <pascal/formatsettings.h>

#include <cmath>

namespace pascal
{

// Raises an EConvertError that quotes the given text and never returns. Callers pass either the
// whole format or just the offending specifier.
[[noreturn]] static void badFormat(const QString &fmt)
{
    raiseError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt),
               "EConvertError");
}

// Decides whether a minus sign is printed. A negative value that rounds to all zeros, such as
// -0.001 at two decimals giving "0.00", is shown without a sign.
static bool hasNonZeroDigit(const QString &s)
{
    for (QChar c : s)
        if (c >= '1' && c <= '9')
            return true;
    return false;
}

static QString withThousands(const QString &digits)
{
    QChar sep = formatSettings().thousandSeparator;
    QString r;
    qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each digit whose remaining count is a multiple of three. For
        // "1234567" (n=7) one is inserted at i=1 and i=4, giving 1,234,567. The input must be bare
        // digits with no sign, and a null separator disables grouping.
        if (i > 0 && (n - i) % 3 == 0 && !sep.isNull())
            r += sep;
        r += digits[i];
    }
    return r;
}

static QString localDecimal(QString s)
{
    // snprintf output always uses '.', so it is swapped for the configured separator here.
    QChar dec = formatSettings().decimalSeparator;
    if (dec != '.')
        s.replace('.', dec);
    return s;
}

// Delphi's %e: d.ddd...E+ddd with `digits` significant digits.
static QString sciFormat(double v, int digits)
{
    char buf[128];
    // Asks for digits-1 decimals because %E puts one digit before the point. For v=12345 and
    // digits=4 this gives "1.235E+04", which becomes "1.235E+004" below.
    std::snprintf(buf, sizeof buf, "%.*E", std::clamp(digits - 1, 0, 40), v);
    QString s = QString::fromLatin1(buf);
    int e = s.indexOf('E');
    QString mant = s.left(e), ex = s.mid(e + 1);
    // %E always writes a sign before the exponent digits, so ex[0] is '+' or '-'.
    QChar sign = ex[0];
    ex = ex.mid(1);
    while (ex.size() < 3)
        ex.prepend('0');
    return localDecimal(mant) + 'E' + sign + ex;
}

QString formatString(const QString &fmt, const Value &args)
{
    const std::vector<Value> empty;
    // A null argument handle is treated as an empty list, so any specifier then fails in
    // badFormat.
    const std::vector<Value> &av = args.h ? arrOf(args)->v : empty;
    size_t next = 0;
    QString out;
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // start keeps the '%' position so error messages quote only this specifier.
        qsizetype start = i++;
        // Reads either '*', which consumes the next argument as an integer, or a run of decimal
        // digits. Returns whether a value was given.
        auto number = [&](int64_t *v) {
            if (i < n && fmt[i] == '*') {
                ++i;
                if (next >= av.size())
                    badFormat(fmt);
                *v = varToInt(av[next++]);
                return true;
            }
            bool any = false;
            *v = 0;
            while (i < n && fmt[i].isDigit()) {
                // Kept large, so that an oversized width fails like one given by '*'.
                *v = std::min<int64_t>(*v * 10 + fmt[i].digitValue(), int64_t(1) << 40);
                ++i;
                any = true;
            }
            return any;
        };
        int64_t first = 0;
        qsizetype save = i;
        // An index form such as "%1:s" moves the argument cursor, so "%1:s %s" uses arguments 1
        // and then 2. Otherwise i is rewound so the same digits are read again as the width. A
        // leading '*' is never taken as an index.
        if (i < n && fmt[i] != '*' && number(&first) && i < n && fmt[i] == ':') {
            next = size_t(first);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < n && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int64_t width = 0, prec = -1;
        number(&width);
        if (i < n && fmt[i] == '.') {
            ++i;
            number(&prec);
        }
        // The specifier ran past the end of the format, for example "%5".
        if (i >= n)
            badFormat(fmt);
        // With a context the limits are checked against it. Without one, width and precision are
        // capped at 100000 instead.
        if (currentCtx) {
            checkStringLength(*currentCtx, std::max<int64_t>(width, 0));
            checkStringLength(*currentCtx, std::max<int64_t>(prec, 0));
        } else {
            width = std::min<int64_t>(width, 100000);
            prec = std::min<int64_t>(prec, 100000);
        }
        QChar type = fmt[i].toLower();
        if (next >= av.size())
            badFormat(fmt);
        const Value &a = av[next++];
        bool isInt = a.tag == Tag::Int || a.tag == Tag::Int64;
        bool isNum = isInt || a.tag == Tag::Real || a.tag == Tag::Currency || a.tag == Tag::Date;
        QString s;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!isInt)
                badFormat(fmt.mid(start, i - start + 1));
            int64_t v = a.i;
            // 'u' keeps only the low 32 bits as unsigned, so -1 prints as 4294967295.
            if (type == 'u')
                v = int64_t(uint32_t(v));
            // The magnitude is built as -(v+1)+1 in unsigned arithmetic, so INT64_MIN never
            // overflows on negation.
            QString digits = QString::number(v < 0 ? -(v + 1) + uint64_t(1) : uint64_t(v));
            // Precision sets the minimum digit count, with zeros placed after the sign: %.4d of
            // -42 gives "-0042".
            if (prec > digits.size())
                digits = QString(qsizetype(prec - digits.size()), '0') + digits;
            s = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!isInt)
                badFormat(fmt.mid(start, i - start + 1));
            // Int values print as 32-bit, so -1 gives FFFFFFFF. Int64 values use all 64 bits.
            s = QString::number(uint64_t(a.tag == Tag::Int ? uint32_t(a.i) : uint64_t(a.i)), 16)
                    .toUpper();
            if (prec > s.size())
                s = QString(qsizetype(prec - s.size()), '0') + s;
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!isNum)
                badFormat(fmt.mid(start, i - start + 1));
            double v = isInt ? double(a.i) : a.d;
            if (type == 'e') {
                // Without a precision, %e uses 15 significant digits.
                s = sciFormat(v, prec < 0 ? 15 : int(prec));
            } else if (type == 'g') {
                if (prec < 0) {
                    s = floatToStr(v);
                } else {
                    char buf[128];
                    // Rounds to prec significant digits, then sends the result back through
                    // floatToStr so the output keeps its style. With prec 3, 3.14159 becomes
                    // "3.14".
                    std::snprintf(buf, sizeof buf, "%.*G", int(std::clamp<int64_t>(prec, 1, 40)),
                                  v);
                    s = floatToStr(QString::fromLatin1(buf).toDouble());
                }
            } else {
                // f, n and m default to two decimals. n and m also group the integer part; m is
                // formatted the same as n here.
                int d = int(std::clamp<int64_t>(prec < 0 ? 2 : prec, 0, 40));
                QString num = QString::number(std::fabs(v), 'f', d);
                bool neg = v < 0 && hasNonZeroDigit(num);
                qsizetype dot = num.indexOf('.');
                QString ip = dot < 0 ? num : num.left(dot);
                QString fp =
                    dot < 0 ? QString() : formatSettings().decimalSeparator + num.mid(dot + 1);
                s = (neg ? "-" : "") + (type != 'f' ? withThousands(ip) : ip) + fp;
            }
            break;
        }
        case 's':
            // Non-string arguments go through varToStrLenient. A precision truncates the text to
            // that many characters.
            s = a.tag == Tag::Str ? strRef(a) : varToStrLenient(a);
            if (prec >= 0)
                s = s.left(qsizetype(prec));
            break;
        default:
            badFormat(fmt.mid(start, i - start + 1));
        }
        if (currentCtx)
            checkStringLength(*currentCtx, width);
        // Pads with spaces up to the width, on the right when '-' was given and otherwise on the
        // left. Longer text is never cut.
        if (s.size() < width)
            s = left ? s + QString(qsizetype(width - s.size()), ' ')
                     : QString(qsizetype(width - s.size()), ' ') + s;
        out += s;
        // The running output is rechecked after each specifier, so repeated wide fields are caught
        // as they build up.
        if (currentCtx)
            checkStringLength(*currentCtx, out.size());
    }
    return out;
}

// FormatFloat with the usual pattern characters: 0 # . , E+ E- ; and quoted literals.
QString formatFloat(const QString &fmtAll, double v)
{
    // Splits on ';' only outside quotes. Quote characters stay in the section text because the
    // second pass needs them.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : fmtAll) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == ';') {
                sections << cur;
                cur.clear();
                continue;
            }
            cur += c;
        }
        sections << cur;
    }
    QString fmt = sections[0];
    bool neg = v < 0;
    // The negative section supplies its own appearance, so the sign is dropped and v is made
    // positive. The zero section applies only when v is exactly 0.
    if (neg && sections.size() > 1 && !sections[1].isEmpty()) {
        fmt = sections[1];
        neg = false;
        v = -v;
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        fmt = sections[2];
    }
    if (fmt.isEmpty())
        return floatToStr(v);
    // Split into literal prefix, the number pattern and literal suffix.
    QString prefix, suffix, pat;
    // state 0 collects the prefix, 1 the pattern and 2 the suffix. Once the suffix has started,
    // pattern characters are kept as literals.
    int state = 0;
    QChar quote;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        QChar c = fmt[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            // A quote that follows pattern characters ends the pattern.
            if (state == 1)
                state = 2;
            continue;
        }
        bool patChar = c == '0' || c == '#' || c == '.' || c == ',';
        // E only counts when followed by '+' or '-'. The zeros that follow it set the exponent's
        // digit count.
        bool expChar = (c == 'E' || c == 'e') && i + 1 < fmt.size() &&
                       (fmt[i + 1] == '+' || fmt[i + 1] == '-');
        if ((patChar || expChar) && state < 2) {
            state = 1;
            pat += c;
            if (expChar) {
                pat += fmt[++i];
                while (i + 1 < fmt.size() && fmt[i + 1] == '0')
                    pat += fmt[++i];
            }
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    int e = -1;
    for (qsizetype k = 0; k < pat.size() && e < 0; ++k)
        if (pat[k] == 'e' || pat[k] == 'E')
            e = int(k);
    QString mant = e >= 0 ? pat.left(e) : pat;
    int dot = mant.indexOf('.');
    QString ipat = dot >= 0 ? mant.left(dot) : mant, fpat = dot >= 0 ? mant.mid(dot + 1) : "";
    // A comma anywhere in the integer pattern turns on grouping, whatever its position.
    bool thousands = ipat.contains(',');
    int minInt = ipat.count('0');
    int minFrac = 0, maxFrac = 0;
    // minFrac ends at the last '0' and maxFrac at the last placeholder. "0.0##" gives 1 and 3, and
    // "0.#0" gives 2 and 2.
    for (QChar c : fpat) {
        if (c == '0')
            minFrac = ++maxFrac;
        else if (c == '#')
            ++maxFrac;
    }
    minInt = std::min(minInt, 300);
    maxFrac = std::min(maxFrac, 40);
    minFrac = std::min(minFrac, maxFrac);
    double a = std::fabs(v);
    QString expStr;
    if (e >= 0) {
        // Counts the zeros after E+ or E-, so "E+00" gives 2.
        int expDigits = std::min<int>(int(pat.size()) - e - 2, 10);
        int intDigits = std::max<qsizetype>(1, ipat.count('0') + ipat.count('#'));
        // Chooses the exponent so the mantissa has as many integer digits as the pattern has
        // placeholders. For a=12345 and "00.0E+0": intDigits=2, floor(log10)=4, so ex=3 and
        // a=12.345.
        int ex = a == 0 ? 0 : int(std::floor(std::log10(a))) - (intDigits - 1);
        a = a / std::pow(10.0, ex);
        bool plus = pat[e + 1] == '+';
        QString ed = QString::number(std::abs(ex));
        while (ed.size() < expDigits)
            ed.prepend('0');
        // '+' shows the sign for every exponent; '-' shows it only for negative ones.
        expStr = QString(pat[e]) + (ex < 0 ? "-" : plus ? "+" : "") + ed;
    }
    QString num = QString::number(a, 'f', maxFrac);
    qsizetype p = num.indexOf('.');
    QString ip = p >= 0 ? num.left(p) : num, fp = p >= 0 ? num.mid(p + 1) : "";
    // Trailing zeros are dropped down to minFrac. 1.5 with "0.0##" goes from "1.500" to "1.5".
    while (fp.size() > minFrac && fp.endsWith('0'))
        fp.chop(1);
    // With no '0' in the integer pattern, a zero integer part is omitted: 0.5 with "#.##" gives
    // ".5".
    if (ip == "0" && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend('0');
    if (thousands)
        ip = withThousands(ip);
    QString body = ip;
    if (!fp.isEmpty())
        body += formatSettings().decimalSeparator + fp;
    // A minus sign appears only when some printed digit is nonzero, so -0.001 with "0.00" gives
    // "0.00".
    bool nonZero = hasNonZeroDigit(body);
    return prefix + (neg && nonZero ? "-" : "") + body + expStr + suffix;
}

} // namespace pascal
