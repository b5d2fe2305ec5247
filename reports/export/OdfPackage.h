#pragma once

// An OpenDocument package: the uncompressed "mimetype" entry first, the manifest, then the
// parts, zipped with libzip and put in place whole.

#include <QByteArray>
#include <QList>
#include <QString>

namespace reports
{

class OdfPackage
{
public:
    explicit OdfPackage(QString mimeType) : m_mimeType(std::move(mimeType)) {}
    void add(const QString &name, const QByteArray &data, const QString &mediaType);
    bool write(const QString &path, QString *error) const;

private:
    struct Part {
        QString name;
        QByteArray data;
        QString mediaType;
    };
    QString m_mimeType;
    QList<Part> m_parts;
};

// Text for XML content and attribute values; characters XML cannot hold are dropped.
QString xmlEscaped(const QString &text);
// A length in centimetres from pixels at 96 per inch, as ODF writes it ("2.117cm").
QString centimetres(double pixels);

} // namespace reports
