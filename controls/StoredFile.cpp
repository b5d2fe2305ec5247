#include "controls/StoredFile.h"

#include "db/SqlDialect.h"
#include "records/LinkedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace controls
{

QString SafeStoredFileName(const QString &storedName)
{
    QString name = QString(storedName).replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    // "C:report.pdf" names a file relative to a drive's current folder.
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        name = name.mid(2);
    name = name.trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("file");
    return name;
}

QString WriteToPrivateTemporaryFolder(const QByteArray &bytes, const QString &storedName)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvane-XXXXXX"));
    if (!folder.isValid())
        return QString();
    // The program that opens the file reads it after this call returns.
    folder.setAutoRemove(false);
    QFile file(folder.filePath(SafeStoredFileName(storedName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size()) {
        file.remove();
        folder.remove();
        return QString();
    }
    // Readable and writable by the user alone, and never marked as a program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.fileName();
}

void AddStoredFileColumns(const RecordContext &context, SaveRequest &request, StoredFile &file,
                          const std::function<QByteArray()> &pictureBytes)
{
    // An UPDATE leaves an unchanged picture or file alone.
    if (!request.insert && !file.changed)
        return;
    const QString nameColumn = file.field + QStringLiteral("_filename");
    const QString null = QStringLiteral("NULL");
    if (file.fileName.isEmpty()) {
        if (request.insert || file.type == TTypeFileDatabase::tflStore)
            request.columns.append({file.field, null});
        request.columns.append({nameColumn, null});
        return;
    }
    if (file.type == TTypeFileDatabase::tflStore) {
        QByteArray data;
        if (file.isFile) {
            QFile source(file.fileName);
            // A file that cannot be read fails the save: leaving it out would keep another
            // file under the new name, or no file at all.
            if (!source.open(QIODevice::ReadOnly)) {
                request.error = file.fileName + QStringLiteral(": ") + source.errorString();
                return;
            }
            data = source.readAll();
        } else {
            data = pictureBytes();
        }
        request.columns.append({file.field, u':' + file.field});
        request.params.append(platform::BlobParam{file.field, data, false, {}});
        request.columns.append({nameColumn, context.dialect.textLiteral(file.fileName)});
        return;
    }
    if (file.type == TTypeFileDatabase::tflLinkFolder && !file.isFile)
        return;
    QString stored = file.fileName;
    const bool copied = !file.copiedPath.isEmpty() && file.copiedPath == file.fileName;
    if (file.type == TTypeFileDatabase::tflLinkFile && !file.copyTo.isEmpty() && !copied) {
        const records::LinkedFile target =
            records::LinkedFileTarget(file.fileName, context.databaseFile, file.copyTo);
        if (!target.target.isEmpty()) {
            QFile::remove(target.target);
            // When the copy fails the path the user chose is stored.
            if (QFile::copy(file.fileName, target.target)) {
                stored = target.stored;
                file.fileName = stored;
                file.copiedPath = stored;
            }
        }
    }
    request.columns.append({nameColumn, context.dialect.textLiteral(stored)});
}

} // namespace controls
