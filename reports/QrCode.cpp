/*
 * Turns a text into a QR Code module grid through libqrencode at error correction level L, draws
 * the grid as an image and works out its drawn size. encodeQr resolves Auto to a mode from the
 * characters, keeps only the characters the chosen mode holds, lets the library encode the bytes,
 * and copies the module matrix into a square padded on all sides by the quiet zone. qrImage and
 * qrOutputSize then work from that square alone.
 */
#include "reports/QrCode.h"

#include <qrencode.h>

#include <cmath>

namespace reports
{

namespace
{

bool isAlphanumeric(QChar c)
{
    // The 45 characters of the QR alphanumeric mode; lower-case letters are not among them, so
    // "abc" cannot use it.
    static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:");
    return set.contains(c);
}

} // namespace

QrSymbol encodeQr(const QString &text, QrEncoding encoding, int quietZone)
{
    const int zone = quietZone >= 0 && quietZone <= 100 ? quietZone : 4;
    if (encoding == QrEncoding::Auto) {
        const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isDigit() && c.unicode() < 128;
        });
        const bool alnum = !text.isEmpty() && std::all_of(text.begin(), text.end(), isAlphanumeric);
        const bool latin1 =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
        // The modes are tried in this order: "0123" gives Numeric, "AB-12" Alphanumeric, "ab" ISO
        // 8859-1, and any character above U+00FF gives UTF-8. An empty text fails the first two
        // tests but passes the third.
        encoding = digits   ? QrEncoding::Numeric
                   : alnum  ? QrEncoding::Alphanumeric
                   : latin1 ? QrEncoding::Iso88591
                            : QrEncoding::Utf8NoBom;
    }
    QByteArray data;
    QRencodeMode mode = QR_MODE_8;
    switch (encoding) {
    case QrEncoding::Numeric:
        mode = QR_MODE_NUM;
        for (QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                data += char(c.unicode());
        break;
    case QrEncoding::Alphanumeric:
        mode = QR_MODE_AN;
        for (QChar c : text)
            if (isAlphanumeric(c))
                data += char(c.unicode());
        break;
    case QrEncoding::Iso88591:
        for (QChar c : text)
            if (c.unicode() < 256)
                data += char(c.unicode());
        break;
    case QrEncoding::Utf8Bom:
        data = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    default:
        data = text.toUtf8();
        break;
    }
    QrSymbol symbol;
    QRcode *code = nullptr;
    // Without bytes, or when the library cannot encode them, code stays null and the symbol is all
    // light, 2 × zone modules wide.
    if (!data.isEmpty()) {
        QRinput *input = QRinput_new2(0, QR_ECLEVEL_L);
        if (input && QRinput_append(input, mode, int(data.size()),
                                    reinterpret_cast<const unsigned char *>(data.constData())) == 0)
            code = QRcode_encodeInput(input);
        if (input)
            QRinput_free(input);
    }
    const int modules = code ? code->width : 0;
    symbol.side = modules + 2 * zone;
    symbol.dark.fill(0, symbol.side * symbol.side);
    for (int r = 0; r < modules; ++r)
        for (int c = 0; c < modules; ++c)
            symbol.dark[(r + zone) * symbol.side + c + zone] = code->data[r * modules + c] & 1;
    if (code)
        QRcode_free(code);
    return symbol;
}

QImage qrImage(const QrSymbol &symbol)
{
    QImage image(std::max(1, symbol.side), std::max(1, symbol.side), QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int r = 0; r < symbol.side; ++r)
        for (int c = 0; c < symbol.side; ++c)
            if (symbol.dark[r * symbol.side + c])
                image.setPixel(c, r, qRgb(0, 0, 0));
    return image;
}

int qrOutputSize(int side, double scale, double pixelSize)
{
    const double v = std::trunc(double(side) * (scale * pixelSize));
    return v < 0 ? 0 : v > 100000 ? 100000 : int(v);
}

} // namespace reports
