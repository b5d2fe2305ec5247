/*
 * Lays the texts of a prepared report out as a spreadsheet grid and gives each cell a typed value
 * and a format. Column starts come from the left edges of all non-blank texts in the report,
 * clustered within a few pixels. Rows are clustered per page and appended page after page. A
 * text's value comes from its own typed value and display format when that converts. Otherwise
 * classifyCell parses the text against the current format settings, as a number, a local date or
 * an ISO date. textDecoration finds a text's fill and border lines among the items next to it in
 * drawing order. It is shared with the RTF writer. Boxes that reach into free neighbouring cells
 * become merged spans.
 */
#include "reports/export/SheetLayout.h"

#include <pascal/formatsettings.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace reports
{

namespace
{

// Edges closer than this belong to one column or row: objects lined up by hand rarely sit on
// exactly the same pixel.
constexpr double ColumnSnap = 3;
constexpr double RowSnap = 2;

// Groups sorted positions into clusters; returns the first position of each.
QList<double> clusterStarts(std::vector<double> positions, double snap)
{
    // A position more than `snap` past the current cluster's first position starts a new cluster.
    // With snap 3, the positions 10, 12, 14 give starts 10 and 14.
    std::sort(positions.begin(), positions.end());
    QList<double> starts;
    for (double p : positions)
        if (starts.isEmpty() || p - starts.last() > snap)
            starts.append(p);
    return starts;
}

int clusterOf(const QList<double> &starts, double p, double snap)
{
    // Picks the last start at or below p + snap, so a position up to `snap` left of a start
    // belongs to it. With starts [10, 20], p=13 gives 0. Positions before the first start also
    // give 0.
    auto it = std::upper_bound(starts.begin(), starts.end(), p + snap);
    return it == starts.begin() ? 0 : int(it - starts.begin()) - 1;
}

// The same test decides columns, rows and cells, so every placed text has a row and a column.
bool isCellText(const DrawItem &item)
{
    return item.kind == DrawItem::Text && !item.text.trimmed().isEmpty();
}

struct DatePattern {
    QRegularExpression expression;
    // Zero means the part is absent; datePattern returns a pattern only when all three are set.
    int day = 0, month = 0, year = 0; // capture numbers
    bool shortYear = false;
    // The spreadsheet date code matching the pattern, e.g. "dd.mm.yyyy".
    QString format;
};

// The short date format of the settings as an expression for numeric dates; names of months
// or days in the format give no pattern (such texts stay texts).
DatePattern datePattern(const pascal::FormatSettings &fs)
{
    DatePattern p;
    const QString f = fs.shortDateFormat.toLower();
    QString expression = QStringLiteral("^");
    int group = 0;
    // The format is read in runs of one repeated character, so "dd" is handled as one unit.
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        // Day and month runs of one or two letters accept one or two digits; longer runs are names
        // and reach the letter case below.
        if (c == QLatin1Char('d') && n <= 2) {
            p.day = ++group;
            expression += QStringLiteral("(\\d{1,2})");
            p.format += QString(n, QLatin1Char('d'));
        } else if (c == QLatin1Char('m') && n <= 2) {
            p.month = ++group;
            expression += QStringLiteral("(\\d{1,2})");
            p.format += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('y')) {
            p.year = ++group;
            // A year of one or two letters expects two digits; any longer run expects four.
            p.shortYear = n <= 2;
            expression += p.shortYear ? QStringLiteral("(\\d{2})") : QStringLiteral("(\\d{4})");
            p.format += p.shortYear ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c.isLetter()) {
            // Any other letter, or a run of three or more d's or m's, makes the date unparseable,
            // and the text stays text.
            return DatePattern();
        } else {
            // A "/" in the format stands for the settings' date separator. With separator "." and
            // format "dd/mm/yyyy", the expression expects "25.12.2024" and the cell format becomes
            // "dd.mm.yyyy".
            const QChar shown = c == QLatin1Char('/') ? fs.dateSeparator : c;
            expression += QRegularExpression::escape(QString(n, shown));
            p.format += QString(n, shown);
        }
        i += n;
    }
    if (!p.day || !p.month || !p.year)
        return DatePattern();
    // An optional time may follow after whitespace: hours of one or two digits, two-digit minutes
    // and optional seconds. These groups are numbered after the three date groups.
    expression += QStringLiteral("(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$");
    p.expression = QRegularExpression(expression);
    return p;
}

// Holds what classifying needs from the format settings, so parsing a cell does not rebuild
// expressions.
struct Classifier {
    DatePattern local;
    // A second pattern for "yyyy-mm-dd", tried after the local one; that format has no "/", so its
    // separator setting is never used.
    DatePattern iso;
    QChar decimal, thousand;

    explicit Classifier(const pascal::FormatSettings &fs)
        : decimal(fs.decimalSeparator), thousand(fs.thousandSeparator)
    {
        local = datePattern(fs);
        pascal::FormatSettings isoSettings;
        isoSettings.shortDateFormat = QStringLiteral("yyyy-mm-dd");
        iso = datePattern(isoSettings);
    }

    static bool date(const DatePattern &p, const QString &t, CellValue &v)
    {
        // An empty pattern (no usable short date format) never matches.
        if (!p.expression.isValid() || p.format.isEmpty())
            return false;
        const auto m = p.expression.match(t);
        if (!m.hasMatch())
            return false;
        int year = m.captured(p.year).toInt();
        // Two-digit years below 50 land in the 2000s and the rest in the 1900s: "49" gives 2049
        // and "50" gives 1950.
        if (p.shortYear)
            year += year < 50 ? 2000 : 1900;
        const QDate d(year, m.captured(p.month).toInt(), m.captured(p.day).toInt());
        // The hour group follows the highest date group, minutes and seconds the next two.
        const int timeGroup = std::max({p.day, p.month, p.year}) + 1;
        QTime time(0, 0);
        v.hasTime = m.hasCaptured(timeGroup);
        if (v.hasTime)
            time = QTime(m.captured(timeGroup).toInt(), m.captured(timeGroup + 1).toInt(),
                         m.captured(timeGroup + 2).toInt());
        // Out-of-range parts, such as 31 February or hour 25, leave the text unclassified.
        if (!d.isValid() || !time.isValid())
            return false;
        v.kind = CellValue::Date;
        v.date = QDateTime(d, time);
        v.format = p.format;
        if (v.hasTime)
            v.format += m.hasCaptured(timeGroup + 2) ? QStringLiteral(" hh:mm:ss")
                                                     : QStringLiteral(" hh:mm");
        return true;
    }

    // "-1,234.5" with the settings' separators: an optional minus, digits either plain or in
    // groups of three after the first one to three, then optionally the decimal separator and
    // digits. Scanned by hand: grids of a million cells come through here.
    bool number(const QString &t, CellValue &v) const
    {
        // Reads the first character without a length check, so the text must be non-empty;
        // classify makes sure it is.
        const QChar *c = t.constData();
        const QChar *end = c + t.size();
        const bool negative = *c == QLatin1Char('-');
        if (negative)
            ++c;
        QByteArray digits;
        digits.reserve(t.size() + 2);
        if (negative)
            digits += '-';
        // `run` counts the digits since the last thousand separator and `groups` counts the
        // separators.
        int whole = 0, run = 0, groups = 0;
        bool leadingZero = c < end && *c == QLatin1Char('0');
        for (; c < end; ++c) {
            // Only ASCII digits are accepted, so other scripts' digits leave the text as text.
            if (c->isDigit() && c->unicode() < 128) {
                digits += char(c->unicode());
                ++whole;
                ++run;
            } else if (*c == thousand && !thousand.isNull() && thousand != decimal) {
                // The separator is honoured only when it is set and differs from the decimal one.
                // The first group may hold one to three digits and every later group must hold
                // exactly three. With "," as separator, "12,34" fails and "1,234" passes.
                if (run < 1 || run > 3 || (groups > 0 && run != 3))
                    return false;
                ++groups;
                run = 0;
            } else {
                break;
            }
        }
        // Digits are required, and the last group after a separator must also be complete.
        if (whole == 0 || (groups > 0 && run != 3))
            return false;
        int fraction = 0;
        // Anything left over must be the decimal separator followed by at least one digit; "1."
        // and "1.5x" are not numbers.
        if (c < end) {
            if (*c != decimal)
                return false;
            digits += '.';
            for (++c; c < end; ++c) {
                if (!c->isDigit() || c->unicode() >= 128)
                    return false;
                digits += char(c->unicode());
                ++fraction;
            }
            if (fraction == 0)
                return false;
        }
        // Returning true without setting the kind stops classify, so "007" or a number of more
        // than 15 digits stays text instead of being tried as a date.
        if ((whole > 1 && leadingZero) || whole + fraction > 15)
            return true; // a code or a number beyond a double's digits: a text
        v.kind = CellValue::Number;
        v.number = digits.toDouble();
        // The format follows the text: "1,234.50" gives "#,##0.00", and "42" gives "0".
        v.format = groups ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (fraction)
            v.format += QLatin1Char('.') + QString(fraction, QLatin1Char('0'));
        return true;
    }

    CellValue classify(const QString &text) const
    {
        CellValue v;
        const QString t = text.trimmed();
        // Empty texts and texts longer than 40 characters are not parsed at all.
        if (t.isEmpty() || t.size() > 40)
            return v;
        if (number(t, v))
            return v;
        if (!t.at(0).isDigit())
            return v; // every date pattern starts with a digit
        // The local pattern is tried first, so an ambiguous text is read the local way.
        if (date(local, t, v) || date(iso, t, v))
            return v;
        return v;
    }
};

} // namespace

