#pragma once

// 1-D barcodes of the usual kinds on libzint: the bars of a symbol as rectangles.

#include <QList>
#include <QRectF>
#include <QString>

namespace reports
{

struct BarcodeBars {
    QList<QRectF> bars; // in modules, from the symbol's top left
    QSizeF size;        // the symbol's width and bar height in modules
};

// barType as templates name it (bcCode39, bcCode128, bcCodeEAN13...). False with the
// encoder's message for text the kind cannot hold.
bool encodeBarcode(const QString &barType, const QString &text, BarcodeBars &out, QString *error);

// The bars of a symbol in an object's frame as they print: each module `zoom` pixels wide
// when the barcode sizes itself, else spread over the frame's width; `textHeight` stays free
// below them. `area` gets the rectangle the bars fill.
QList<QRectF> placeBars(const BarcodeBars &bars, const QRectF &frame, double zoom, bool autoSize,
                        double textHeight, QRectF *area);

} // namespace reports
