/*
 * Writes a prepared report as an .xlsx or .ods spreadsheet from the table that layoutSheet builds.
 * The xlsx path turns each cell's font, alignment, frame and fill into an XlsxStyle, then hands
 * column widths, row heights, merges and values to XlsxWorkbook row by row. The ods path builds
 * content.xml by hand. Column, row, cell and number styles are gathered into one automatic-styles
 * block, each shared through a hash keyed on its own text. Rows are written with covered cells and
 * runs of empty cells filling the gaps between cells. Number and date formats that an OpenDocument
 * data style cannot express leave the cell with no data style, so the bare value shows.
 */
#include "reports/export/OdfPackage.h"
#include "reports/export/ReportExports.h"
#include "reports/export/SheetLayout.h"
#include "reports/export/XlsxWorkbook.h"

#include <QFileInfo>

namespace reports
{

namespace
{

// Pixel sizes become points at 0.75 (96 pixels to 72 points per inch), so a 16 px font gives 12
// pt; fonts set in points pass through unchanged.
double points(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() * 0.75 : font.pointSizeF();
}

// Style is tested before width, so a 3 px dotted line stays Dotted. Only solid and other plain
// styles fall to the width steps: 1 px gives Thin, 2 px gives Medium and 3 px gives Thick.
XlsxBorder::Line lineOf(const CellBorder &b)
{
    if (!b.color.isValid())
        return XlsxBorder::None;
    if (b.style == Qt::DotLine)
        return XlsxBorder::Dotted;
    if (b.style == Qt::DashLine || b.style == Qt::DashDotLine || b.style == Qt::DashDotDotLine)
        return XlsxBorder::Dashed;
    return b.width <= 1.5   ? XlsxBorder::Thin
           : b.width <= 2.5 ? XlsxBorder::Medium
                            : XlsxBorder::Thick;
}

XlsxStyle styleOf(const SheetCell &cell)
{
    XlsxStyle s;
    s.bold = cell.font.bold();
    s.italic = cell.font.italic();
    s.underline = cell.font.underline();
    s.fontName = cell.font.family();
    s.fontSize = points(cell.font);
    s.fontColor = cell.color;
    // The flags also carry TextWordWrap, so only the alignment bits go into align; wrap is taken
    // separately below.
    s.align = cell.flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    if (!(s.align & Qt::AlignVertical_Mask))
        s.align |= Qt::AlignTop; // report texts hang from their top, sheet cells sit at the bottom
    s.wrap = cell.flags & Qt::TextWordWrap;
    s.rotation = cell.rotation;
    for (int i = 0; i < 4; ++i)
        s.sides[i] = {lineOf(cell.borders[i]), cell.borders[i].color};
    s.fill = cell.fill;
    return s;
}

// completeBaseName drops the directory and only the last suffix: "out/sales.q1.frx" gives
// "sales.q1". An empty result falls back to "Report".
QString sheetName(const PreparedReport &report)
{
    const QString name = QFileInfo(report.name).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

} // namespace

// Opens the book, sets every column width, then for each row its height and cells. Each cell is
// merged over its spans and then given its value, both with the same style, and this happens even
// when both spans are 1. A failing open or close reports through error and returns false.
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    const SheetLayout sheet = layoutSheet(report);
    // Kept whole until written: merged cells reach into rows below their own.
    XlsxWorkbook book(path, XlsxWorkbook::Whole);
    if (!book.open(sheetName(report), error))
        return false;
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c)
        book.setColumnWidth(int(c), sheet.columnWidths[c]);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        book.setRowHeight(int(r), row.height);
        for (const SheetCell &cell : row.cells) {
            const XlsxStyle style = styleOf(cell);
            book.merge(int(r), cell.column, cell.rowSpan, cell.columnSpan, style);
            book.writeValue(int(r), cell.column, cell.value, cell.text, style);
        }
    }
    return book.close(error);
}

