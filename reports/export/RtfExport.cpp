/*
 * Builds a whole RTF document in memory, page by page, and writes it in one go to an owner-only
 * file. Tables hands out font and colour table indexes as the body refers to them, so the header
 * holding both tables is assembled only after the body is complete. For each page, tableRows picks
 * out rows of side-by-side texts and pageTable writes them as one table placed on the page. It
 * also reports which boxes and lines became cell fills and borders. One small flow paragraph then
 * carries the remaining lines and boxes as drawing objects. The other texts, images and check
 * marks follow as frames placed on the page.
 */
#include "reports/MemoHtml.h"
#include "reports/export/ReportExports.h"
#include "reports/export/SheetLayout.h"
#include "store/AtomicFile.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

#include <limits>

namespace reports
{

namespace
{

// Converts report pixels to twips: 1440 twips per inch at 96 pixels per inch gives 15 per pixel,
// so 100 px becomes 1500 twips.
int twips(double pixels)
{
    return int(std::lround(pixels * 15)); // 1440 per inch, 96 pixels per inch
}

// Text in RTF's 7-bit form: control characters escaped, everything beyond ASCII as \uN with
// a "?" for readers that do not know it.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters, carriage returns among them, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Collects the font and colour tables while the body is written; the indexes it returns are only
// meaningful once header() is emitted with the same object.
class Tables
{
public:
    // A family seen before gets its old index back; a new one gets the next index from 0 up, and
    // its entry is appended.
    int font(const QString &family)
    {
        auto it = m_fonts.find(family);
        if (it != m_fonts.end())
            return it.value();
        const int n = int(m_fonts.size());
        m_fonts.insert(family, n);
        m_fontTable +=
            "{\\f" + QByteArray::number(n) + "\\fnil\\fcharset0 " + rtfText(family) + ";}";
        return n;
    }
    int color(const QColor &c)
    {
        // Alpha is masked off, and an invalid colour is stored as black, so all invalid colours
        // share one entry.
        const QRgb rgb = c.isValid() ? c.rgb() & 0xFFFFFF : 0;
        auto it = m_colors.find(rgb);
        if (it != m_colors.end())
            return it.value();
        // The indexes start at 1 because header() writes an empty first entry after \colortbl.
        const int n = int(m_colors.size()) + 1; // entry 0 is the reader's default colour
        m_colors.insert(rgb, n);
        m_colorTable += QStringLiteral("\\red%1\\green%2\\blue%3;")
                            .arg(qRed(rgb))
                            .arg(qGreen(rgb))
                            .arg(qBlue(rgb))
                            .toLatin1();
        return n;
    }
    // Must be called after the last font() or color() call, or entries the body refers to would be
    // missing.
    QByteArray header() const
    {
        return "{\\fonttbl" + m_fontTable + "}\n{\\colortbl;" + m_colorTable + "}\n";
    }

private:
    QHash<QString, int> m_fonts;
    QHash<QRgb, int> m_colors;
    QByteArray m_fontTable, m_colorTable;
};

// Spells one colour as three control words sharing a prefix, e.g. "dplineco" with red 200 gives
// \dplinecor200\dplinecog0\dplinecob0.
QByteArray colorWords(const char *prefix, const QColor &c)
{
    return QStringLiteral("\\%1r%2\\%1g%3\\%1b%4")
        .arg(QLatin1String(prefix))
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .toLatin1();
}

// A line or box as a drawing object placed on the page.
QByteArray drawingObject(const DrawItem &item)
{
    // Positions are relative to the page in both directions, and the fixed z-order value is
    // applied to every object.
    QByteArray d = "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192";
    if (item.kind == DrawItem::Line) {
        // A line is drawn as a two-point polyline inside its normalized bounding box.
        const QRectF b = QRectF(item.line.p1(), item.line.p2()).normalized();
        // "down" means the line runs from top-left to bottom-right (dx and dy of the same sign).
        // From (10,50) to (30,20), dx=20 and dy=-30, so it runs from the box's bottom-left (0, 450
        // twips) to its top-right (300 twips, 0).
        const bool down =
            (item.line.x2() - item.line.x1()) * (item.line.y2() - item.line.y1()) >= 0;
        d += "\\dpline\\dpptx0\\dppty" + QByteArray::number(down ? 0 : twips(b.height())) +
             "\\dpptx" + QByteArray::number(twips(b.width())) + "\\dppty" +
             QByteArray::number(down ? twips(b.height()) : 0);
        d += "\\dpx" + QByteArray::number(twips(b.left())) + "\\dpy" +
             QByteArray::number(twips(b.top())) + "\\dpxsize" +
             QByteArray::number(twips(b.width())) + "\\dpysize" +
             QByteArray::number(twips(b.height()));
    } else {
        d += item.kind == DrawItem::Ellipse ? "\\dpellipse" : "\\dprect";
        d += "\\dpx" + QByteArray::number(twips(item.rect.left())) + "\\dpy" +
             QByteArray::number(twips(item.rect.top())) + "\\dpxsize" +
             QByteArray::number(twips(item.rect.width())) + "\\dpysize" +
             QByteArray::number(twips(item.rect.height()));
        // A fill sets foreground and background to the same colour with pattern 1; without a fill
        // the box is left hollow.
        if (item.fill.isValid())
            d += colorWords("dpfillbgc", item.fill) + colorWords("dpfillfgc", item.fill) +
                 "\\dpfillpat1";
        else
            d += "\\dpfillpat0";
    }
    // The pen is at least 1 twip wide; without a pen colour the outline is hollow.
    if (item.color.isValid())
        d += "\\dplinew" + QByteArray::number(std::max(1, twips(item.penWidth))) +
             colorWords("dplineco", item.color) + "\\dplinesolid";
    else
        d += "\\dplinehollow";
    return d + "}";
}

// A text's characters: with formatting tags, each change of look (bold, italic, underline,
// strike, lowered, raised, colour) as the control words that switch it; else plain.
QByteArray rtfTextOf(const DrawItem &item, Tables &tables)
{
    // Texts without formatting tags go out as plain escaped text under the format textFormat sets.
    if (item.richText.isEmpty())
        return rtfText(item.text);
    QByteArray out;
    RichRun now; // what is switched on so far, beside the text's own font
    // A style counts as on when either the run or the text's own font has it. So a bold font stays
    // bold in a run that is not bold, and a switch is written only when that combined state
    // changes.
    auto flag = [&](bool was, bool is, bool base, const char *on, const char *off) {
        if ((was || base) != (is || base))
            out += is ? on : off;
    };
    for (const RichRun &run : richRuns(item.richText)) {
        // A line-break run writes \line and leaves `now` as it was, so the next run is compared
        // with the run before the break.
        if (run.text == QLatin1String("\n")) {
            out += "\\line ";
            continue;
        }
        flag(now.bold, run.bold, item.font.bold(), "\\b ", "\\b0 ");
        flag(now.italic, run.italic, item.font.italic(), "\\i ", "\\i0 ");
        flag(now.underline, run.underline, item.font.underline(), "\\ul ", "\\ulnone ");
        flag(now.strike, run.strike, item.font.strikeOut(), "\\strike ", "\\strike0 ");
        // A positive position means raised, a negative one lowered, and zero goes back to normal.
        if (now.position != run.position)
            out += run.position > 0 ? "\\super " : run.position < 0 ? "\\sub " : "\\nosupersub ";
        // A run with no colour of its own uses the text's colour. The first run with an invalid
        // colour matches the default `now`, so no \cf is written for it.
        if (now.color != run.color)
            out += "\\cf" +
                   QByteArray::number(tables.color(run.color.isValid() ? run.color : item.color)) +
                   ' ';
        now = run;
        out += rtfText(run.text);
    }
    return out;
}

// The paragraph and character settings of a text, ending in a blank before the text.
QByteArray textFormat(const DrawItem &item, Tables &tables)
{
    // If several alignment flags are set, right wins over centred, and centred over justified.
    QByteArray f = (item.flags & Qt::AlignRight)     ? "\\qr"
                   : (item.flags & Qt::AlignHCenter) ? "\\qc"
                   : (item.flags & Qt::AlignJustify) ? "\\qj"
                                                     : "\\ql";
    // Pixel sizes are turned into points at 0.75 points per pixel; \fs counts half-points with a
    // minimum of 2, so 16 px gives 12 pt and \fs24.
    const double points =
        item.font.pixelSize() > 0 ? item.font.pixelSize() * 0.75 : item.font.pointSizeF();
    f += "\\f" + QByteArray::number(tables.font(item.font.family())) + "\\fs" +
         QByteArray::number(std::max(2, int(std::lround(points * 2)))) + "\\cf" +
         QByteArray::number(tables.color(item.color));
    // The font's bold, italic and underline flags are switched on here; rtfTextOf writes only the
    // changes from them.
    if (item.font.bold())
        f += "\\b";
    if (item.font.italic())
        f += "\\i";
    if (item.font.underline())
        f += "\\ul";
    return f + ' ';
}

// Texts side by side on one line, all as tall as each other: the objects of a list band,
// written as one row of a table.
struct TableRow {
    // The vertical extent covered by all the row's boxes.
    double top = 0, bottom = 0;
    QList<qsizetype> items; // left to right
};

// Only unrotated texts with non-blank text are candidates, so a row never holds an empty cell
// text.
QList<TableRow> tableRows(const QList<DrawItem> &items)
{
    QList<qsizetype> texts;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].kind == DrawItem::Text && items[i].rotation == 0 &&
            !items[i].text.trimmed().isEmpty())
            texts.append(i);
    // By top, and by height among equal tops, so that each candidate row is one run.
    auto same = [](double a, double b) { return std::abs(a - b) <= 1; };
    // Boxes whose tops or heights differ by at most 1 px are treated as equal.
    std::sort(texts.begin(), texts.end(), [&](qsizetype a, qsizetype b) {
        const QRectF &ra = items[a].rect, &rb = items[b].rect;
        if (!same(ra.top(), rb.top()))
            return ra.top() < rb.top();
        if (!same(ra.height(), rb.height()))
            return ra.height() < rb.height();
        return ra.left() < rb.left();
    });
    QList<TableRow> rows;
    for (qsizetype i = 0; i < texts.size();) {
        const QRectF &first = items[texts[i]].rect;
        // Each group is the run of texts whose top and height stay within 1 px of the group's
        // first text.
        qsizetype j = i + 1;
        while (j < texts.size() && same(items[texts[j]].rect.top(), first.top()) &&
               same(items[texts[j]].rect.height(), first.height()))
            ++j;
        TableRow row;
        row.top = first.top();
        bool apart = true;
        for (qsizetype k = i; k < j; ++k) {
            const QRectF &r = items[texts[k]].rect;
            // A text that starts more than 0.5 px left of its neighbour's right edge overlaps it,
            // and the whole group stays out of the table.
            if (k > i && r.left() < items[texts[k - 1]].rect.right() - 0.5)
                apart = false;
            row.top = std::min(row.top, r.top());
            row.bottom = std::max(row.bottom, r.bottom());
            row.items.append(texts[k]);
        }
        // A row needs at least two texts, none overlapping. It must also not start above the last
        // accepted row's bottom (0.5 px tolerance). Rejected groups are still written later as
        // single frames.
        if (j - i >= 2 && apart && (rows.isEmpty() || row.top >= rows.last().bottom - 0.5))
            rows.append(row);
        i = j;
    }
    return rows;
}

