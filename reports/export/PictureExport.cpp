/*
 * Renders prepared pages to raster pictures and writes them in one of three ways: every page in
 * one multi-page TIFF built by TiffWriter, all pages stacked into one picture of another format,
 * or one numbered file per page. pagePicture draws each page on white at the requested resolution.
 * Every file goes through platform::writeFileAtomically with owner-only access, and written
 * receives each path once its file is done.
 */
#include "reports/export/ReportExports.h"
#include "store/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <zlib.h>

namespace reports
{

namespace
{

QImage pagePicture(const PreparedPage &page, const PictureSettings &settings)
{
    // Resolution is clamped to 24..1200 dpi, and pages laid out at 96 per inch are scaled by
    // dpi/96. At 300 dpi the scale is 3.125, a 794 × 1123 page becomes 2481 × 3509 pixels, and it
    // is tagged with 300 / 0.0254 ≈ 11811 dots per metre.
    const double scale = std::clamp(settings.dpi, 24, 1200) / 96.0;
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(std::clamp(settings.dpi, 24, 1200) / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    renderPage(p, page);
    p.end();
    if (settings.monochrome)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

QString numberedName(const QString &path, qsizetype index)
{
    // The first page keeps the given name; later ones get _N before the suffix, with N counting
    // from 1, so report.png gives report_2.png for the second page.
    if (index == 0)
        return path;
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral("_%1.").arg(index + 1) + info.suffix();
}

bool savePicture(const QImage &image, const QString &path, const char *format,
                 const PictureSettings &settings, QString *error)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality is clamped to 1..100. The image is encoded in memory first, so an encoder failure
    // writes nothing to disk.
    writer.setQuality(std::clamp(settings.quality, 1, 100));
    if (!writer.write(image)) {
        if (error)
            *error = QStringLiteral("The file %1 could not be written: %2")
                         .arg(path, writer.errorString());
        return false;
    }
    return platform::writeFileAtomically(path, data, error, platform::NewFileAccess::OwnerOnly);
}

// A multi-page TIFF: each page one deflate-compressed strip of 8-bit RGB or grey samples, with
// its resolution and its page number, so that viewers page through one file.
class TiffWriter
{
public:
    // The header's bytes 4..7 hold the first directory's offset; m_nextLink starts there, and
    // add() patches it.
    explicit TiffWriter(int pages) : m_pages(pages) { m_data = QByteArray("II*\0\0\0\0\0", 8); }

    bool add(const QImage &source)
    {
        const bool grey = source.format() == QImage::Format_Grayscale8;
        const QImage image = grey ? source : source.convertToFormat(QImage::Format_RGB888);
        const int samples = grey ? 1 : 3;
        // Only width × samples bytes of each scanline are copied, leaving out QImage's row
        // padding: an RGB888 row 2481 pixels wide has 7443 sample bytes in a 7444-byte line.
        const qsizetype rowBytes = qsizetype(image.width()) * samples;
        QByteArray raw;
        raw.reserve(rowBytes * image.height());
        for (int y = 0; y < image.height(); ++y)
            raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
        // compressBound leaves room for the worst case, and the strip is then cut to the size
        // compress2 reports. The whole page is a single strip.
        uLongf size = compressBound(uLong(raw.size()));
        QByteArray strip(qsizetype(size), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(strip.data()), &size,
                      reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()),
                      Z_BEST_SPEED) != Z_OK)
            return false;
        strip.resize(qsizetype(size));
        align();
        const quint32 stripOffset = quint32(m_data.size());
        m_data += strip;
        align();
        // These are three bits-per-sample shorts for RGB, with the fourth short only padding,
        // followed by the resolution as the rational dpi/1. The directory refers to both by
        // offset.
        const quint32 extra = quint32(m_data.size()); // bits per sample and resolutions
        put16(8), put16(8), put16(8), put16(0);
        const quint32 resolution = quint32(m_data.size());
        // The dpi is read back from the image: 11811 × 0.0254 = 299.9994, which rounds to 300.
        const quint32 dpi = quint32(std::lround(image.dotsPerMeterX() * 0.0254));
        put32(dpi), put32(1);
        const quint32 ifd = quint32(m_data.size());
        // The previous page's link, or the header's for the first page, now points to this
        // directory, which chains the pages.
        patch32(m_nextLink, ifd);
        // This count must equal the number of entry() calls that follow, and those calls keep
        // ascending tag order.
        const quint16 entries = 15;
        put16(entries);
        entry(254, 4, 1, 2); // a page of a multi-page file
        entry(256, 4, 1, quint32(image.width()));
        entry(257, 4, 1, quint32(image.height()));
        entry(258, 3, samples, grey ? 8 : extra);
        entry(259, 3, 1, 8); // deflate
        entry(262, 3, 1, grey ? 1 : 2);
        entry(273, 4, 1, stripOffset);
        entry(277, 3, 1, quint32(samples));
        entry(278, 4, 1, quint32(image.height()));
        entry(279, 4, 1, quint32(strip.size()));
        entry(282, 5, 1, resolution);
        entry(283, 5, 1, resolution);
        entry(284, 3, 1, 1); // samples interleaved
        entry(296, 3, 1, 2); // inches
        // Two shorts are packed into one value: the page index from 0 and the page count. For
        // example, the second of three pages is 1 | 3 << 16.
        entry(297, 3, 2, quint32(m_page) | (quint32(m_pages) << 16));
        m_nextLink = quint32(m_data.size());
        put32(0);
        ++m_page;
        return true;
    }
    const QByteArray &data() const { return m_data; }

private:
    void align()
    {
        if (m_data.size() % 2)
            m_data += '\0';
    }
    void put16(quint16 v) { m_data.append(char(v & 0xFF)).append(char(v >> 8)); }
    void put32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_data.append(char((v >> (8 * i)) & 0xFF));
    }
    void patch32(quint32 at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_data[at + i] = char((v >> (8 * i)) & 0xFF);
    }
    // Values of up to four bytes sit in the entry itself, shorts left-aligned.
    void entry(quint16 tag, quint16 type, quint32 count, quint32 value)
    {
        put16(tag), put16(type), put32(count);
        if (type == 3 && count == 1)
            put16(quint16(value)), put16(0);
        else
            put32(value);
    }

