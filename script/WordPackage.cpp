/*
 * Reads a word-processing package's zip bytes wholly into memory as a list of named entries,
 * decides whether it is OpenDocument or Office Open XML text and which entry holds the main XML,
 * and writes the list back to zip bytes. readZip and writeZip work only in memory, through libzip
 * buffer sources. DocumentPackage keeps the entries in archive order; part and setPart look them
 * up by exact name. write rewrites template markers to document ones and moves mimetype to the
 * front before zipping.
 */
#include "WordPackage.h"

#include <QDomDocument>

#include <zip.h>

namespace script
{

namespace
{

// Limits on uncompressed sizes: 256 MiB for one entry and 512 MiB for all entries together. They
// are checked against the sizes the archive declares, before any entry is read.
constexpr qint64 maxEntrySize = qint64(256) << 20;
constexpr qint64 maxTotalSize = qint64(512) << 20;

// Media types found in an OpenDocument mimetype entry. Reading accepts both; writing replaces the
// template type with the text type.
const char *odtType = "application/vnd.oasis.opendocument.text";
const char *ottType = "application/vnd.oasis.opendocument.text-template";

QString zipMessage(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Finds the main part of an Office Open XML package from its package relationships. The first
// Relationship whose Type ends in /officeDocument gives its Target, with leading slashes stripped
// so it matches entry names, e.g. "/word/document.xml" becomes "word/document.xml". Unparsable XML
// or no such relationship gives an empty string, which read replaces with a default.
QString officeDocumentTarget(const QByteArray &rels)
{
    QDomDocument doc;
    // Namespace processing is on here so that elementsByTagNameNS can match the relationships
    // namespace.
    if (!doc.setContent(rels, true))
        return QString();
    const QDomNodeList list = doc.elementsByTagNameNS(
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"),
        QStringLiteral("Relationship"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement r = list.at(i).toElement();
        if (r.attribute(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument"))) {
            QString target = r.attribute(QStringLiteral("Target"));
            while (target.startsWith(QLatin1Char('/')))
                target.remove(0, 1);
            return target;
        }
    }
    return QString();
}

} // namespace

// The buffer source reads the caller's bytes in place, and its last argument 0 keeps libzip from
// freeing them, so archive must stay alive until zip is discarded. zip is discarded on every path
// after opening.
bool readZip(const QByteArray &archive, QList<ZipEntry> *entries, QString *error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &zerr);
    // zip_open_from_source takes the source only when it succeeds, so on failure the source is
    // freed here.
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &zerr) : nullptr;
    if (!zip) {
        *error = QStringLiteral("Not a document package: %1").arg(zipMessage(&zerr));
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    entries->clear();
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // Entries that cannot be stat'd or have no known size are skipped silently, as are directory
    // entries, whose names end in '/'.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        const QString name =
            QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // The running total is updated before the check, so the entry that crosses either limit
        // fails the whole read. entries then keeps the entries appended so far.
        total += qint64(st.size);
        if (qint64(st.size) > maxEntrySize || total > maxTotalSize) {
            *error = QStringLiteral("The document package is too large.");
            zip_discard(zip);
            return false;
        }
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file) {
            *error = QStringLiteral("The document package is damaged (%1).").arg(name);
            zip_discard(zip);
            return false;
        }
        // The buffer is sized from the declared size. A read that returns a different count is
        // reported as damage.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        if (got != zip_int64_t(st.size)) {
            *error = QStringLiteral("The document package is damaged (%1).").arg(name);
            zip_discard(zip);
            return false;
        }
        entries->append({name, data});
    }
    zip_discard(zip);
    return true;
}

// Builds the archive in a buffer source that starts empty. zip_source_keep adds a reference so the
// source outlives zip_close, which would otherwise free it; the written bytes can then be read
// back from it. Every later exit drops that extra reference.
bool writeZip(const QList<ZipEntry> &entries, QByteArray *archive, QString *error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        *error = zipMessage(&zerr);
        zip_error_fini(&zerr);
        return false;
    }
    zip_source_keep(target);
    // ZIP_TRUNCATE starts from an empty archive, whatever the source holds.
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!zip) {
        *error = zipMessage(&zerr);
        zip_source_free(target);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    bool ok = true;
    for (const ZipEntry &e : entries) {
        // The entry's bytes are not freed by libzip (last argument 0). They are consumed when
        // zip_close writes the archive, and entries outlives that call.
        zip_source_t *data =
            zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        const zip_int64_t index =
            data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        // A source that zip_file_add refused still belongs to the caller, so it is freed here; the
        // archive is then discarded without being written.
        if (index < 0) {
            if (data)
                zip_source_free(data);
            ok = false;
            break;
        }
        // OpenDocument requires the mimetype entry to be stored uncompressed.
        if (e.name == QLatin1String("mimetype"))
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (!ok || zip_close(zip) != 0) {
        *error = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        return false;
    }
    archive->clear();
    // Reads the finished archive back: seek to the end to learn its size, return to the start, and
    // read it all. A short read counts as failure.
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        archive->resize(qsizetype(qMax<zip_int64_t>(0, size)));
        const zip_int64_t got = zip_source_read(target, archive->data(), zip_uint64_t(size));
        zip_source_close(target);
        ok = got == size;
    } else {
        ok = false;
    }
    zip_source_free(target);
    if (!ok)
        *error = QStringLiteral("The document package could not be written.");
    return ok;
}

