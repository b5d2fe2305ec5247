#pragma once

// QR Code symbols for the QR code report object, at error correction level L.

#include <QImage>
#include <QString>
#include <QVector>

namespace reports
{

enum class QrEncoding { Auto, Numeric, Alphanumeric, Iso88591, Utf8NoBom, Utf8Bom };

struct QrSymbol {
    int side = 0;         // modules plus twice the quiet zone
    QVector<quint8> dark; // side * side, row by row
    bool isDark(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < side && column < side && dark[row * side + column];
    }
};

// The quiet zone is used when 0 to 100, else 4 modules. A text too long for the largest
// symbol gives a blank symbol of twice the quiet zone.
QrSymbol encodeQr(const QString &text, QrEncoding encoding, int quietZone);
// One pixel per module: dark modules black, the rest white.
QImage qrImage(const QrSymbol &symbol);
// The drawn size: side x (scale x pixel size) per direction, truncated.
int qrOutputSize(int side, double scale, double pixelSize);

} // namespace reports