namespace
{

// Widths turn from pixels to points and are floored at 0.1 pt, so a 2 px solid black side gives
// "1.50pt solid #000000". Every style other than dotted and solid, dash-dot included, is written
// as dashed.
QString odfBorder(const CellBorder &b)
{
    if (!b.color.isValid())
        return QStringLiteral("none");
    const char *line = b.style == Qt::DotLine     ? "dotted"
                       : b.style == Qt::SolidLine ? "solid"
                                                  : "dashed";
    return QStringLiteral("%1pt %2 %3")
        .arg(std::max(0.1, b.width * 0.75), 0, 'f', 2)
        .arg(QLatin1String(line), b.color.name());
}

// A spreadsheet number format in pieces: texts shown as they stand and the codes between
// them. Only the first section counts (the one positive values use).
struct FormatPiece {
    bool literal = false;
    QString text;
};

// Everything after the first ';' is ignored. Quoted text and a backslash-escaped character become
// literal pieces, and neighbouring pieces of the same kind are joined. For example, 0.00"
// kg";-0.00 gives the code "0.00" and the literal " kg". An unclosed quote makes the rest literal
// and ends the scan. A trailing lone backslash is kept as a code character.
QList<FormatPiece> formatPieces(const QString &format)
{
    QList<FormatPiece> pieces;
    auto add = [&](bool literal, const QString &t) {
        if (!pieces.isEmpty() && pieces.last().literal == literal)
            pieces.last().text += t;
        else
            pieces.append({literal, t});
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            add(true, format.mid(i + 1, end < 0 ? -1 : end - i - 1));
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            add(true, QString(format[++i]));
        } else {
            add(false, QString(c));
        }
    }
    return pieces;
}

// Empty text yields nothing, so no empty number:text elements appear around a number or date.
QString odfText(const QString &text)
{
    return text.isEmpty() ? QString()
                          : QStringLiteral("<number:text>%1</number:text>").arg(xmlEscaped(text));
}