CellValue classifyCell(const QString &text)
{
    // Built once per settings change: exports classify every cell of large reports.
    static pascal::FormatSettings cachedSettings;
    // The cache is static and shared by all calls. It is rebuilt only when one of the four
    // compared settings changes; other settings fields do not trigger a rebuild.
    static std::unique_ptr<Classifier> classifier;
    const pascal::FormatSettings &fs = pascal::formatSettings();
    if (!classifier || fs.decimalSeparator != cachedSettings.decimalSeparator ||
        fs.thousandSeparator != cachedSettings.thousandSeparator ||
        fs.dateSeparator != cachedSettings.dateSeparator ||
        fs.shortDateFormat != cachedSettings.shortDateFormat) {
        cachedSettings = fs;
        classifier = std::make_unique<Classifier>(fs);
    }
    return classifier->classify(text);
}

namespace
{

// An empty result for a non-empty text tells the caller to give up. Callers tell this apart from
// an empty literal by checking the input.
QString quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.contains(QLatin1Char('"')))
        return QString(); // cannot be written as one literal; the caller gives up
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Turns a display pattern with one "%" value, as in "Total %.2n EUR", into a spreadsheet code:
// "\"Total \"#,##0.00\" EUR\"". An empty result means the pattern cannot be converted.
QString numberFormat(const QString &format)
{
    if (!format.contains(QLatin1Char('%')))
        return format; // a FormatFloat pattern reads the same in a spreadsheet
    const qsizetype percent = format.indexOf(QLatin1Char('%'));
    // Skips the left-justify sign and the width, which a spreadsheet code does not use.
    qsizetype j = percent + 1;
    if (j < format.size() && format[j] == QLatin1Char('-'))
        ++j;
    while (j < format.size() && format[j].isDigit())
        ++j;
    int precision = -1;
    // The precision is capped at 18 as it is read, so a very long run of digits cannot overflow.
    if (j < format.size() && format[j] == QLatin1Char('.')) {
        precision = 0;
        while (++j < format.size() && format[j].isDigit())
            precision = std::min(precision * 10 + format[j].digitValue(), 18);
    }
    // A "%" with no type letter after it cannot be converted.
    if (j >= format.size())
        return QString();
    const QString before = format.left(percent), after = format.mid(j + 1);
    if (before.contains(QLatin1Char('%')) || after.contains(QLatin1Char('%')))
        return QString(); // more than one value in the text
    auto decimals = [&](int fallback) {
        const int n = precision < 0 ? fallback : precision;
        return n > 0 ? QLatin1Char('.') + QString(n, QLatin1Char('0')) : QString();
    };
    QString number;
    switch (format[j].toLower().unicode()) {
    case 'd':
        // "%.5d" pads to five digits, "00000"; with no precision it is plain "0".
        number = precision > 0 ? QString(precision, QLatin1Char('0')) : QStringLiteral("0");
        break;
    case 'f':
        number = QLatin1Char('0') + decimals(2);
        break;
    case 'n':
    case 'm':
        number = QStringLiteral("#,##0") + decimals(2);
        break;
    case 'e': {
        // The precision counts every digit shown, the one before the point too.
        const int places = precision < 0 ? 14 : std::max(0, precision - 1);
        number = QStringLiteral("0") +
                 (places > 0 ? QLatin1Char('.') + QString(places, QLatin1Char('0')) : QString()) +
                 QStringLiteral("E+00");
        break;
    }
    default:
        // Types without a numeric code get the spreadsheet's General format.
        number = QStringLiteral("General");
        break;
    }
    const QString head = quotedLiteral(before), tail = quotedLiteral(after);
    // A literal that quotedLiteral refuses makes the whole format unusable, not just that part.
    if ((!before.isEmpty() && head.isEmpty()) || (!after.isEmpty() && tail.isEmpty()))
        return QString();
    return head + number + tail;
}

