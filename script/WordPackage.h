#pragma once

// Word-processing document files: the zip packages of .docx (Office Open XML) and .odt
// (OpenDocument) read into memory, their main XML part found, and written back whole.

#include "WordText.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace script
{

struct ZipEntry {
    QString name;
    QByteArray data;
};

// Every file of a zip archive, in archive order. An archive that expands beyond a sane size
// is refused.
bool readZip(const QByteArray &archive, QList<ZipEntry> *entries, QString *error);
// A zip archive of the entries; "mimetype" (OpenDocument) is stored uncompressed.
bool writeZip(const QList<ZipEntry> &entries, QByteArray *archive, QString *error);

class DocumentPackage
{
public:
    // A package from a file's bytes (a .docx, .dotx, .odt or .ott package), or false with
    // error set.
    bool read(const QByteArray &bytes, QString *error);
    // An empty document of the format.
    static DocumentPackage blank(DocumentFormat format);

    DocumentFormat format() const { return m_format; }
    QString mainPart() const { return m_mainPart; }
    QByteArray part(const QString &name) const;
    void setPart(const QString &name, const QByteArray &data);

    // The package's bytes, marked as a document (not a template).
    bool write(QByteArray *bytes, QString *error) const;

private:
    DocumentFormat m_format = DocumentFormat::Docx;
    QString m_mainPart;
    QList<ZipEntry> m_entries;
};

} // namespace script
