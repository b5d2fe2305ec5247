/*
 * Turns a prepared report into an OpenDocument text in which every drawn item becomes a shape
 * anchored to its page at its absolute position. exportOdt walks the pages and their items in
 * order, asks StyleSet for a shared automatic style for each look, and builds the shape XML. It
 * then adds one empty paragraph per page so that the text body has that many pages for the
 * anchors. The content and styles parts, plus one PNG part per image, go into an OdfPackage that
 * writes the zip. Page size and orientation come from the first page only, with zero margins.
 */
#include "reports/MemoHtml.h"
#include "reports/export/OdfPackage.h"
#include "reports/export/ReportExports.h"

#include <QBuffer>
#include <QHash>
#include <QStringList>

#include <cmath>

namespace reports
{

namespace
{

// Sizes set in pixels are read at 96 per inch, so 16 px gives 16 × 72 / 96 = 12.0 pt; fonts
// without a pixel size use their point size.
double pointSize(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : font.pointSizeF();
}

// Automatic styles shared by equal objects, named in the order they are first needed.
class StyleSet
{
public:
    QString paragraph(const DrawItem &item)
    {
        // Right alignment wins over horizontal centring when both flags are set; anything else is
        // start. The family is recorded so that fontFaces() declares it.
        const char *align = (item.flags & Qt::AlignRight)     ? "end"
                            : (item.flags & Qt::AlignHCenter) ? "center"
                                                              : "start";
        const QString properties =
            QStringLiteral("<style:paragraph-properties fo:text-align=\"%1\"/>"
                           "<style:text-properties style:font-name=\"%2\" fo:font-family=\"'%2'\" "
                           "fo:font-size=\"%3pt\" fo:font-weight=\"%4\" fo:font-style=\"%5\" "
                           "fo:color=\"%6\"%7/>")
                .arg(QLatin1String(align), xmlEscaped(item.font.family()))
                .arg(pointSize(item.font), 0, 'f', 1)
                .arg(item.font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                .arg(item.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                .arg(item.color.isValid() ? item.color.name() : QStringLiteral("#000000"))
                .arg(item.font.underline() ? QStringLiteral(" style:text-underline-style=\"solid\"")
                                           : QString());
        m_fonts.insert(item.font.family());
        return named(QStringLiteral("P"), QStringLiteral("paragraph"), properties);
    }
    // The look a formatting tag gives a stretch of text, over its paragraph's.
    QString span(const RichRun &run)
    {
        // Only properties that differ from the paragraph are written, and a run with none gets no
        // style, so its text goes unwrapped. A positive position raises the text and a negative
        // one lowers it, both at 58% size.
        QString properties;
        if (run.bold)
            properties += QStringLiteral(" fo:font-weight=\"bold\"");
        if (run.italic)
            properties += QStringLiteral(" fo:font-style=\"italic\"");
        if (run.underline)
            properties += QStringLiteral(" style:text-underline-style=\"solid\"");
        if (run.strike)
            properties += QStringLiteral(" style:text-line-through-style=\"solid\"");
        if (run.position)
            properties += run.position > 0 ? QStringLiteral(" style:text-position=\"super 58%\"")
                                           : QStringLiteral(" style:text-position=\"sub 58%\"");
        if (run.color.isValid())
            properties += QStringLiteral(" fo:color=\"%1\"").arg(run.color.name());
        if (properties.isEmpty())
            return QString();
        return named(QStringLiteral("T"), QStringLiteral("text"),
                     QStringLiteral("<style:text-properties%1/>").arg(properties));
    }
    QString graphic(const DrawItem &item)
    {
        // Text and Image items never get a stroke. Other kinds stroke in their colour, solid for
        // Qt::SolidLine and dashed for any other pen style. An invalid fill means no fill.
        const bool stroke =
            item.color.isValid() && item.kind != DrawItem::Text && item.kind != DrawItem::Image;
        const QString properties =
            QStringLiteral("<style:graphic-properties draw:stroke=\"%1\" svg:stroke-color=\"%2\" "
                           "svg:stroke-width=\"%3\" draw:fill=\"%4\" draw:fill-color=\"%5\" "
                           "fo:padding=\"0cm\" fo:border=\"none\" style:wrap=\"run-through\" "
                           "style:run-through=\"foreground\" style:vertical-pos=\"from-top\" "
                           "style:vertical-rel=\"page\" style:horizontal-pos=\"from-left\" "
                           "style:horizontal-rel=\"page\"/>")
                .arg(stroke ? (item.penStyle == Qt::SolidLine ? QStringLiteral("solid")
                                                              : QStringLiteral("dash"))
                            : QStringLiteral("none"))
                .arg(item.color.isValid() ? item.color.name() : QStringLiteral("#000000"))
                .arg(centimetres(item.penWidth))
                .arg(item.fill.isValid() ? QStringLiteral("solid") : QStringLiteral("none"))
                .arg(item.fill.isValid() ? item.fill.name() : QStringLiteral("#ffffff"));
        return named(QStringLiteral("G"), QStringLiteral("graphic"), properties);
    }
    QByteArray automatic() const { return m_xml; }
    QByteArray fontFaces() const
    {
        QByteArray xml;
        for (const QString &f : m_fonts)
            xml += "<style:font-face style:name=\"" + xmlEscaped(f).toUtf8() +
                   "\" svg:font-family=\"'" + xmlEscaped(f).toUtf8() + "'\"/>\n";
        return xml;
    }

private:
    // Styles are keyed on family plus properties, so equal looks share one name. The number counts
    // every style made so far, whatever its prefix: a first paragraph style is P1, a graphic style
    // after it G2, and a second, different paragraph style P3. Each new style is appended to the
    // XML that automatic() returns.
    QString named(const QString &prefix, const QString &family, const QString &properties)
    {
        const QString key = family + properties;
        auto it = m_names.find(key);
        if (it != m_names.end())
            return it.value();
        const QString name = prefix + QString::number(m_names.size() + 1);
        m_names.insert(key, name);
        m_xml += QStringLiteral("<style:style style:name=\"%1\" style:family=\"%2\">%3"
                                "</style:style>\n")
                     .arg(name, family, properties)
                     .toUtf8();
        return name;
    }
    QHash<QString, QString> m_names;
    QByteArray m_xml;
    QSet<QString> m_fonts;
};

QString place(const QRectF &r)
{
    // Gives the position and size of a box on the page, each converted from pixels by
    // centimetres().
    return QStringLiteral("svg:x=\"%1\" svg:y=\"%2\" svg:width=\"%3\" svg:height=\"%4\"")
        .arg(centimetres(r.left()), centimetres(r.top()), centimetres(r.width()),
             centimetres(r.height()));
}

// A text turned by a quarter: its frame has the unturned size and is turned about its top left
// corner, then moved so that it covers its box on the page (angles count counter-clockwise).
QString turned(const DrawItem &item)
{
    // Only a rotation of exactly 90 is a left turn, written as π/2 radians with the frame moved to
    // the box's bottom left. Any other nonzero rotation is taken as 3π/2 and moved to the top
    // right. For a 100 × 50 pixel box, the frame is written 1.323cm wide and 2.646cm high: the
    // box's height and width.
    const QRectF &r = item.rect;
    const bool left = item.rotation == 90;
    const QPointF to = left ? r.bottomLeft() : r.topRight();
    return QStringLiteral("svg:width=\"%1\" svg:height=\"%2\" draw:transform=\"rotate (%3) "
                          "translate (%4 %5)\"")
        .arg(centimetres(r.height()), centimetres(r.width()))
        .arg(left ? M_PI / 2 : 3 * M_PI / 2, 0, 'f', 10)
        .arg(centimetres(to.x()), centimetres(to.y()));
}

} // namespace

bool exportOdt(const PreparedReport &report, const QString &path, QString *error)
{
    OdfPackage package(QStringLiteral("application/vnd.oasis.opendocument.text"));
    StyleSet styles;
    QByteArray frames;
    QByteArray paragraphs;
    int pictures = 0;
    int id = 0;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        // Shapes are anchored by page number, p + 1 because ODF counts pages from 1; the per-page
        // paragraphs added after the items make those pages exist.
        const QString anchor = QStringLiteral("text:anchor-type=\"page\" "
                                              "text:anchor-page-number=\"%1\"")
                                   .arg(p + 1);
        for (const DrawItem &item : report.pages[p].items) {
            // Names o1, o2, … run across all pages. The counter also advances for items skipped
            // below, so numbers may have gaps but never repeat.
            const QString name = QStringLiteral("draw:name=\"o%1\" ").arg(++id);
            QString xml;
            switch (item.kind) {
            case DrawItem::Text:
            case DrawItem::CheckMark: {
                // A check mark is written as a single check-mark character in the item's font and
                // colour. Text that is empty or only white space makes no frame at all.
                const QString text =
                    item.kind == DrawItem::Text ? item.text : QStringLiteral("\u2714");
                if (text.trimmed().isEmpty())
                    continue;
                const QString paragraph = styles.paragraph(item);
                xml = QStringLiteral("<draw:frame %1draw:style-name=\"%2\" %3 %4><draw:text-box>")
                          .arg(name, styles.graphic(item), anchor,
                               item.rotation ? turned(item) : place(item.rect));
                if (item.kind == DrawItem::Text && !item.richText.isEmpty()) {
                    // Formatting tags: one paragraph a line, its stretches as spans.
                    const QString open =
                        QStringLiteral("<text:p text:style-name=\"%1\">").arg(paragraph);
                    xml += open;
                    for (const RichRun &run : richRuns(item.richText)) {
                        // A run that is exactly a newline closes the paragraph and opens another
                        // with the same style, so a two-line rich text gives two text:p elements.
                        if (run.text == QLatin1String("\n")) {
                            xml += QStringLiteral("</text:p>") + open;
                            continue;
                        }
                        const QString style = styles.span(run);
                        xml +=
                            style.isEmpty()
                                ? xmlEscaped(run.text)
                                : QStringLiteral("<text:span text:style-name=\"%1\">%2</text:span>")
                                      .arg(style, xmlEscaped(run.text));
                    }
                    xml += QStringLiteral("</text:p>");
                } else {
                    // In plain text each line becomes its own paragraph with the item's style; an
                    // empty line gives an empty paragraph.
                    for (const QString &line : text.split(QLatin1Char('\n')))
                        xml += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                                   .arg(paragraph, xmlEscaped(line));
                }
                xml += QStringLiteral("</draw:text-box></draw:frame>\n");
                break;
            }
            case DrawItem::Line:
                // Line ends are page coordinates, not relative to a box, so a line needs no frame
                // or size.
                xml = QStringLiteral("<draw:line %1draw:style-name=\"%2\" %3 svg:x1=\"%4\" "
                                     "svg:y1=\"%5\" svg:x2=\"%6\" svg:y2=\"%7\"/>\n")
                          .arg(name, styles.graphic(item), anchor, centimetres(item.line.x1()),
                               centimetres(item.line.y1()), centimetres(item.line.x2()),
                               centimetres(item.line.y2()));
                break;
            case DrawItem::Rect:
            case DrawItem::RoundRect:
            case DrawItem::Ellipse:
                xml = QStringLiteral("<draw:%1 %2draw:style-name=\"%3\" %4 %5/>\n")
                          .arg(item.kind == DrawItem::Ellipse ? QStringLiteral("ellipse")
                                                              : QStringLiteral("rect"),
                               name, styles.graphic(item), anchor, place(item.rect));
                // A fixed radius of 8 pixels, written as 0.212cm, is spliced in before the
                // element's closing "/>", the only one the string holds.
                if (item.kind == DrawItem::RoundRect) // the corners the pages are drawn with
                    xml.replace(QStringLiteral("/>"),
                                QStringLiteral(" draw:corner-radius=\"%1\"/>").arg(centimetres(8)));
                break;
            case DrawItem::Image: {
                // Each picture is encoded as PNG in memory and stored as its own part,
                // Pictures/p1.png, p2.png and so on. These are counted apart from the item names,
                // and the frame links to the part.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                const QString file = QStringLiteral("Pictures/p%1.png").arg(++pictures);
                package.add(file, png, QStringLiteral("image/png"));
                xml = QStringLiteral("<draw:frame %1draw:style-name=\"%2\" %3 %4><draw:image "
                                     "xlink:href=\"%5\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                     "xlink:actuate=\"onLoad\"/></draw:frame>\n")
                          .arg(name, styles.graphic(item), anchor, place(item.rect), file);
                break;
            }
            case DrawItem::Polygon: {
                if (item.polygon.size() < 2)
                    continue;
                // Points in hundredths of a pixel inside the polygon's own box.
                const QRectF box = item.polygon.boundingRect();
                QStringList points;
                for (const QPointF &pt : item.polygon)
                    points << QStringLiteral("%1,%2")
                                  .arg(std::lround((pt.x() - box.left()) * 100))
                                  .arg(std::lround((pt.y() - box.top()) * 100));
                // The view box spans the polygon's box in the same hundredths and is at least 1
                // each way, so a flat polygon still has a usable box. For example, points (10,20),
                // (30,20), (30,25) give box 10,20 20×5, points "0,0 2000,0 2000,500" and view box
                // "0 0 2000 500".
                xml = QStringLiteral("<draw:polygon %1draw:style-name=\"%2\" %3 %4 "
                                     "svg:viewBox=\"0 0 %5 %6\" draw:points=\"%7\"/>\n")
                          .arg(name, styles.graphic(item), anchor, place(box))
                          .arg(std::max(1L, std::lround(box.width() * 100)))
                          .arg(std::max(1L, std::lround(box.height() * 100)))
                          .arg(points.join(QLatin1Char(' ')));
                break;
            }
            }
            // The shapes of all pages collect in one buffer that is written before the page
            // paragraphs in the text body.
            frames += xml.toUtf8();
        }
        // The first page's paragraph is plain. Each later one uses PageBreak, which breaks before
        // it, so n report pages give n document pages.
        paragraphs += p == 0 ? "<text:p/>\n" : "<text:p text:style-name=\"PageBreak\"/>\n";
    }
    // With no pages, the page is 794 × 1123 pixels, which centimetres() writes as 21.008cm by
    // 29.713cm. Otherwise the first page's size is used for every page.
    const QSizeF page = report.pages.isEmpty() ? QSizeF(794, 1123) : report.pages.first().size;
    const QByteArray ns = "urn:oasis:names:tc:opendocument:xmlns:";
    const QByteArray namespaces =
        "xmlns:office=\"" + ns + "office:1.0\" xmlns:style=\"" + ns + "style:1.0\" xmlns:text=\"" +
        ns + "text:1.0\" xmlns:draw=\"" + ns + "drawing:1.0\" xmlns:fo=\"" + ns +
        "xsl-fo-compatible:1.0\" xmlns:svg=\"" + ns +
        "svg-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"";
    // content.xml holds the declared fonts, then StyleSet's automatic styles plus PageBreak, then
    // all shapes followed by the page paragraphs.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + namespaces +
        ">\n<office:font-face-decls>\n" + styles.fontFaces() +
        "</office:font-face-decls>\n<office:automatic-styles>\n" + styles.automatic() +
        "<style:style style:name=\"PageBreak\" style:family=\"paragraph\">"
        "<style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
        "</office:automatic-styles>\n<office:body><office:text>\n" +
        frames + paragraphs + "</office:text></office:body></office:document-content>\n";
    // styles.xml gives the Standard master page a layout with the report's page size and zero
    // margins, so page-anchored positions measure from the sheet's edge. The layout is landscape
    // only when the page is wider than tall.
    const QByteArray pageStyles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + namespaces +
        ">\n<office:automatic-styles><style:page-layout style:name=\"Layout\">"
        "<style:page-layout-properties fo:page-width=\"" +
        centimetres(page.width()).toUtf8() + "\" fo:page-height=\"" +
        centimetres(page.height()).toUtf8() + "\" style:print-orientation=\"" +
        (page.width() > page.height() ? "landscape" : "portrait") +
        "\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" "
        "fo:margin-right=\"0cm\"/></style:page-layout></office:automatic-styles>\n"
        "<office:master-styles><style:master-page style:name=\"Standard\" "
        "style:page-layout-name=\"Layout\"/></office:master-styles></office:document-styles>\n";
    package.add(QStringLiteral("content.xml"), content, QStringLiteral("text/xml"));
    package.add(QStringLiteral("styles.xml"), pageStyles, QStringLiteral("text/xml"));
    return package.write(path, error);
}

} // namespace reports