// Translates a display date pattern into spreadsheet date codes, returning empty when a part has
// no equivalent. `depth` lets the named formats expand one level only.
QString dateFormat(const QString &pattern, int depth = 0)
{
    const pascal::FormatSettings &fs = pascal::formatSettings();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == lower)
            ++n;
        // Lower-cased once, so "AM/PM" and "am/pm" are both recognised.
        const QString rest = pattern.mid(i).toLower();
        // A quoted literal runs to the matching quote, or to the end when the quote is unclosed,
        // and is re-quoted in double quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const QString literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            const QString quoted = quotedLiteral(literal);
            if (!literal.isEmpty() && quoted.isEmpty())
                return QString();
            out += quoted;
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (rest.startsWith(QLatin1String("am/pm")) || rest.startsWith(QLatin1String("ampm"))) {
            out += QStringLiteral("AM/PM");
            i += rest.startsWith(QLatin1String("ampm")) ? 4 : 5;
            continue;
        }
        if (rest.startsWith(QLatin1String("a/p"))) {
            out += QStringLiteral("A/P");
            i += 3;
            continue;
        }
        // Five d's stand for the settings' short date format and six for the long one. Inside such
        // an expansion, runs this long reach the letter case and make the result empty.
        if (lower == QLatin1Char('d') && n == 5 && depth == 0) {
            out += dateFormat(fs.shortDateFormat, 1);
        } else if (lower == QLatin1Char('d') && n == 6 && depth == 0) {
            out += dateFormat(fs.longDateFormat, 1);
        } else if (lower == QLatin1Char('d') && n <= 4) {
            out += QString(n, QLatin1Char('d'));
        } else if (lower == QLatin1Char('m') && n <= 4) {
            out += QString(n, QLatin1Char('m'));
        } else if (lower == QLatin1Char('y')) {
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (lower == QLatin1Char('h') && n <= 2) {
            out += QString(n, QLatin1Char('h'));
        } else if (lower == QLatin1Char('n') && n <= 2) {
            out += QString(n, QLatin1Char('m')); // minutes
        } else if (lower == QLatin1Char('s') && n <= 2) {
            out += QString(n, QLatin1Char('s'));
        } else if (lower == QLatin1Char('c') && n == 1 && depth == 0) {
            out += dateFormat(fs.shortDateFormat, 1) + QLatin1Char(' ') +
                   dateFormat(fs.longTimeFormat, 1);
        } else if (lower == QLatin1Char('t') && n <= 2 && depth == 0) {
            // One "t" is the short time format, two the long one.
            out += dateFormat(n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, 1);
        } else if (c.isLetter()) {
            return QString(); // milliseconds, eras and the like: shown as printed
        } else {
            // "/" and ":" stand for the settings' separators. Spaces, dashes, slashes, colons,
            // dots, commas and parentheses pass unchanged; any other character is
            // backslash-escaped.
            QString shown(n, c);
            if (c == QLatin1Char('/'))
                shown = QString(n, fs.dateSeparator);
            else if (c == QLatin1Char(':'))
                shown = QString(n, fs.timeSeparator);
            for (QChar k : shown)
                out += QStringLiteral(" -/:.,()").contains(k) ? QString(k) : QLatin1Char('\\') + k;
        }
        i += n;
    }
    return out;
}