// The body of an OpenDocument number style for a number format ("#,##0.00", "0.0E+00", with
// texts before and after); empty when the format says more than such a style can.
QString odfNumberParts(const QString &format, bool &percent)
{
    // Text before the first digit code goes to before, and everything after the body goes to
    // after. Once after holds anything, later digit codes land there too, so "0 x 0" gives body
    // "0" and after " x 0".
    QString before, after, body;
    bool seenBody = false;
    for (const FormatPiece &piece : formatPieces(format)) {
        if (piece.literal) {
            (seenBody ? after : before) += piece.text;
            continue;
        }
        for (qsizetype i = 0; i < piece.text.size(); ++i) {
            const QChar c = piece.text[i];
            // E, e, + and - count as codes only after digits have started and before any trailing
            // text. This keeps the exponent of "0.0E+00" while a leading "-" stays text.
            const bool code = QStringLiteral("#0,.").contains(c) ||
                              (seenBody && after.isEmpty() && QStringLiteral("Ee+-").contains(c));
            // The '%' stays in place as text and switches the style to a percentage style. The
            // caller's flag is only ever set here, never cleared.
            if (c == QLatin1Char('%')) {
                percent = true;
                (seenBody ? after : before) += c;
            } else if (code && after.isEmpty()) {
                seenBody = true;
                body += c;
            } else if (c == QLatin1Char('?') || c == QLatin1Char('@') || c == QLatin1Char('*') ||
                       c == QLatin1Char('_') || c == QLatin1Char('[')) {
                return QString(); // fractions, text places, fills, colours and conditions
            } else {
                (seenBody ? after : before) += c;
            }
        }
    }
    // A format with no digit codes at all, such as pure text, has no number part to write.
    if (!seenBody)
        return QString();
    // Traces: "#,##0.00" gives whole "#,##0", fraction "00", 1 integer digit, 2 decimals and
    // grouping. "0.0#" gives 2 decimals with a minimum of 1. "0.0E+00" gives e = 3, 1 decimal and
    // 2 exponent digits, counted from "E+00".
    const qsizetype e = body.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    const QString mantissa = e < 0 ? body : body.left(e);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? mantissa : mantissa.left(point);
    const QString fraction = point < 0 ? QString() : mantissa.mid(point + 1);
    // Only '0' is a required integer digit; '#' places are optional and are not counted.
    const int integerDigits = int(whole.count(QLatin1Char('0')));
    const int decimals = int(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    QString number;
    if (e >= 0) {
        number = QStringLiteral("<number:scientific-number number:decimal-places=\"%1\" "
                                "number:min-integer-digits=\"%2\" "
                                "number:min-exponent-digits=\"%3\"/>")
                     .arg(decimals)
                     .arg(std::max(1, integerDigits))
                     .arg(std::max<qsizetype>(1, body.mid(e).count(QLatin1Char('0'))));
    } else {
        // Optional decimals ("0.0#") need the newer minimum attribute; others do without.
        number =
            QStringLiteral("<number:number number:decimal-places=\"%1\"%2 "
                           "number:min-integer-digits=\"%3\"%4/>")
                .arg(decimals)
                .arg(minDecimals == decimals
                         ? QString()
                         : QStringLiteral(" number:min-decimal-places=\"%1\"").arg(minDecimals))
                .arg(integerDigits)
                .arg(whole.contains(QLatin1Char(',')) ? QStringLiteral(" number:grouping=\"true\"")
                                                      : QString());
    }
    return odfText(before) + number + odfText(after);
}

// The body of an OpenDocument date style for a date format ("dd.mm.yyyy hh:mm"); empty when
// a code has no counterpart there.
QString odfDateParts(const QString &format)
{
    // Codes with their lengths, texts between them, in order.
    struct Code {
        QChar kind; // d m y h s a (AM/PM), or 0 for a text
        int length;
        QString text;
    };
    // The format is read into codes first, because telling minutes from month needs the codes on
    // both sides.
    QList<Code> codes;
    for (const FormatPiece &piece : formatPieces(format)) {
        if (piece.literal) {
            codes.append({QChar(), 0, piece.text});
            continue;
        }
        const QString &t = piece.text;
        // Lowercased, a run of the same letter forms one code, so "dd.MM.yyyy" gives d×2, ".",
        // m×2, "." and y×4.
        for (qsizetype i = 0; i < t.size();) {
            const QString rest = t.mid(i).toLower();
            // AM/PM markers are matched before letter runs; otherwise the 'a' would count as an
            // unknown letter and reject the whole format.
            if (rest.startsWith(QLatin1String("am/pm")) || rest.startsWith(QLatin1String("a/p"))) {
                codes.append({QLatin1Char('a'), 1, QString()});
                i += rest.startsWith(QLatin1String("am/pm")) ? 5 : 3;
                continue;
            }
            const QChar c = rest[0];
            qsizetype n = 1;
            while (n < rest.size() && rest[n] == c)
                ++n;
            // Any other letter makes the format inexpressible and returns empty. Runs of
            // non-letters become text.
            if (QStringLiteral("dmyhs").contains(c))
                codes.append({c, int(n), QString()});
            else if (c.isLetter())
                return QString();
            else
                codes.append({QChar(), 0, t.mid(i, n)});
            i += n;
        }
    }
    // Returns the nearest code kind in the given direction, skipping texts; a null QChar means
    // none exists.
    auto neighbour = [&](qsizetype from, int step) {
        for (qsizetype k = from + step; k >= 0 && k < codes.size(); k += step)
            if (!codes[k].kind.isNull())
                return codes[k].kind;
        return QChar();
    };
    QString xml;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const Code &c = codes[i];
        // Two or more letters select the long form, as in "dd" for a two-digit day.
        const QString style = c.length >= 2 ? QStringLiteral(" number:style=\"long\"") : QString();
        switch (c.kind.unicode()) {
        case 0:
            xml += odfText(c.text);
            break;
        case 'd':
            // "d" and "dd" give the day of the month; "ddd" gives the short weekday and "dddd" or
            // longer the long one.
            xml += c.length <= 2 ? QStringLiteral("<number:day%1/>").arg(style)
                                 : QStringLiteral("<number:day-of-week%1/>")
                                       .arg(c.length >= 4 ? QStringLiteral(" number:style=\"long\"")
                                                          : QString());
            break;
        case 'm':
            // Minutes after hours or before seconds, otherwise the month.
            if (c.length <= 2 &&
                (neighbour(i, -1) == QLatin1Char('h') || neighbour(i, 1) == QLatin1Char('s')))
                xml += QStringLiteral("<number:minutes%1/>").arg(style);
            else if (c.length <= 2)
                xml += QStringLiteral("<number:month%1/>").arg(style);
            else
                xml +=
                    QStringLiteral("<number:month number:textual=\"true\"%1/>")
                        .arg(c.length >= 4 ? QStringLiteral(" number:style=\"long\"") : QString());
            break;
        case 'y':
            // Two letters give the short year; three or more give the long one.
            xml += QStringLiteral("<number:year%1/>")
                       .arg(c.length >= 3 ? QStringLiteral(" number:style=\"long\"") : QString());
            break;
        case 'h':
            xml += QStringLiteral("<number:hours%1/>").arg(style);
            break;
        case 's':
            xml += QStringLiteral("<number:seconds%1/>").arg(style);
            break;
        case 'a':
            xml += QStringLiteral("<number:am-pm/>");
            break;
        }
    }
    // An empty format gives an empty result, which the caller treats as no data style.
    return xml;
}

