#pragma once

// Hands compile errors of the user script to the designer that started the program.
//
// A running designer announces itself with a file "quorlin-designer" in the user's runtime
// folder ($XDG_RUNTIME_DIR, else the temporary folder): its process id on the first line and
// the path of its notification socket (a local datagram socket) on the second. The runtime
// shares a 272-byte block with it, the POSIX shared memory "/QuorlinErrors":
//
//   offset 0   int32  process id of the runtime
//   offset 4   int32  process id of the designer
//   offset 8   int32  line of the error, -1 when unknown
//   offset 12  int32  column of the error, -1 when unknown
//   offset 16  byte   length of the message (0..255)
//   offset 17  bytes  the message in the project's single-byte code page
//
// (integers little-endian) and, after each error is written, sends the 4-byte message 1025
// to the designer's socket. Without a designer the link stays closed and does nothing.

#include <QString>

namespace script
{

class DesignerLink
{
public:
    static constexpr int BlockSize = 272;
    static constexpr int Notification = 1025;
    static const char *const SharedMemoryName;

    // codePage names the single-byte code page of the message ("CP1252").
    explicit DesignerLink(const QString &codePage = QStringLiteral("CP1252"));
    ~DesignerLink();
    DesignerLink(const DesignerLink &) = delete;
    DesignerLink &operator=(const DesignerLink &) = delete;

    // Finds the designer and maps the block; false (link closed) when either fails.
    bool open();
    bool isOpen() const { return m_block != nullptr; }
    void sendError(const QString &message, int line, int column);
    void close();

    // The registration file a designer writes.
    static QString registrationFile();

private:
    QString m_codePage;
    unsigned char *m_block = nullptr;
    int m_fd = -1;
    QString m_socketPath;
};

} // namespace script
