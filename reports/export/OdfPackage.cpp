/*
 * Builds an OpenDocument zip. add() only collects parts in memory. write() composes the manifest
 * from them, opens a libzip archive on an AtomicFile's temporary path, adds the mimetype entry,
 * the manifest and each part in that order, and then commits the file. Any failure discards the
 * archive and returns the reason through error.
 */
#include "reports/export/OdfPackage.h"

#include "store/AtomicFile.h"

#include <zip.h>

namespace reports
{

QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Below U+0020 only tab and newline are kept, so a carriage return or any other
            // control character is dropped: "a<b\r" becomes "a&lt;b".
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
                out += c;
        }
    }
    return out;
}

QString centimetres(double pixels)
{
    // At 96 pixels to 2.54 cm, 80 pixels give 80 × 2.54 / 96 = 2.1167, written with three decimals
    // as "2.117cm".
    return QString::number(pixels * 2.54 / 96.0, 'f', 3) + QStringLiteral("cm");
}

void OdfPackage::add(const QString &name, const QByteArray &data, const QString &mediaType)
{
    m_parts.append({name, data, mediaType});
}

bool OdfPackage::write(const QString &path, QString *error) const
{
    QByteArray manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:"
                          "xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                          " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                          "manifest:media-type=\"" +
                          m_mimeType.toUtf8() + "\"/>\n";
    for (const Part &p : m_parts)
        manifest += " <manifest:file-entry manifest:full-path=\"" + xmlEscaped(p.name).toUtf8() +
                    "\" manifest:media-type=\"" + p.mediaType.toUtf8() + "\"/>\n";
    manifest += "</manifest:manifest>\n";
    const QByteArray mime = m_mimeType.toUtf8();

    platform::AtomicFile target(path, platform::NewFileAccess::OwnerOnly);
    if (!target.open(error))
        return false;
    int code = 0;
    zip_t *zip = zip_open(target.temporaryPath().toLocal8Bit().constData(),
                          ZIP_CREATE | ZIP_TRUNCATE, &code);
    // zip_open reports its failure only as a code, so the code is wrapped in a libzip error to get
    // its text.
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        if (error)
            *error = target.failure(QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    bool ok = true;
    // The buffers must live until zip_close, which reads them.
    auto addEntry = [&](const QString &name, const QByteArray &data, bool store) {
        if (!ok)
            return;
        zip_source_t *source =
            zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes ownership of the source only when it succeeds, so a failed add
            // frees the source here.
            if (source)
                zip_source_free(source);
            ok = false;
            return;
        }
        // The mimetype entry and parts with an image/ media type are stored uncompressed; every
        // other entry keeps libzip's default compression.
        if (store)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    addEntry(QStringLiteral("mimetype"), mime, true);
    addEntry(QStringLiteral("META-INF/manifest.xml"), manifest, false);
    for (const Part &p : m_parts)
        addEntry(p.name, p.data, p.mediaType.startsWith(QLatin1String("image/")));
    // zip_close writes the archive; when it or any entry failed, zip_discard frees the handle and
    // the temporary file stays uncommitted.
    if (!ok || zip_close(zip) != 0) {
        if (error)
            *error = target.failure(QString::fromUtf8(zip_strerror(zip)));
        zip_discard(zip);
        return false;
    }
    return target.commit(error);
}

} // namespace reports
