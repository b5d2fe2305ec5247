// Text forms of a string list: lines, delimited text (CommaText) and name=value pairs.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace pascal
{

struct DelimitedFormat {
    QChar delimiter = QLatin1Char(',');
    QChar quoteChar = QLatin1Char('"');
    // Strict: only the delimiter separates items; otherwise spaces and control characters
    // separate them too and are trimmed around items.
    bool strict = false;
};

// Items joined by the delimiter. An item holding the quote character, the delimiter, or
// (not strict) a space or control character is quoted with inner quotes doubled. A list of
// a single empty item gives two quote characters.
QString joinDelimited(const QStringList &items, const DelimitedFormat &format = {});
// The reverse: quoted items are unquoted (doubled quotes give one); unquoted text ends at
// the delimiter (not strict: also at a space). A trailing delimiter adds an empty item.
QStringList splitDelimited(const QString &text, const DelimitedFormat &format = {});

// Lines split at CR, LF and CR LF; a final line break adds no empty line.
QStringList splitLines(const QString &text);
// Every line followed by lineBreak.
QString joinLines(const QStringList &lines, const QString &lineBreak);

// UTF-8 text; a leading byte order mark is skipped.
QString decodeUtf8(const QByteArray &bytes);

// "name=value": the name is what comes before the first separator ('' without one), the
// value what comes after it.
QString nameOfPair(const QString &item, QChar separator = QLatin1Char('='));
QString valueOfPair(const QString &item, QChar separator = QLatin1Char('='));

} // namespace pascal
