#pragma once

// A POP3 session held open across commands: the mailbox is read, messages are fetched and
// marked for deletion on one connection, and the deletions take effect only when the session
// ends with QUIT. Every call blocks the calling thread for at most the read timeout per reply.

#include <QByteArray>
#include <QString>

#include <memory>

class QSslSocket;

namespace platform::mail
{

enum class Pop3Security {
    None,     // plain text: allowed only to this machine, since the password travels with it
    Implicit, // TLS from the first byte (usually port 995)
    StartTls, // plain greeting, then STLS; a server without STLS is refused
};

struct Pop3Settings {
    QString host;
    int port = 110;
    QString username;
    QString password;
    Pop3Security security = Pop3Security::StartTls;
    // A PEM file of authorities the server's certificate may chain to besides the system's
    // (a company authority). Certificates are always verified.
    QString extraCaFile;
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 30000;
    // A larger message is refused rather than held in memory.
    qint64 maxMessageBytes = 256 * 1024 * 1024;
};

class Pop3Client
{
public:
    Pop3Client();
    // Ends a session that was not quit by dropping the connection: nothing marked for
    // deletion is deleted.
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // Connects, secures the connection and logs in. A session already open is dropped first.
    bool open(const Pop3Settings &settings);
    // QUIT (the server deletes what was marked) and closes. True when no session was open.
    bool quit();
    // Drops the connection without QUIT.
    void abort();
    bool isOpen() const;

    // The number of messages in the mailbox (STAT); -1 on failure.
    int messageCount();
    // The whole message, or only its header (TOP n 0).
    bool retrieve(int number, QByteArray *message);
    bool retrieveHeader(int number, QByteArray *header);
    // Marks the message for deletion (DELE).
    bool remove(int number);

    // What went wrong last: the server's reply text after "-ERR", or what the connection
    // reported. Never holds the password.
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &message);
    bool readLine(QByteArray *line);
    bool readStatus(QByteArray *text);
    bool command(const QByteArray &line, QByteArray *text = nullptr);
    bool readMultiline(QByteArray *body, qint64 limit);
    bool fetch(const QByteArray &line, QByteArray *body);
    bool checkNumber(int number);

    std::unique_ptr<QSslSocket> m_socket;
    Pop3Settings m_settings;
    QString m_error;
};

} // namespace platform::mail
