/*
 * Connects the runtime to a running designer through a POSIX shared-memory block and a local
 * datagram socket, so that script compile errors can be shown there. open() reads the designer's
 * registration file and checks that the designer's process exists. It then creates or opens the
 * block, zeroes it and stamps both process ids into it. sendError() fills in the line, column and
 * message fields and then sends a 4-byte notification to the designer's socket. close(), which the
 * destructor also calls, unmaps the block and removes it, and sendError does nothing until open()
 * has succeeded.
 */
#include "DesignerLink.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace script
{

const char *const DesignerLink::SharedMemoryName = "/QuorlinErrors";

namespace
{

// Stores the value as four little-endian bytes, the byte order of every integer in the block.
void putInt(unsigned char *at, qint32 value)
{
    qToLittleEndian(value, at);
}

// Signal 0 only probes the process. Success, or EPERM (the process exists but belongs to another
// user), counts as running. A pid of 0 or less, such as the 0 from an unparsable first line,
// counts as not running.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

DesignerLink::DesignerLink(const QString &codePage) : m_codePage(codePage) {}

DesignerLink::~DesignerLink()
{
    close();
}

QString DesignerLink::registrationFile()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quorlin-designer"));
}

bool DesignerLink::open()
{
    // A second open keeps the mapping it already has.
    if (isOpen())
        return true;
    QFile file(registrationFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // value() turns missing lines into empty strings, so a one-line file gives an empty socket
    // path and open fails below.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const qint64 designer = lines.value(0).trimmed().toLongLong();
    const QString socketPath = lines.value(1).trimmed();
    if (!processRuns(designer) || socketPath.isEmpty())
        return false;

    // O_CREAT lets the runtime create the block when it does not exist yet. Mode 0600 restricts it
    // to the current user.
    m_fd = ::shm_open(SharedMemoryName, O_CREAT | O_RDWR, 0600);
    if (m_fd < 0)
        return false;
    void *block = MAP_FAILED;
    // ftruncate gives a newly created object the 272 bytes the layout needs before it is mapped.
    if (::ftruncate(m_fd, BlockSize) == 0)
        block = ::mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (block == MAP_FAILED) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_block = static_cast<unsigned char *>(block);
    // Zeroing leaves the length byte at 0, so the block holds an empty message until the first
    // error.
    std::memset(m_block, 0, BlockSize);
    putInt(m_block, qint32(::getpid()));
    putInt(m_block + 4, qint32(designer));
    m_socketPath = socketPath;
    return true;
}

void DesignerLink::sendError(const QString &message, int line, int column)
{
    if (!isOpen())
        return;
    // The message is cut to 255 bytes so its length fits the single length byte at offset 16. A
    // 300-character message stores 255 bytes.
    QByteArray bytes = CodePage(m_codePage).fromUnicode(message).left(255);
    m_block[16] = static_cast<unsigned char>(bytes.size());
    std::memcpy(m_block + 17, bytes.constData(), size_t(bytes.size()));
    putInt(m_block + 8, line);
    putInt(m_block + 12, column);
    // A designer id of 0 in the block sends no notification, although the error fields have
    // already been written.
    if (qFromLittleEndian<qint32>(m_block + 4) == 0)
        return;

    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    // sun_path must also hold a terminating zero, which the zero-initialised address supplies. A
    // path that long or longer skips the notification.
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return;
    unsigned char note[4];
    putInt(note, Notification);
    // A designer that went away meanwhile is no error of the program.
    (void)::sendto(socket, note, sizeof note, MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::close(socket);
}

void DesignerLink::close()
{
    // Unlinking happens only when a descriptor was open, which removes the block's name along with
    // the mapping.
    if (m_block)
        ::munmap(m_block, BlockSize);
    m_block = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        ::shm_unlink(SharedMemoryName);
    }
    m_fd = -1;
}

} // namespace script
