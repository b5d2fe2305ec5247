/*
 * Copies SQL text character by character into its positional form. Quoted pieces and comments are
 * stepped over whole, so a colon inside them is never taken for a parameter. Each :name found
 * elsewhere becomes one ?, with its name added to names and its offset to marks, which keeps the
 * three in step.
 */
#include "db/SqlParameters.h"

namespace platform {

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

ParameterScan scanNamedParameters(const QString &sql)
{
    ParameterScan scan;
    // Each parameter shrinks to a single ?, so the result is never longer than the input.
    scan.positional.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // Copy a quoted piece whole; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                // Inside single and double quotes, a backslash skips the next character, so \'
                // does not end the piece; backticks take no backslash escapes.
                if (sql[j] == u'\\' && c != u'`' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote leaves j at n, and the rest of the text is copied as one
            // piece.
            j = qMin(j + 1, n);
            scan.positional += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            scan.positional += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            scan.positional += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) &&
                   !(i > 0 && sql[i - 1] == u':')) {
            // A colon that follows another colon starts no parameter, so a::int stays as it is.
            // Example: a = :id AND b = ':x' gives names [id] and the text a = ? AND b = ':x'.
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            scan.names << sql.mid(i + 1, j - i - 1);
            scan.marks << scan.positional.size();
            scan.positional += u'?';
            i = j;
        } else {
            scan.positional += c;
            ++i;
        }
    }
    return scan;
}

} // namespace platform
