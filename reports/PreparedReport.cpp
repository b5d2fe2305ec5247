/*
 * Draws a prepared page's display list with a QPainter, and lists the page's texts. renderPage
 * walks the items in order and sets pen, brush and font for each one. Text with formatting tags
 * goes through drawRichText, which lays it out in a QTextDocument and places it in the item's box
 * itself. Both paths use the item's coordinates, in pixels at 96 per inch, as they are.
 */
#include "reports/PreparedReport.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace reports
{

namespace
{

// A text with formatting tags, laid out in its box as a plain one would be.
void drawRichText(QPainter &p, const DrawItem &item)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(item.font);
    // Horizontal alignment and wrapping come from the item's Qt flags. The text width is set below
    // to the box's width, so lines wrap and align within the box.
    QTextOption option(Qt::Alignment(item.flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode((item.flags & Qt::TextWordWrap) ? QTextOption::WordWrap
                                                       : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    doc.setHtml(item.richText);
    doc.setTextWidth(item.rect.width());
    // QTextDocument has no vertical alignment, so the top is moved by the free height. A 40 px box
    // holding 20 px of text starts 10 px lower when centred and 20 px lower when aligned to the
    // bottom.
    double top = item.rect.top();
    const double height = doc.size().height();
    if (item.flags & Qt::AlignVCenter)
        top += (item.rect.height() - height) / 2;
    else if (item.flags & Qt::AlignBottom)
        top += item.rect.height() - height;
    p.save();
    p.translate(item.rect.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    // An invalid item colour draws in black.
    context.palette.setColor(QPalette::Text, item.color.isValid() ? item.color : Qt::black);
    doc.documentLayout()->draw(&p, context);
    p.restore();
}

} // namespace

void renderPage(QPainter &p, const PreparedPage &page)
{
    for (const DrawItem &item : page.items) {
        switch (item.kind) {
        case DrawItem::Text: {
            // Rich text is drawn only when unrotated; a rotated item with tags prints its plain
            // text.
            if (item.rotation == 0 && !item.richText.isEmpty()) {
                drawRichText(p, item);
                break;
            }
            p.setFont(item.font);
            p.setPen(item.color);
            if (item.rotation == 0) {
                p.drawText(item.rect, item.flags, item.text);
                break;
            }
            p.save();
            const QPointF c = item.rect.center();
            p.translate(c);
            // A rotation of 90 turns the text anticlockwise, and any other rotation turns it
            // clockwise. The box is rebuilt around the centre with width and height swapped, so a
            // 20 by 100 px column holds a 100 px line of text.
            p.rotate(item.rotation == 90 ? -90 : 90);
            const QRectF r(-item.rect.height() / 2, -item.rect.width() / 2, item.rect.height(),
                           item.rect.width());
            p.drawText(r, item.flags, item.text);
            p.restore();
            break;
        }
        case DrawItem::Line: {
            QPen pen(item.color, item.penWidth, item.penStyle);
            // Flat caps end the line at its end points instead of half a pen width beyond them.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(item.line);
            break;
        }
        case DrawItem::Rect:
        case DrawItem::RoundRect:
        case DrawItem::Ellipse:
        case DrawItem::Polygon: {
            // An invalid colour means no outline, and an invalid fill means no interior.
            p.setPen(item.color.isValid() ? QPen(item.color, item.penWidth, item.penStyle)
                                          : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            if (item.kind == DrawItem::Rect)
                p.drawRect(item.rect);
            else if (item.kind == DrawItem::RoundRect)
                p.drawRoundedRect(item.rect, 8, 8);
            else if (item.kind == DrawItem::Ellipse)
                p.drawEllipse(item.rect);
            else
                p.drawPolygon(item.polygon);
            // The brush is cleared afterwards, so no fill stays set on the painter for later
            // drawing.
            p.setBrush(Qt::NoBrush);
            break;
        }
        case DrawItem::Image:
            p.drawImage(item.rect, item.image);
            break;
        case DrawItem::CheckMark: {
            // The pen is an eighth of the box's width, at least 1.5 px. A 16 px box gets a 2 px
            // tick, drawn inside a 20% margin from the middle of the left side down to 40% along
            // the bottom and up to the top right.
            p.setPen(QPen(item.color, std::max<qreal>(1.5, item.rect.width() / 8)));
            const QRectF r =
                item.rect.adjusted(item.rect.width() * 0.2, item.rect.height() * 0.2,
                                   -item.rect.width() * 0.2, -item.rect.height() * 0.2);
            p.drawPolyline(QPolygonF({QPointF(r.left(), r.center().y()),
                                      QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                      QPointF(r.right(), r.top())}));
            break;
        }
        }
    }
}

QStringList pageTexts(const PreparedPage &page)
{
    QStringList texts;
    for (const DrawItem &item : page.items)
        if (item.kind == DrawItem::Text)
            texts << item.text;
    return texts;
}

} // namespace reports