// The mimetype entry is tested first, so a package that has both markers is taken as OpenDocument.
// A [Content_Types].xml entry marks Office Open XML. Either way, a missing or empty main part
// fails the read.
bool DocumentPackage::read(const QByteArray &bytes, QString *error)
{
    if (!readZip(bytes, &m_entries, error))
        return false;
    const QByteArray mimetype = part(QStringLiteral("mimetype")).trimmed();
    if (mimetype == odtType || mimetype == ottType) {
        m_format = DocumentFormat::Odt;
        m_mainPart = QStringLiteral("content.xml");
    } else if (!part(QStringLiteral("[Content_Types].xml")).isEmpty()) {
        m_format = DocumentFormat::Docx;
        m_mainPart = officeDocumentTarget(part(QStringLiteral("_rels/.rels")));
        if (m_mainPart.isEmpty())
            m_mainPart = QStringLiteral("word/document.xml");
    } else {
        *error = QStringLiteral("The package is neither an Office Open XML nor an OpenDocument "
                                "text document.");
        return false;
    }
    if (part(m_mainPart).isEmpty()) {
        *error = QStringLiteral("The document package has no %1.").arg(m_mainPart);
        return false;
    }
    return true;
}

// Builds a minimal package of three entries. The Office Open XML one holds one empty paragraph
// followed by section properties. The OpenDocument one holds one empty paragraph, with mimetype as
// its first entry.
DocumentPackage DocumentPackage::blank(DocumentFormat format)
{
    DocumentPackage p;
    p.m_format = format;
    if (format == DocumentFormat::Docx) {
        p.m_mainPart = QStringLiteral("word/document.xml");
        p.m_entries = {
            {QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
            {QStringLiteral("_rels/.rels"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
             "</Relationships>"},
            {QStringLiteral("word/document.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<w:document "
             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
             "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
             "<w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" "
             "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body>"
             "</w:document>"},
        };
    } else {
        p.m_mainPart = QStringLiteral("content.xml");
        p.m_entries = {
            {QStringLiteral("mimetype"), odtType},
            {QStringLiteral("META-INF/manifest.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<manifest:manifest "
             "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
             "manifest:version=\"1.2\">"
             "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
             "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
             "<manifest:file-entry manifest:full-path=\"content.xml\" "
             "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
            {QStringLiteral("content.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<office:document-content "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
             "office:version=\"1.2\"><office:body><office:text><text:p/></office:text>"
             "</office:body></office:document-content>"},
        };
    }
    return p;
}

// Linear search by exact name; the first match wins. A missing part returns an empty array, which
// callers cannot tell apart from an empty part.
QByteArray DocumentPackage::part(const QString &name) const
{
    for (const ZipEntry &e : m_entries)
        if (e.name == name)
            return e.data;
    return QByteArray();
}

// Replaces the data of the first entry with that name, or appends a new entry at the end, so new
// parts go after existing ones.
void DocumentPackage::setPart(const QString &name, const QByteArray &data)
{
    for (ZipEntry &e : m_entries)
        if (e.name == name) {
            e.data = data;
            return;
        }
    m_entries.append({name, data});
}

// Works on a copy, so the package in memory keeps its template markers and can be written again.
bool DocumentPackage::write(QByteArray *bytes, QString *error) const
{
    QList<ZipEntry> entries = m_entries;
    // A document made from a template is saved as a document.
    for (ZipEntry &e : entries) {
        if (m_format == DocumentFormat::Docx && e.name == QLatin1String("[Content_Types].xml"))
            e.data.replace("wordprocessingml.template.main+xml",
                           "wordprocessingml.document.main+xml");
        if (m_format == DocumentFormat::Odt && e.name == QLatin1String("mimetype"))
            e.data = odtType;
        if (m_format == DocumentFormat::Odt && e.name == QLatin1String("META-INF/manifest.xml"))
            e.data.replace(QByteArray("\"") + ottType + "\"", QByteArray("\"") + odtType + "\"");
    }
    // OpenDocument readers look for the uncompressed mimetype first in the archive.
    for (qsizetype i = 1; i < entries.size(); ++i)
        if (entries[i].name == QLatin1String("mimetype"))
            entries.move(i, 0);
    // The rewrites above turn a .dotx main content type, and a .ott mimetype and manifest media
    // type, into their document forms. The loop above moves any mimetype entry to index 0.
    return writeZip(entries, bytes, error);
}

} // namespace script
