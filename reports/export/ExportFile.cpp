/*
 * Writes an export under a hidden temporary name beside its final path and renames it into place
 * only after every byte has been written, flushed and closed without error. open() reserves the
 * name, the caller writes to temporaryPath(), and commit() renames it. The destructor deletes the
 * temporary file whenever commit() was not reached or failed.
 */
#include "reports/export/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace reports
{

ExportFile::~ExportFile()
{
    if (!m_temporary.isEmpty() && !m_committed)
        QFile::remove(m_temporary);
}

QString ExportFile::failure(const QString &reason) const
{
    return QStringLiteral("The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(m_final), reason);
}

bool ExportFile::open(QString *error)
{
    const QFileInfo info(m_final);
    if (!info.dir().exists()) {
        if (error)
            *error = failure(QStringLiteral("the folder %1 does not exist")
                                 .arg(QDir::toNativeSeparators(info.path())));
        return false;
    }
    // The name is a dot, the final name and six characters that QTemporaryFile chooses, in the
    // same folder, so that the rename in commit() stays on one file system.
    QTemporaryFile file(info.path() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    // The file must outlive this QTemporaryFile, whose handle closes on return; writeExportFile
    // reopens it by name, and only commit() or the destructor disposes of it.
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = failure(file.errorString());
        return false;
    }
    m_temporary = file.fileName();
    return true;
}

bool ExportFile::commit(QString *error)
{
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_final).constData()) != 0) {
        if (error)
            *error = failure(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_committed = true;
    return true;
}

bool writeExportFile(const QString &path, const QByteArray &data, QString *error)
{
    ExportFile target(path);
    if (!target.open(error))
        return false;
    QFile f(target.temporaryPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() ||
        !f.flush()) {
        if (error)
            *error = target.failure(f.errorString());
        return false;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = target.failure(f.errorString());
        return false;
    }
    return target.commit(error);
}

} // namespace reports