// The data style that shows a cell's value the way the report showed it, shared by equal
// formats; empty for texts and for formats a data style cannot say (the bare value shows).
QString odfDataStyle(const CellValue &v, QHash<QString, QString> &names, QByteArray &styles)
{
    // Texts, and values read without a display format, take no data style.
    if (v.kind == CellValue::Text || v.format.isEmpty())
        return QString();
    // Looked up by the format itself: a long report repeats a handful of formats.
    const QString key =
        (v.kind == CellValue::Date ? QLatin1Char('d') : QLatin1Char('n')) + v.format;
    auto it = names.find(key);
    if (it != names.end())
        return it.value();
    bool percent = false;
    const QString parts =
        v.kind == CellValue::Date ? odfDateParts(v.format) : odfNumberParts(v.format, percent);
    const QString element = v.kind == CellValue::Date ? QStringLiteral("number:date-style")
                            : percent                 ? QStringLiteral("number:percentage-style")
                                                      : QStringLiteral("number:number-style");
    // Formats that fail are cached too, under an empty name, so each is translated once. Because
    // names.size() counts those failures as well, the N numbers may skip.
    const QString name = parts.isEmpty() ? QString() : QStringLiteral("N%1").arg(names.size() + 1);
    names.insert(key, name);
    if (parts.isEmpty())
        return QString();
    styles += QStringLiteral("<%1 style:name=\"%2\">%3</%1>\n").arg(element, name, parts).toUtf8();
    return name;
}

