/*
 * Converts between string lists and text: delimited and quoted text per DelimitedFormat,
 * line-broken text, UTF-8 bytes with an optional byte order mark, and name=value pairs split at
 * the first separator. In non-strict mode, blanks (codes 1 to 32) separate items when splitting
 * and force quoting when joining.
 */
#include "strings_text.h"

namespace pascal
{

namespace
{

bool isBlank(QChar c)
{
    // NUL is excluded here; joinDelimited quotes it on its own test.
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

QString joinDelimited(const QStringList &items, const DelimitedFormat &f)
{
    // A lone empty item is written as two quote characters, so it does not vanish into empty text.
    // Several empty items are written bare: ["", ""] gives one delimiter.
    if (items.size() == 1 && items[0].isEmpty())
        return QString(2, f.quoteChar);
    QString out;
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QString &s = items[n];
        bool quote = false;
        for (QChar c : s)
            if (c == f.quoteChar || c == f.delimiter || c.unicode() == 0 ||
                (!f.strict && isBlank(c))) {
                quote = true;
                break;
            }
        if (n > 0)
            out += f.delimiter;
        if (quote) {
            out += f.quoteChar;
            for (QChar c : s) {
                out += c;
                // Quote characters inside are doubled, so a"b is written as "a""b".
                if (c == f.quoteChar)
                    out += c;
            }
            out += f.quoteChar;
        } else {
            out += s;
        }
    }
    return out;
}

QStringList splitDelimited(const QString &text, const DelimitedFormat &f)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!f.strict)
            while (p < n && isBlank(text[p]))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == f.quoteChar) {
            ++p;
            while (p < n) {
                if (text[p] == f.quoteChar) {
                    // A doubled quote stands for one quote character. A quote not closed by the
                    // end takes the rest of the text.
                    if (p + 1 < n && text[p + 1] == f.quoteChar) {
                        item += f.quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            qsizetype start = p;
            // Stops exactly where skipBlanks goes on, so that every round moves ahead.
            while (p < n && text[p] != f.delimiter && (f.strict || !isBlank(text[p])))
                ++p;
            item = text.mid(start, p - start);
        }
        out << item;
        skipBlanks();
        // Text that follows a closing quote without a delimiter starts the next item, so "a"b,c
        // gives [a, b, c].
        if (p < n && text[p] == f.delimiter) {
            // A trailing delimiter yields a trailing empty item: "a," gives [a, ""]. A leading one
            // yields an empty first item.
            if (p + 1 == n)
                out << QString();
            ++p;
            skipBlanks();
        }
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype start = 0, p = 0;
    while (p < n) {
        QChar c = text[p];
        if (c == '\r' || c == '\n') {
            out << text.mid(start, p - start);
            ++p;
            // CRLF counts as one break, and a lone CR or LF breaks too.
            if (c == '\r' && p < n && text[p] == '\n')
                ++p;
            start = p;
        } else {
            ++p;
        }
    }
    // The last piece counts even without a terminator, but a final break adds no empty line: "a\n"
    // gives [a], "a\n\n" gives [a, ""], and empty text gives an empty list.
    if (start < n)
        out << text.mid(start);
    return out;
}

QString joinLines(const QStringList &lines, const QString &lineBreak)
{
    QString out;
    for (const QString &l : lines) {
        out += l;
        // Every line is followed by lineBreak, so [a, b] becomes "a\nb\n" and an empty list
        // becomes empty text.
        out += lineBreak;
    }
    return out;
}

QString decodeUtf8(const QByteArray &bytes)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    return QString::fromUtf8(v);
}

QString nameOfPair(const QString &item, QChar separator)
{
    qsizetype at = item.indexOf(separator);
    // Splits at the first separator: "a=b=c" has name "a" and value "b=c". Without a separator
    // both name and value are empty.
    return at < 0 ? QString() : item.left(at);
}

QString valueOfPair(const QString &item, QChar separator)
{
    qsizetype at = item.indexOf(separator);
    return at < 0 ? QString() : item.mid(at + 1);
}

} // namespace pascal