QByteArray borderWords(const CellBorder &b, Tables &tables)
{
    // Dotted and solid pens map directly; every other pen style becomes dashed.
    const char *line = b.style == Qt::DotLine     ? "\\brdrdot"
                       : b.style == Qt::SolidLine ? "\\brdrs"
                                                  : "\\brdrdash";
    // Border widths are clamped to 1–75 twips, e.g. a 2 px pen gives \brdrw30.
    return QByteArray(line) + "\\brdrw" + QByteArray::number(std::clamp(twips(b.width), 1, 75)) +
           "\\brdrcf" + QByteArray::number(tables.color(b.color));
}

// The rows of a page as one table placed on the page; gaps between rows become empty rows,
// so the texts keep their places. The items drawn as cell backgrounds and borders are added
// to used.
QByteArray pageTable(const QList<DrawItem> &items, const QList<TableRow> &rows, Tables &tables,
                     QSet<qsizetype> &used)
{
    // The table spans from the leftmost to the rightmost text box of all rows; `right` sizes the
    // gap rows.
    double left = std::numeric_limits<double>::max(), right = 0;
    for (const TableRow &row : rows)
        for (qsizetype i : row.items) {
            left = std::min(left, items[i].rect.left());
            right = std::max(right, items[i].rect.right());
        }
    // This row definition is repeated for every row, since each \trowd starts afresh. It anchors
    // the table at the page position of the first row's top and the leftmost text, with no cell
    // padding.
    const QByteArray position =
        "\\trowd\\trgaph0\\trleft" + QByteArray::number(twips(left)) + "\\tphpg\\tpvpg\\tposx" +
        QByteArray::number(twips(left)) + "\\tposy" + QByteArray::number(twips(rows[0].top)) +
        "\\tdfrmtxtLeft0\\tdfrmtxtRight0\\tdfrmtxtTop0\\tdfrmtxtBottom0"
        "\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
    // A negative \trrh makes the height exact, so rows neither grow with their text nor shrink
    // below 1 twip.
    auto rowHeight = [](double top, double bottom) {
        return "\\trrh-" + QByteArray::number(std::max(1, twips(bottom) - twips(top)));
    };
    QByteArray rtf;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const TableRow &row = rows[n];
        // A row reaches down to the next one when only the texts' own spacing lies between.
        double end = row.bottom;
        // With a gap of at most 8 px, the row is stretched to the next row's top instead of
        // getting a gap row of its own.
        if (n + 1 < rows.size() && rows[n + 1].top - row.bottom <= 8)
            end = rows[n + 1].top;
        QByteArray cells, texts;
        // x is the right edge of the last cell. A gap of more than 0.5 px before a text gets an
        // empty filler cell so the text keeps its left position.
        double x = left;
        for (qsizetype i : row.items) {
            const DrawItem &item = items[i];
            if (item.rect.left() - x > 0.5) {
                cells += "\\cellx" + QByteArray::number(twips(item.rect.left()));
                texts += "\\pard\\plain\\intbl\\fs2\\cell\n";
            }
            QColor fill;
            CellBorder borders[4];
            QList<qsizetype> decoration;
            // Fills and borders drawn next to the text become the cell's shading and borders.
            // Their items are recorded in `used` so they are not also drawn as objects.
            textDecoration(items, i, fill, borders, &decoration);
            for (qsizetype d : decoration)
                used.insert(d);
            // Vertical alignment takes centred before bottom, with top as the default.
            cells += (item.flags & Qt::AlignVCenter)  ? "\\clvertalc"
                     : (item.flags & Qt::AlignBottom) ? "\\clvertalb"
                                                      : "\\clvertalt";
            // The border order left, right, top, bottom matches the side numbers textDecoration
            // fills in.
            static const char *const sides[4] = {"\\clbrdrl", "\\clbrdrr", "\\clbrdrt",
                                                 "\\clbrdrb"};
            for (int s = 0; s < 4; ++s)
                if (borders[s].color.isValid())
                    cells += sides[s] + borderWords(borders[s], tables);
            if (fill.isValid())
                cells += "\\clcbpat" + QByteArray::number(tables.color(fill));
            // Cell boundaries must increase, so a text ending left of the previous boundary keeps
            // that boundary.
            x = std::max(x, item.rect.right());
            cells += "\\cellx" + QByteArray::number(twips(x));
            texts += "\\pard\\plain\\intbl" + textFormat(item, tables) + rtfTextOf(item, tables) +
                     "\\cell\n";
        }
        rtf += position + rowHeight(row.top, end) + cells + "\n" + texts + "\\row\n";
        // A vertical gap of more than 0.5 px to the next row becomes one empty full-width row of
        // exactly that height, so later rows stay in place.
        if (n + 1 < rows.size() && rows[n + 1].top - end > 0.5)
            rtf += position + rowHeight(end, rows[n + 1].top) + "\\cellx" +
                   QByteArray::number(twips(right)) + "\n\\pard\\plain\\intbl\\fs2\\cell\\row\n";
    }
    // A table ends at the first paragraph outside it.
    return rtf + "\\pard\\plain\\fs2\\par\n";
}

} // namespace