// The automatic style of a cell's look, shared by equal cells.
QString odfCellStyle(const SheetCell &cell, const QString &dataStyle,
                     QHash<QString, QString> &names, QByteArray &styles)
{
    // AlignVCenter wins over AlignBottom, and no vertical flag means top, as in the xlsx export.
    QString cellProperties = QStringLiteral(" style:vertical-align=\"%1\"")
                                 .arg((cell.flags & Qt::AlignVCenter)  ? QStringLiteral("middle")
                                      : (cell.flags & Qt::AlignBottom) ? QStringLiteral("bottom")
                                                                       : QStringLiteral("top"));
    if (cell.fill.isValid())
        cellProperties += QStringLiteral(" fo:background-color=\"%1\"").arg(cell.fill.name());
    static const char *const sides[4] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (cell.borders[i].color.isValid())
            cellProperties += QStringLiteral(" fo:border-%1=\"%2\"")
                                  .arg(QLatin1String(sides[i]), odfBorder(cell.borders[i]));
    if (cell.flags & Qt::TextWordWrap)
        cellProperties += QStringLiteral(" fo:wrap-option=\"wrap\"");
    if (cell.rotation)
        cellProperties += QStringLiteral(" style:rotation-angle=\"%1\"").arg(cell.rotation);
    // Right wins over centre and justify; left or no flag gives start.
    const char *align = (cell.flags & Qt::AlignRight)     ? "end"
                        : (cell.flags & Qt::AlignHCenter) ? "center"
                        : (cell.flags & Qt::AlignJustify) ? "justify"
                                                          : "start";
    QString text = QStringLiteral("fo:font-family=\"'%1'\" fo:font-size=\"%2pt\"")
                       .arg(xmlEscaped(cell.font.family()))
                       .arg(points(cell.font), 0, 'f', 1);
    if (cell.font.bold())
        text += QStringLiteral(" fo:font-weight=\"bold\"");
    if (cell.font.italic())
        text += QStringLiteral(" fo:font-style=\"italic\"");
    if (cell.font.underline())
        text += QStringLiteral(" style:text-underline-style=\"solid\"");
    if (cell.color.isValid())
        text += QStringLiteral(" fo:color=\"%1\"").arg(cell.color.name());
    const QString properties =
        QStringLiteral("<style:table-cell-properties%1/><style:paragraph-properties "
                       "fo:text-align=\"%2\"/><style:text-properties %3/>")
            .arg(cellProperties, QLatin1String(align), text);
    const QString data = dataStyle.isEmpty()
                             ? QString()
                             : QStringLiteral(" style:data-style-name=\"%1\"").arg(dataStyle);
    // The data style is part of the key, so equal looks with different number formats get separate
    // names.
    const QString key = data + properties;
    auto it = names.find(key);
    if (it != names.end())
        return it.value();
    // Names run ce1, ce2, … in the order of first use.
    const QString name = QStringLiteral("ce%1").arg(names.size() + 1);
    names.insert(key, name);
    styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\"%2>%3"
                             "</style:style>\n")
                  .arg(name, data, properties)
                  .toUtf8();
    return name;
}

// Spans are written only when above 1, matching the covered cells that exportOds emits for the
// rest.
QString odfCell(const SheetCell &cell, const QString &style)
{
    QString xml = QStringLiteral("<table:table-cell table:style-name=\"%1\"").arg(style);
    if (cell.columnSpan > 1)
        xml += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(cell.columnSpan);
    if (cell.rowSpan > 1)
        xml += QStringLiteral(" table:number-rows-spanned=\"%1\"").arg(cell.rowSpan);
    const CellValue &v = cell.value;
    // FloatingPointShortest writes the fewest digits that read back to the same double. Dates
    // without a time are written as a date only.
    if (v.kind == CellValue::Number)
        xml += QStringLiteral(" office:value-type=\"float\" office:value=\"%1\">")
                   .arg(QString::number(v.number, 'g', QLocale::FloatingPointShortest));
    else if (v.kind == CellValue::Date)
        xml += QStringLiteral(" office:value-type=\"date\" office:date-value=\"%1\">")
                   .arg(v.date.toString(v.hasTime ? QStringLiteral("yyyy-MM-ddTHH:mm:ss")
                                                  : QStringLiteral("yyyy-MM-dd")));
    else
        xml += QStringLiteral(" office:value-type=\"string\">");
    // Each line of the text becomes its own paragraph, because a newline inside text:p would not
    // break the line.
    for (const QString &line : cell.text.split(QLatin1Char('\n')))
        xml += QStringLiteral("<text:p>") + xmlEscaped(line) + QStringLiteral("</text:p>");
    return xml + QStringLiteral("</table:table-cell>");
}

} // namespace

