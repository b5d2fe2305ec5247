#include "reports/export/OdfPackage.h"
#include "reports/export/ReportExports.h"
#include "reports/export/SheetLayout.h"
#include "reports/export/XlsxWorkbook.h"

#include <QFileInfo>

namespace reports
{

namespace
{

XlsxStyle styleOf(const SheetCell &cell)
{
    XlsxStyle s;
    s.bold = cell.bold;
    s.italic = cell.italic;
    s.align = cell.flags & (Qt::AlignRight | Qt::AlignHCenter);
    return s;
}

QString sheetName(const PreparedReport &report)
{
    const QString name = QFileInfo(report.name).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

} // namespace

bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    const SheetLayout sheet = layoutSheet(report);
    XlsxWorkbook book(path);
    if (!book.open(sheetName(report), error))
        return false;
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c)
        book.setColumnWidth(int(c), sheet.columnWidths[c]);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        book.setRowHeight(int(r), row.height);
        for (const SheetCell &cell : row.cells)
            book.write(int(r), cell.column, cell.text, styleOf(cell));
    }
    return book.close(error);
}

bool exportOds(const PreparedReport &report, const QString &path, QString *error)
{
    const SheetLayout sheet = layoutSheet(report);
    QByteArray styles;
    QByteArray body;
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c) {
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2\"/>"
                                 "</style:style>\n")
                      .arg(c)
                      .arg(centimetres(sheet.columnWidths[c]))
                      .toUtf8();
        body += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>\n").arg(c).toUtf8();
    }
    // Row heights repeat a lot: one style per distinct height.
    QHash<QString, int> rowStyles;
    QByteArray rows;
    const QString ns = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:");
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
        int next = 0;
        for (const SheetCell &cell : row.cells) {
            if (cell.column > next)
                xml += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>")
                           .arg(cell.column - next);
            next = cell.column + 1;
            const CellValue v = classifyCell(cell.text);
            const QString style =
                cell.bold ? QStringLiteral(" table:style-name=\"bold\"") : QString();
            if (v.kind == CellValue::Number)
                xml +=
                    QStringLiteral("<table:table-cell%1 office:value-type=\"float\" "
                                   "office:value=\"%2\">")
                        .arg(style, QString::number(v.number, 'g', QLocale::FloatingPointShortest));
            else if (v.kind == CellValue::Date)
                xml += QStringLiteral("<table:table-cell%1 office:value-type=\"date\" "
                                      "office:date-value=\"%2\">")
                           .arg(style,
                                v.date.toString(v.hasTime ? QStringLiteral("yyyy-MM-ddTHH:mm:ss")
                                                          : QStringLiteral("yyyy-MM-dd")));
            else
                xml +=
                    QStringLiteral("<table:table-cell%1 office:value-type=\"string\">").arg(style);
            for (const QString &line : cell.text.split(QLatin1Char('\n')))
                xml += QStringLiteral("<text:p>") + xmlEscaped(line) + QStringLiteral("</text:p>");
            xml += QStringLiteral("</table:table-cell>");
        }
        if (row.cells.isEmpty())
            xml += QStringLiteral("<table:table-cell/>");
        xml += QStringLiteral("</table:table-row>\n");
        rows += xml.toUtf8();
    }
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"" +
        ns.toUtf8() +
        "office:1.0\" "
        "xmlns:style=\"" +
        ns.toUtf8() + "style:1.0\" xmlns:text=\"" + ns.toUtf8() +
        "text:1.0\" "
        "xmlns:table=\"" +
        ns.toUtf8() + "table:1.0\" xmlns:fo=\"" + ns.toUtf8() +
        "xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
        "<office:automatic-styles>\n" +
        styles +
        "<style:style style:name=\"bold\" style:family=\"table-cell\"><style:text-properties "
        "fo:font-weight=\"bold\"/></style:style>\n"
        "</office:automatic-styles>\n<office:body><office:spreadsheet>\n"
        "<table:table table:name=\"" +
        xmlEscaped(sheetName(report)).toUtf8() + "\">\n" + body + rows +
        "</table:table>\n</office:spreadsheet></office:body></office:document-content>\n";
    OdfPackage package(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    package.add(QStringLiteral("content.xml"), content, QStringLiteral("text/xml"));
    return package.write(path, error);
}

} // namespace reports
