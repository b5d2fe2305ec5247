/*
 * Replaces a file so that it holds either the old or the complete new content. open creates a new
 * hidden temporary file in the target's folder, the caller writes through file(), and commit
 * flushes, syncs and renames the temporary file over the target. Unless commit succeeds, the
 * destructor deletes the temporary file, so a failed or abandoned write leaves the target as it
 * was. writeFileAtomically runs this sequence for a byte array or a writer callback.
 */
#include "store/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a name leads to: a symbolic link is kept and the file it points at replaced.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    // A dangling link has no canonical path, so the link's recorded target is used instead.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return s;
}

} // namespace

AtomicFile::AtomicFile(const QString &finalPath, NewFileAccess access)
    : m_final(resolvedTarget(finalPath)), m_access(access)
{
}

AtomicFile::~AtomicFile()
{
    m_file.close();
    if (!m_temporary.isEmpty() && !m_committed)
        QFile::remove(m_temporary);
}

QString AtomicFile::failure(const QString &reason) const
{
    return QStringLiteral("The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(m_final), reason);
}

bool AtomicFile::open(QString *error)
{
    const QFileInfo info(m_final);
    if (!info.dir().exists()) {
        if (error)
            *error = failure(QStringLiteral("the folder %1 does not exist")
                                 .arg(QDir::toNativeSeparators(info.path())));
        return false;
    }
    // The mode applies only to a newly created file and is reduced by the process umask.
    const mode_t mode = m_access == NewFileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file lives in the target's own folder so that the final rename stays
        // within one file system; data.ini, for example, gets ".data.ini.<eight characters>.tmp".
        const QString name = info.path() + QStringLiteral("/.") + info.fileName() + u'.' +
                             randomSuffix() + QStringLiteral(".tmp");
        // O_EXCL makes the call fail when the name already exists, so an existing file is never
        // reused; EEXIST just draws a new name, for up to 100 tries.
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = failure(systemReason(errno));
            return false;
        }
        // Set before wrapping the descriptor so that, if the wrap fails, the destructor still
        // removes the created file.
        m_temporary = name;
        if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            if (error)
                *error = failure(m_file.errorString());
            return false;
        }
        return true;
    }
    if (error)
        *error = failure(QStringLiteral("no free temporary name"));
    return false;
}

bool AtomicFile::commit(QString *error)
{
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = failure(reason);
        return false;
    };
    if (m_temporary.isEmpty())
        return failed(QStringLiteral("the file was not opened"));
    // A write error recorded on the file fails the commit even if later calls succeeded.
    if (!m_file.failure.isEmpty())
        return failed(m_file.failure);
    if (m_file.isOpen()) {
        if (m_file.error() != QFileDevice::NoError || !m_file.flush())
            return failed(m_file.errorString());
        // fsync comes before rename so that, after a crash, the target name does not point at data
        // that never reached the disk.
        if (::fsync(m_file.handle()) != 0)
            return failed(systemReason(errno));
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            return failed(m_file.errorString());
    }
    struct stat existing = {};
    // Replacing an existing file keeps its permission bits; a new file keeps its creation mode.
    if (::stat(QFile::encodeName(m_final).constData(), &existing) == 0)
        ::chmod(QFile::encodeName(m_temporary).constData(), existing.st_mode & 07777);
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_final).constData()) != 0)
        return failed(systemReason(errno));
    // Set only after the rename, so any earlier return leaves the destructor to delete the
    // temporary file.
    m_committed = true;
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error,
                         NewFileAccess access)
{
    return writeFileAtomically(
        path, [&](QIODevice &out) { return out.write(data) == data.size(); }, error, access);
}

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                         QString *error, NewFileAccess access)
{
    AtomicFile target(path, access);
    if (!target.open(error))
        return false;
    // Cleared so that an error message the writer sets can be told apart from one it leaves empty.
    if (error)
        error->clear();
    if (!write(target.file())) {
        // A failed write to the disk says more than the writer's own message.
        if (error && !target.writeFailure().isEmpty())
            *error = target.failure(target.writeFailure());
        else if (error && error->isEmpty())
            *error = target.failure(QStringLiteral("the content could not be made"));
        return false;
    }
    return target.commit(error);
}

} // namespace platform
