/*
 * Turns a bar type name and a text into barcode bars with the zint library and scales them into a
 * frame for drawing. encodeBarcode maps the name to a zint symbology, encodes the text as UTF-8
 * into zint's vector output and copies its rectangles together with the overall size they span.
 * placeBars then stretches those rectangles to fill a target area.
 */
#include "reports/Barcode.h"

#include <zint.h>

#include <memory>

namespace reports
{

namespace
{

int symbologyOf(const QString &barType)
{
    struct Kind {
        const char *name;
        int symbology;
    };
    static const Kind kinds[] = {
        {"bcCode_2_5_interleaved", BARCODE_C25INTER},
        {"bcCode_2_5_industrial", BARCODE_C25IND},
        {"bcCode_2_5_matrix", BARCODE_C25STANDARD},
        {"bcCode39", BARCODE_CODE39},
        {"bcCode39Extended", BARCODE_EXCODE39},
        {"bcCode93", BARCODE_CODE93},
        {"bcCode93Extended", BARCODE_CODE93},
        {"bcCodeMSI", BARCODE_MSI_PLESSEY},
        {"bcCodePostNet", BARCODE_POSTNET},
        {"bcCodeCodabar", BARCODE_CODABAR},
        {"bcCodeEAN8", BARCODE_EANX},
        {"bcCodeEAN13", BARCODE_EANX},
        {"bcCodeUPC_A", BARCODE_UPCA},
        {"bcCodeUPC_E0", BARCODE_UPCE},
        {"bcCodeUPC_E1", BARCODE_UPCE},
    };
    for (const Kind &k : kinds)
        if (barType.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.symbology;
    // The Code 128 variants and anything unknown: Code 128 holds any text.
    return BARCODE_CODE128;
}

} // namespace

bool encodeBarcode(const QString &barType, const QString &text, BarcodeBars &out, QString *error)
{
    out = BarcodeBars();
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                 ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = symbologyOf(barType);
    // The human-readable text under the bars is turned off, so the output holds only rectangles.
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
        0);
    if (result >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return false;
    }
    // The size is the right and bottom edge reached by any rectangle, measured from the origin; no
    // rectangles means failure.
    float right = 0, bottom = 0;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        out.bars << QRectF(r->x, r->y, r->width, r->height);
        right = std::max(right, r->x + r->width);
        bottom = std::max(bottom, r->y + r->height);
    }
    out.size = QSizeF(right, bottom);
    return !out.bars.isEmpty();
}

QList<QRectF> placeBars(const BarcodeBars &bars, const QRectF &frame, double zoom, bool autoSize,
                        double textHeight, QRectF *area)
{
    // With autoSize the width is the natural bar width times the zoom clamped to 0.1..20, else the
    // frame's width; the height leaves room for text but never drops below 1. Example: natural
    // width 50, zoom 2, frame height 40 and text height 12 give a 100 by 28 area.
    const double width = autoSize ? bars.size.width() * std::clamp(zoom, 0.1, 20.0) : frame.width();
    *area = QRectF(frame.left(), frame.top(), width, std::max(1.0, frame.height() - textHeight));
    const double sx = area->width() / bars.size.width();
    const double sy = area->height() / bars.size.height();
    QList<QRectF> placed;
    placed.reserve(bars.bars.size());
    for (const QRectF &b : bars.bars)
        placed << QRectF(area->left() + b.x() * sx, area->top() + b.y() * sy, b.width() * sx,
                         b.height() * sy);
    return placed;
}

} // namespace reports
