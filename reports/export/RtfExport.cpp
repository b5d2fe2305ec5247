#include "reports/export/ExportFile.h"
#include "reports/export/ReportExports.h"

#include <QBuffer>
#include <QHash>

namespace reports
{

namespace
{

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
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

class Tables
{
public:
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
        const QRgb rgb = c.isValid() ? c.rgb() & 0xFFFFFF : 0;
        auto it = m_colors.find(rgb);
        if (it != m_colors.end())
            return it.value();
        const int n = int(m_colors.size()) + 1; // entry 0 is the reader's default colour
        m_colors.insert(rgb, n);
        m_colorTable += QStringLiteral("\\red%1\\green%2\\blue%3;")
                            .arg(qRed(rgb))
                            .arg(qGreen(rgb))
                            .arg(qBlue(rgb))
                            .toLatin1();
        return n;
    }
    QByteArray header() const
    {
        return "{\\fonttbl" + m_fontTable + "}\n{\\colortbl;" + m_colorTable + "}\n";
    }

private:
    QHash<QString, int> m_fonts;
    QHash<QRgb, int> m_colors;
    QByteArray m_fontTable, m_colorTable;
};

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
    QByteArray d = "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192";
    if (item.kind == DrawItem::Line) {
        const QRectF b = QRectF(item.line.p1(), item.line.p2()).normalized();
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
        if (item.fill.isValid())
            d += colorWords("dpfillbgc", item.fill) + colorWords("dpfillfgc", item.fill) +
                 "\\dpfillpat1";
        else
            d += "\\dpfillpat0";
    }
    if (item.color.isValid())
        d += "\\dplinew" + QByteArray::number(std::max(1, twips(item.penWidth))) +
             colorWords("dplineco", item.color) + "\\dplinesolid";
    else
        d += "\\dplinehollow";
    return d + "}";
}

} // namespace

bool exportRtf(const PreparedReport &report, const QString &path, QString *error)
{
    Tables tables;
    QByteArray body;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        if (p == 0)
            body += "\\pgwsxn" + QByteArray::number(twips(page.size.width())) + "\\pghsxn" +
                    QByteArray::number(twips(page.size.height())) + "\n";
        // One tiny paragraph in the flow per page carries the page's drawing objects; every
        // text sits in a frame placed on the page and takes no room in the flow.
        body += "\\pard\\plain";
        if (p > 0)
            body += "\\pagebb";
        body += "\\fs2 ";
        for (const DrawItem &item : page.items)
            if (item.kind == DrawItem::Line ||
                ((item.kind == DrawItem::Rect || item.kind == DrawItem::RoundRect ||
                  item.kind == DrawItem::Ellipse) &&
                 (item.fill.isValid() || item.color.isValid())))
                body += drawingObject(item);
        body += "\\par\n";
        for (const DrawItem &item : page.items) {
            if (item.kind != DrawItem::Text && item.kind != DrawItem::Image &&
                item.kind != DrawItem::CheckMark)
                continue;
            if (item.kind == DrawItem::Text && item.text.isEmpty())
                continue;
            const QRectF &r = item.rect;
            body += "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) +
                    "\\posy" + QByteArray::number(twips(r.top())) + "\\absw" +
                    QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-" +
                    QByteArray::number(std::max(1, twips(r.height()))) + "\\nowrap\\dxfrtext0";
            if (item.kind == DrawItem::Image) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                body += "{\\pict\\pngblip\\picw" + QByteArray::number(item.image.width()) +
                        "\\pich" + QByteArray::number(item.image.height()) + "\\picwgoal" +
                        QByteArray::number(twips(r.width())) + "\\pichgoal" +
                        QByteArray::number(twips(r.height())) + "\n" + png.toHex() + "}\\par\n";
                continue;
            }
            body += (item.flags & Qt::AlignRight)     ? "\\qr"
                    : (item.flags & Qt::AlignHCenter) ? "\\qc"
                                                      : "\\ql";
            const double points =
                item.font.pixelSize() > 0 ? item.font.pixelSize() * 0.75 : item.font.pointSizeF();
            body += "\\f" + QByteArray::number(tables.font(item.font.family())) + "\\fs" +
                    QByteArray::number(std::max(2, int(std::lround(points * 2)))) + "\\cf" +
                    QByteArray::number(tables.color(item.color));
            if (item.font.bold())
                body += "\\b";
            if (item.font.italic())
                body += "\\i";
            if (item.font.underline())
                body += "\\ul";
            body += ' ';
            body += item.kind == DrawItem::Text ? rtfText(item.text) : QByteArray("X");
            body += "\\par\n";
        }
    }
    tables.font(QStringLiteral("Arial")); // a font table is never empty
    const QSizeF first = report.pages.isEmpty() ? QSizeF(794, 1123) : report.pages.first().size;
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + tables.header() +
                           "\\paperw" + QByteArray::number(twips(first.width())) + "\\paperh" +
                           QByteArray::number(twips(first.height())) +
                           "\\margl0\\margr0\\margt0\\margb0\n" + body + "}\n";
    return writeExportFile(path, rtf, error);
}

} // namespace reports