// A typed value with a usable format is kept exactly. When its format does not convert, the
// printed text is parsed instead.
CellValue valueOf(const DrawItem &item)
{
    if (item.value.isValid()) {
        CellValue v;
        if (item.value.typeId() == QMetaType::QDateTime) {
            v.format = dateFormat(item.valueFormat);
            v.kind = CellValue::Date;
            v.date = item.value.toDateTime();
            // A date at midnight is treated as a plain date without a time.
            v.hasTime = v.date.time() != QTime(0, 0);
        } else {
            v.format = numberFormat(item.valueFormat);
            v.kind = CellValue::Number;
            v.number = item.value.toDouble();
        }
        if (!v.format.isEmpty())
            return v;
    }
    return classifyCell(item.text);
}

} // namespace

// Looks only at the item just before the text and the few items just after it in drawing order. So
// decorations are found only when they are drawn next to their text.
void textDecoration(const QList<DrawItem> &items, qsizetype index, QColor &fill,
                    CellBorder borders[4], QList<qsizetype> *used)
{
    // Frame lines and backgrounds may sit up to 6 px outside the text's box.
    constexpr double LineSnap = 6; // a frame line lies this close to the text's box
    const QRectF &text = items[index].rect;
    const QRectF near = text.adjusted(-LineSnap, -LineSnap, LineSnap, LineSnap);
    // The background is a filled rectangle that contains the text's box and lies within 6 px
    // around it.
    if (index > 0) {
        const DrawItem &back = items[index - 1];
        if (back.kind == DrawItem::Rect && back.fill.isValid() && back.rect.contains(text) &&
            near.contains(back.rect)) {
            fill = back.fill;
            if (used)
                used->append(index - 1);
        }
    }
    // At most four lines directly after the text are examined. The scan stops at the first item
    // that is not a line or that matches no side.
    for (qsizetype i = index + 1; i < items.size() && i <= index + 4; ++i) {
        const DrawItem &l = items[i];
        if (l.kind != DrawItem::Line)
            break;
        const QLineF &s = l.line;
        int side = -1;
        // A vertical line must cover the text's full height (0.5 px tolerance). It then becomes
        // the left border if it lies within 6 px of the left edge, or else the right one if it is
        // that close to the right edge.
        if (qFuzzyCompare(s.x1(), s.x2()) && std::min(s.y1(), s.y2()) <= text.top() + 0.5 &&
            std::max(s.y1(), s.y2()) >= text.bottom() - 0.5) {
            if (std::abs(s.x1() - text.left()) <= LineSnap)
                side = 0;
            else if (std::abs(s.x1() - text.right()) <= LineSnap)
                side = 1;
        } else if (qFuzzyCompare(s.y1(), s.y2()) && std::min(s.x1(), s.x2()) <= text.left() + 0.5 &&
                   std::max(s.x1(), s.x2()) >= text.right() - 0.5) {
            // Horizontal lines must cover the full width and are matched to the top edge first,
            // then the bottom.
            if (std::abs(s.y1() - text.top()) <= LineSnap)
                side = 2;
            else if (std::abs(s.y1() - text.bottom()) <= LineSnap)
                side = 3;
        }
        if (side < 0)
            break;
        // A later line on the same side replaces the earlier one.
        borders[side] = {l.color, l.penWidth, l.penStyle};
        if (used)
            used->append(i);
    }
}

