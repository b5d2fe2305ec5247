#pragma once

// Every file the program writes over an existing one is written under a private temporary
// name in the same folder and renamed into place only when complete: a full disk, a file-size
// limit or a failing writer never leaves a cut file where a whole one was, and the file it
// replaces stays as it was until the new one is whole.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace platform
{

enum class NewFileAccess {
    Default,   // as the user's file-creation mask allows
    OwnerOnly, // readable and writable by its owner only
};

class AtomicFile
{
public:
    explicit AtomicFile(const QString &finalPath, NewFileAccess access = NewFileAccess::Default);
    ~AtomicFile(); // removes the temporary file unless it was committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file beside the final one and opens it for reading and writing;
    // false with a message when the folder cannot be written.
    bool open(QString *error);
    // The temporary file, for writers that take a device. Writers that take a file name write
    // to temporaryPath() instead.
    QFile &file() { return m_file; }
    const QString &temporaryPath() const { return m_temporary; }
    // The file that is replaced (the target of a symbolic link, which stays a link).
    const QString &finalPath() const { return m_final; }

    // Flushes the temporary file to the disk and puts it in place under the final name,
    // with the permissions of the file it replaces. False with a message, the final file
    // untouched, when anything written did not reach the disk.
    bool commit(QString *error);

    // Why a write into file() failed; empty while none did.
    QString writeFailure() const { return m_file.failure; }

    // The message for a failure while writing, naming the file and the reason.
    QString failure(const QString &reason) const;

private:
    QString m_final;
    NewFileAccess m_access;
    QString m_temporary;
    // The temporary file, unbuffered, so that every write that fails is seen here, and
    // remembered: a writer that closes the device afterwards would make it forget.
    class Device : public QFile
    {
    public:
        QString failure;

    protected:
        qint64 writeData(const char *data, qint64 length) override
        {
            const qint64 written = QFile::writeData(data, length);
            if (written != length && failure.isEmpty())
                failure = errorString();
            return written;
        }
    };
    Device m_file;
    bool m_committed = false;
};

// A whole file from memory.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error,
                         NewFileAccess access = NewFileAccess::Default);
// A file written by `write` into the device it is given; `write` returns false when it fails
// (its own message in `error` stays, unless the disk refused the data), and nothing is
// replaced then.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                         QString *error, NewFileAccess access = NewFileAccess::Default);

} // namespace platform