bool exportRtf(const PreparedReport &report, const QString &path, QString *error)
{
    Tables tables;
    QByteArray body;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        // Only the first page sets the section's page size.
        if (p == 0)
            body += "\\pgwsxn" + QByteArray::number(twips(page.size.width())) + "\\pghsxn" +
                    QByteArray::number(twips(page.size.height())) + "\n";
        // `inTable` keeps texts written in the table from being framed again. `used` keeps cell
        // fills and borders from being drawn again as objects.
        const QList<TableRow> rows = tableRows(page.items);
        QSet<qsizetype> inTable, used;
        for (const TableRow &row : rows)
            for (qsizetype i : row.items)
                inTable.insert(i);
        // pageTable reads rows[0], so it is only called when the page has rows.
        const QByteArray table =
            rows.isEmpty() ? QByteArray() : pageTable(page.items, rows, tables, used);
        // One tiny paragraph in the flow per page carries the page's drawing objects; the
        // table and every other text sit on the page and take no room in the flow.
        body += "\\pard\\plain";
        // Every page after the first starts with a page break.
        if (p > 0)
            body += "\\pagebb";
        body += "\\fs2 ";
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const DrawItem &item = page.items[i];
            // Lines are always drawn. Boxes and ellipses are drawn only if they have a fill or an
            // outline. Items already used as cell decoration are skipped.
            if (!used.contains(i) &&
                (item.kind == DrawItem::Line ||
                 ((item.kind == DrawItem::Rect || item.kind == DrawItem::RoundRect ||
                   item.kind == DrawItem::Ellipse) &&
                  (item.fill.isValid() || item.color.isValid()))))
                body += drawingObject(item);
        }
        // The table comes after the flow paragraph, so each page's objects are anchored before its
        // table.
        body += "\\par\n" + table;
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const DrawItem &item = page.items[i];
            if (inTable.contains(i))
                continue;
            // Only texts, images and check marks get frames; the other kinds have been written as
            // drawing objects or are left out.
            if (item.kind != DrawItem::Text && item.kind != DrawItem::Image &&
                item.kind != DrawItem::CheckMark)
                continue;
            // Only truly empty texts are skipped here; whitespace-only texts, which tableRows
            // passes over, still get a frame.
            if (item.kind == DrawItem::Text && item.text.isEmpty())
                continue;
            const QRectF &r = item.rect;
            // Each object sits in an exactly sized frame placed on the page, with no wrapping and
            // no gap around it.
            body += "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) +
                    "\\posy" + QByteArray::number(twips(r.top())) + "\\absw" +
                    QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-" +
                    QByteArray::number(std::max(1, twips(r.height()))) + "\\nowrap\\dxfrtext0";
            if (item.kind == DrawItem::Image) {
                QByteArray png;
                // The image is encoded as PNG in memory and embedded as hex. \picw and \pich give
                // its pixel size, and the goal sizes make it fill the frame.
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                body += "{\\pict\\pngblip\\picw" + QByteArray::number(item.image.width()) +
                        "\\pich" + QByteArray::number(item.image.height()) + "\\picwgoal" +
                        QByteArray::number(twips(r.width())) + "\\pichgoal" +
                        QByteArray::number(twips(r.height())) + "\n" + png.toHex() + "}\\par\n";
                continue;
            }
            body += textFormat(item, tables);
            // A check mark is written as the letter X, in the item's text format.
            body += item.kind == DrawItem::Text ? rtfTextOf(item, tables) : QByteArray("X");
            body += "\\par\n";
        }
    }
    // This ensures at least one font entry. When the body used no fonts, it becomes \f0, which
    // \deff0 names as the default.
    tables.font(QStringLiteral("Arial")); // a font table is never empty
    // With no pages, the paper falls back to a fixed size.
    const QSizeF first = report.pages.isEmpty() ? QSizeF(794, 1123) : report.pages.first().size;
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + tables.header() +
                           "\\paperw" + QByteArray::number(twips(first.width())) + "\\paperh" +
                           QByteArray::number(twips(first.height())) +
                           "\\margl0\\margr0\\margt0\\margb0\n" + body + "}\n";
    // The whole document is written in one call, under owner-only access.
    return platform::writeFileAtomically(path, rtf, error, platform::NewFileAccess::OwnerOnly);
}

} // namespace reports
