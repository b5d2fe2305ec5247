#pragma once

// Prepared pages: display lists of positioned drawing commands in pixels at 96 per inch,
// drawn the same way on screen, on paper and into PDF files.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class QPainter;

namespace reports
{

struct DrawItem {
    enum Kind : quint8 { Text, Line, Rect, RoundRect, Ellipse, Polygon, Image, CheckMark };
    Kind kind = Text;
    qint16 rotation = 0; // text: 0, 90 or 270 degrees
    int flags = 0;       // text: Qt alignment and word-wrap flags
    QRectF rect;         // text, shapes, images; lines use line
    QLineF line;
    QPolygonF polygon;
    QString text;
    // Text with simple formatting tags (bold, italic, colours…), drawn instead of text when
    // set; text then holds the same without the tags, for exports and searching.
    QString richText;
    QFont font;
    QColor color; // text colour, line or outline colour (invalid: none)
    QColor fill;  // shapes (invalid: none)
    qreal penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QImage image;
    // Text that is one value printed through a numeric or date display format: that value
    // (double or QDateTime) and the format, so spreadsheets keep the value, shown the same way.
    QVariant value;
    QString valueFormat;
};

struct PreparedPage {
    QSizeF size; // pixels at 96 per inch
    QList<DrawItem> items;
};

struct PreparedReport {
    QString name;
    QList<PreparedPage> pages;
};

// Draws a page with the painter's coordinates in pixels at 96 per inch.
void renderPage(QPainter &painter, const PreparedPage &page);
// The texts of a page in drawing order, for finding text in the preview.
QStringList pageTexts(const PreparedPage &page);

} // namespace reports