    QByteArray m_data;
    quint32 m_nextLink = 4;
    int m_page = 0;
    int m_pages;
};

} // namespace

bool exportPictures(const PreparedReport &report, const QString &path, const char *format,
                    const PictureSettings &settings, QString *error, QStringList *written)
{
    const bool tiff = qstricmp(format, "TIFF") == 0 || qstricmp(format, "TIF") == 0;
    if (report.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("The report has no pages to write to %1.").arg(path);
        return false;
    }
    // One TIFF holds all pages; if any page fails to compress, nothing is written.
    if (tiff && !settings.separateFiles) {
        TiffWriter writer(int(report.pages.size()));
        for (const PreparedPage &page : report.pages)
            if (!writer.add(pagePicture(page, settings))) {
                if (error)
                    *error = QStringLiteral("The file %1 could not be written: the pictures "
                                            "could not be compressed")
                                 .arg(path);
                return false;
            }
        if (!platform::writeFileAtomically(path, writer.data(), error,
                                           platform::NewFileAccess::OwnerOnly))
            return false;
        if (written)
            written->append(path);
        return true;
    }
    if (!tiff && !settings.separateFiles) {
        // All pages one below the other in a single picture, as far as the format allows.
        QList<QImage> pictures;
        int width = 0, height = 0;
        for (const PreparedPage &page : report.pages) {
            pictures.append(pagePicture(page, settings));
            width = std::max(width, pictures.last().width());
            height += pictures.last().height();
        }
        // Above 65000 pixels of total height, no stacked picture is made and writing falls through
        // to one file per page. At 96 dpi, 57 pages 1123 pixels high (64011) still stack, but 58
        // (65134) do not.
        if (height <= 65000) {
            // The canvas is as wide as the widest page, so narrower pages leave white at their
            // right; it takes the first picture's format and resolution.
            QImage all(width, height, pictures.first().format());
            all.setDotsPerMeterX(pictures.first().dotsPerMeterX());
            all.setDotsPerMeterY(pictures.first().dotsPerMeterY());
            all.fill(Qt::white);
            QPainter p(&all);
            int y = 0;
            for (const QImage &picture : pictures) {
                p.drawImage(0, y, picture);
                y += picture.height();
            }
            p.end();
            if (!savePicture(all, path, format, settings, error))
                return false;
            if (written)
                written->append(path);
            return true;
        }
    }
    // TIFF with separate files also ends up here. A failure stops at that page, and the earlier
    // pages stay written and listed.
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const QString name = numberedName(path, i);
        if (!savePicture(pagePicture(report.pages[i], settings), name, format, settings, error))
            return false;
        if (written)
            written->append(name);
    }
    return true;
}

} // namespace reports
