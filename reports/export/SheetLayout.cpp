#include "reports/export/SheetLayout.h"

#include <pascal/formatsettings.h>

#include <QRegularExpression>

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
    std::sort(positions.begin(), positions.end());
    QList<double> starts;
    for (double p : positions)
        if (starts.isEmpty() || p - starts.last() > snap)
            starts.append(p);
    return starts;
}

int clusterOf(const QList<double> &starts, double p, double snap)
{
    auto it = std::upper_bound(starts.begin(), starts.end(), p + snap);
    return it == starts.begin() ? 0 : int(it - starts.begin()) - 1;
}

bool isCellText(const DrawItem &item)
{
    return item.kind == DrawItem::Text && !item.text.trimmed().isEmpty();
}

struct DatePattern {
    QRegularExpression expression;
    int day = 0, month = 0, year = 0; // capture numbers
    bool shortYear = false;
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
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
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
            p.shortYear = n <= 2;
            expression += p.shortYear ? QStringLiteral("(\\d{2})") : QStringLiteral("(\\d{4})");
            p.format += p.shortYear ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c.isLetter()) {
            return DatePattern();
        } else {
            const QChar shown = c == QLatin1Char('/') ? fs.dateSeparator : c;
            expression += QRegularExpression::escape(QString(n, shown));
            p.format += QString(n, shown);
        }
        i += n;
    }
    if (!p.day || !p.month || !p.year)
        return DatePattern();
    expression += QStringLiteral("(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$");
    p.expression = QRegularExpression(expression);
    return p;
}

struct Classifier {
    QRegularExpression number;
    DatePattern local;
    DatePattern iso;
    QChar decimal, thousand;

    explicit Classifier(const pascal::FormatSettings &fs)
        : decimal(fs.decimalSeparator), thousand(fs.thousandSeparator)
    {
        const QString t = QRegularExpression::escape(QString(thousand));
        const QString d = QRegularExpression::escape(QString(decimal));
        number = QRegularExpression(
            QStringLiteral("^(-?)(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$").arg(t, d));
        local = datePattern(fs);
        pascal::FormatSettings isoSettings;
        isoSettings.shortDateFormat = QStringLiteral("yyyy-mm-dd");
        iso = datePattern(isoSettings);
    }

    static bool date(const DatePattern &p, const QString &t, CellValue &v)
    {
        if (!p.expression.isValid() || p.format.isEmpty())
            return false;
        const auto m = p.expression.match(t);
        if (!m.hasMatch())
            return false;
        int year = m.captured(p.year).toInt();
        if (p.shortYear)
            year += year < 50 ? 2000 : 1900;
        const QDate d(year, m.captured(p.month).toInt(), m.captured(p.day).toInt());
        const int timeGroup = std::max({p.day, p.month, p.year}) + 1;
        QTime time(0, 0);
        v.hasTime = m.hasCaptured(timeGroup);
        if (v.hasTime)
            time = QTime(m.captured(timeGroup).toInt(), m.captured(timeGroup + 1).toInt(),
                         m.captured(timeGroup + 2).toInt());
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

    CellValue classify(const QString &text) const
    {
        CellValue v;
        const QString t = text.trimmed();
        if (t.isEmpty() || t.size() > 40)
            return v;
        if (const auto m = number.match(t); m.hasMatch()) {
            QString whole = m.captured(2);
            const bool grouped = whole.contains(thousand);
            whole.remove(thousand);
            const QString fraction = m.captured(3);
            if ((whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) ||
                whole.size() + fraction.size() > 15)
                return v;
            v.kind = CellValue::Number;
            v.number =
                (m.captured(1) + whole + QLatin1Char('.') + (fraction.isEmpty() ? "0" : fraction))
                    .toDouble();
            v.format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (!fraction.isEmpty())
                v.format += QLatin1Char('.') + QString(fraction.size(), QLatin1Char('0'));
            return v;
        }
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

SheetLayout layoutSheet(const PreparedReport &report)
{
    SheetLayout sheet;
    std::vector<double> lefts;
    for (const PreparedPage &page : report.pages)
        for (const DrawItem &item : page.items)
            if (isCellText(item))
                lefts.push_back(item.rect.left());
    const QList<double> columns = clusterStarts(std::move(lefts), ColumnSnap);
    QList<double> rights(columns.size(), 0);

    for (const PreparedPage &page : report.pages) {
        std::vector<double> tops;
        for (const DrawItem &item : page.items)
            if (isCellText(item))
                tops.push_back(item.rect.top());
        const QList<double> rowTops = clusterStarts(std::move(tops), RowSnap);
        const qsizetype first = sheet.rows.size();
        sheet.rows.resize(first + rowTops.size());
        QList<double> bottoms(rowTops.size(), 0);
        for (const DrawItem &item : page.items) {
            if (!isCellText(item))
                continue;
            const int r = clusterOf(rowTops, item.rect.top(), RowSnap);
            const int c = clusterOf(columns, item.rect.left(), ColumnSnap);
            bottoms[r] = std::max(bottoms[r], item.rect.bottom());
            rights[c] = std::max(rights[c], item.rect.right());
            QList<SheetCell> &cells = sheet.rows[first + r].cells;
            auto at = std::lower_bound(cells.begin(), cells.end(), c,
                                       [](const SheetCell &a, int col) { return a.column < col; });
            if (at != cells.end() && at->column == c) {
                at->text += QLatin1Char(' ') + item.text; // two texts in one cell
                continue;
            }
            SheetCell cell;
            cell.column = c;
            cell.text = item.text;
            cell.bold = item.font.bold();
            cell.italic = item.font.italic();
            cell.flags = item.flags;
            cells.insert(at, cell);
        }
        for (qsizetype r = 0; r < rowTops.size(); ++r)
            sheet.rows[first + r].height =
                r + 1 < rowTops.size() ? rowTops[r + 1] - rowTops[r] : bottoms[r] - rowTops[r];
    }
    for (qsizetype c = 0; c < columns.size(); ++c)
        sheet.columnWidths.append(c + 1 < columns.size() ? columns[c + 1] - columns[c]
                                                         : std::max(8.0, rights[c] - columns[c]));
    return sheet;
}

} // namespace reports