QString spreadsheetFormat(const QString &displayFormat, bool date)
{
    return date ? dateFormat(displayFormat) : numberFormat(displayFormat);
}

// Columns are shared by every page, while each page's rows are appended after the previous page's.
// That way the whole report becomes one continuous sheet.
SheetLayout layoutSheet(const PreparedReport &report)
{
    SheetLayout sheet;
    std::vector<double> lefts;
    for (const PreparedPage &page : report.pages)
        for (const DrawItem &item : page.items)
            if (isCellText(item))
                lefts.push_back(item.rect.left());
    const QList<double> columns = clusterStarts(std::move(lefts), ColumnSnap);
    // The rightmost edge of each column's cells; it sizes the last column.
    QList<double> rights(columns.size(), 0);

    struct Placed {
        int row, column;
        qsizetype item;
    };
    for (const PreparedPage &page : report.pages) {
        std::vector<double> tops;
        for (const DrawItem &item : page.items)
            if (isCellText(item))
                tops.push_back(item.rect.top());
        const QList<double> rowTops = clusterStarts(std::move(tops), RowSnap);
        // The index in `sheet.rows` of this page's first row.
        const qsizetype first = sheet.rows.size();
        sheet.rows.resize(first + rowTops.size());
        QList<double> bottoms(rowTops.size(), 0);
        std::vector<Placed> placed;
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const DrawItem &item = page.items[i];
            if (!isCellText(item))
                continue;
            const int r = clusterOf(rowTops, item.rect.top(), RowSnap);
            const int c = clusterOf(columns, item.rect.left(), ColumnSnap);
            // Row heights track the lowest bottom in each row, for the page's last row.
            bottoms[r] = std::max(bottoms[r], item.rect.bottom());
            QList<SheetCell> &cells = sheet.rows[first + r].cells;
            // Each row's cells stay sorted by column, because every new cell is inserted at its
            // lower bound.
            auto at = std::lower_bound(cells.begin(), cells.end(), c,
                                       [](const SheetCell &a, int col) { return a.column < col; });
            // A second text in the same cell is joined with a space and the result is parsed again
            // from text. This drops any typed value and decoration of the second item.
            if (at != cells.end() && at->column == c) {
                at->text += QLatin1Char(' ') + item.text; // two texts in one cell
                at->value = classifyCell(at->text);
                continue;
            }
            // Only texts that open a cell widen their column's right edge.
            rights[c] = std::max(rights[c], item.rect.right());
            SheetCell cell;
            cell.column = c;
            cell.text = item.text;
            cell.value = valueOf(item);
            cell.font = item.font;
            cell.color = item.color;
            cell.flags = item.flags;
            cell.rotation = item.rotation;
            textDecoration(page.items, i, cell.fill, cell.borders);
            cells.insert(at, cell);
            placed.push_back({r, c, i});
        }
        // A row is as tall as the distance to the next row's top; the page's last row reaches down
        // to its lowest text bottom.
        for (qsizetype r = 0; r < rowTops.size(); ++r)
            sheet.rows[first + r].height =
                r + 1 < rowTops.size() ? rowTops[r + 1] - rowTops[r] : bottoms[r] - rowTops[r];

        // Boxes reaching over the next columns or rows merge them, as far as no other text
        // or merged cell stands there; covered cells are marked as they are taken.
        std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        // Cells holding a text are taken from the start, so no merged span can cover another text.
        QSet<qint64> taken;
        // The key packs the row above the column's 20 bits; columns stay within that range for the
        // key to be unique.
        auto key = [](qsizetype row, int column) { return (qint64(row) << 20) | column; };
        for (const Placed &p : placed)
            taken.insert(key(p.row, p.column));
        for (const Placed &p : placed) {
            const QRectF &box = page.items[p.item].rect;
            int lastColumn = p.column;
            // A box spreads right while the next column starts more than ColumnSnap left of the
            // box's right edge and that cell is free. With columns [10, 60, 110] and a box from 10
            // to 120, both 60 and 110 qualify, giving a span of 3.
            while (lastColumn + 1 < columns.size() &&
                   columns[lastColumn + 1] < box.right() - ColumnSnap &&
                   !taken.contains(key(p.row, lastColumn + 1)))
                ++lastColumn;
            int lastRow = p.row;
            // It then spreads down while every cell of its column span in the next row is free.
            while (lastRow + 1 < rowTops.size() && rowTops[lastRow + 1] < box.bottom() - RowSnap) {
                bool free = true;
                for (int c = p.column; c <= lastColumn && free; ++c)
                    free = !taken.contains(key(lastRow + 1, c));
                if (!free)
                    break;
                ++lastRow;
            }
            // A box that stays in its own cell gets no span.
            if (lastColumn == p.column && lastRow == p.row)
                continue;
            QList<SheetCell> &cells = sheet.rows[first + p.row].cells;
            // The cell exists because every placed entry was inserted into its row above.
            auto at = std::lower_bound(cells.begin(), cells.end(), p.column,
                                       [](const SheetCell &a, int col) { return a.column < col; });
            at->columnSpan = lastColumn - p.column + 1;
            at->rowSpan = lastRow - p.row + 1;
            // The covered cells are marked taken at once, so spans handled later in row and column
            // order cannot overlap this one.
            for (int r = p.row; r <= lastRow; ++r)
                for (int c = p.column; c <= lastColumn; ++c)
                    if (r != p.row || c != p.column) {
                        taken.insert(key(r, c));
                        sheet.rows[first + r].covered.append(c);
                    }
        }
        // Spans from different cells add covered columns out of order, so each row's list is
        // sorted.
        for (qsizetype r = first; r < sheet.rows.size(); ++r)
            std::sort(sheet.rows[r].covered.begin(), sheet.rows[r].covered.end());
    }
    // A column is as wide as the gap to the next column start; the last one reaches its rightmost
    // text edge, with a minimum of 8.
    for (qsizetype c = 0; c < columns.size(); ++c)
        sheet.columnWidths.append(c + 1 < columns.size() ? columns[c + 1] - columns[c]
                                                         : std::max(8.0, rights[c] - columns[c]));
    return sheet;
}

} // namespace reports