bool exportOds(const PreparedReport &report, const QString &path, QString *error)
{
    const SheetLayout sheet = layoutSheet(report);
    QByteArray styles;
    QByteArray body;
    // Column i gets its own style co<i>; the column elements go into body ahead of the rows.
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c) {
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2\"/>"
                                 "</style:style>\n")
                      .arg(c)
                      .arg(centimetres(sheet.columnWidths[c]))
                      .toUtf8();
        body += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>\n").arg(c).toUtf8();
    }
    // Row heights and cell looks repeat a lot: one style for each distinct one.
    QHash<QString, int> rowStyles;
    QHash<QString, QString> cellStyles, dataStyles;
    QByteArray rows;
    for (const SheetRow &row : sheet.rows) {
        const QString height = centimetres(row.height);
        int style = rowStyles.value(height, -1);
        if (style < 0) {
            style = int(rowStyles.size());
            rowStyles.insert(height, style);
            styles += QStringLiteral("<style:style style:name=\"ro%1\" style:family=\"table-row\">"
                                     "<style:table-row-properties style:row-height=\"%2\" "
                                     "style:use-optimal-row-height=\"false\"/></style:style>\n")
                          .arg(style)
                          .arg(height)
                          .toUtf8();
        }
        QString xml = QStringLiteral("<table:table-row table:style-name=\"ro%1\">").arg(style);
        // Cells and the columns covered by merged cells, left to right.
        int next = 0;
        qsizetype ci = 0, vi = 0;
        while (ci < row.cells.size() || vi < row.covered.size()) {
            const bool covered = ci >= row.cells.size() || (vi < row.covered.size() &&
                                                            row.covered[vi] < row.cells[ci].column);
            const int column = covered ? row.covered[vi] : row.cells[ci].column;
            if (column > next)
                xml += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>")
                           .arg(column - next);
            next = column + 1;
            if (covered) {
                xml += QStringLiteral("<table:covered-table-cell/>");
                ++vi;
            } else {
                const SheetCell &cell = row.cells[ci++];
                const QString data = odfDataStyle(cell.value, dataStyles, styles);
                xml += odfCell(cell, odfCellStyle(cell, data, cellStyles, styles));
            }
        }
        // A row element needs at least one cell, so a row with nothing in it gets one empty cell.
        if (next == 0)
            xml += QStringLiteral("<table:table-cell/>");
        xml += QStringLiteral("</table:table-row>\n");
        rows += xml.toUtf8();
    }
    const QByteArray ns = "urn:oasis:names:tc:opendocument:xmlns:";
    // Assembled only after all rows are built, because automatic styles must come before the body
    // but are collected while the rows are written.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content xmlns:office=\"" +
        ns + "office:1.0\" xmlns:style=\"" + ns + "style:1.0\" xmlns:text=\"" + ns +
        "text:1.0\" xmlns:table=\"" + ns + "table:1.0\" xmlns:number=\"" + ns +
        "datastyle:1.0\" xmlns:fo=\"" + ns +
        "xsl-fo-compatible:1.0\" office:version=\"1.2\">\n<office:automatic-styles>\n" + styles +
        "</office:automatic-styles>\n<office:body><office:spreadsheet>\n<table:table "
        "table:name=\"" +
        xmlEscaped(sheetName(report)).toUtf8() + "\">\n" + body + rows +
        "</table:table>\n</office:spreadsheet></office:body></office:document-content>\n";
    // Only content.xml is added; the package receives the spreadsheet media type.
    OdfPackage package(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    package.add(QStringLiteral("content.xml"), content, QStringLiteral("text/xml"));
    return package.write(path, error);
}

} // namespace reports
