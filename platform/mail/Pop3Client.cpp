/*
 * Runs a blocking POP3 session over one QSslSocket. open() checks the settings, connects (TLS from
 * the start, or STLS after the greeting) and logs in with USER and PASS. Each later call sends one
 * line through command(), which reads the "+OK"/"-ERR" status, and the fetches then read a
 * dot-terminated answer through readMultiline(). All reads go through readLine(), which waits at
 * most readTimeoutMs per wait. Any failure that leaves the stream out of step drops the socket, so
 * later calls report "Not connected" until open() runs again.
 */
#include "mail/Pop3Client.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

namespace platform::mail
{

namespace
{

// RFC 1939 allows 512 bytes for a reply line; message lines are longer in practice.
constexpr qsizetype maxLineBytes = 64 * 1024;

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Text that will travel as one command line: a line break would start a second command.
bool isOneLine(const QString &text)
{
    for (QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    return true;
}

} // namespace

Pop3Client::Pop3Client() = default;

Pop3Client::~Pop3Client()
{
    abort();
}

// Records the message and returns false, so callers can write `return fail(...)`.
bool Pop3Client::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool Pop3Client::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void Pop3Client::abort()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}

bool Pop3Client::readLine(QByteArray *line)
{
    // Waits until a whole line is buffered; more than maxLineBytes without a line break ends the
    // session.
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > maxLineBytes) {
            abort();
            return fail(QStringLiteral("The mail server sent a line that is too long."));
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            abort();
            return fail(QStringLiteral("The mail server closed the connection."));
        }
        // Tells a timeout apart from a closed connection before abort() drops the socket and its
        // error state.
        if (!m_socket->waitForReadyRead(m_settings.readTimeoutMs)) {
            const bool timedOut = m_socket->error() == QAbstractSocket::SocketTimeoutError;
            abort();
            return fail(timedOut ? QStringLiteral("The mail server did not answer within %1 ms.")
                                       .arg(m_settings.readTimeoutMs)
                                 : QStringLiteral("The mail server closed the connection."));
        }
    }
    *line = m_socket->readLine(maxLineBytes + 2);
    // LF is chopped before CR, so both "+OK\r\n" and a bare "+OK\n" end as "+OK".
    if (line->endsWith('\n'))
        line->chop(1);
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

// A status line: "+OK text" gives true, "-ERR text" false with the text as the error.
bool Pop3Client::readStatus(QByteArray *text)
{
    QByteArray line;
    if (!readLine(&line))
        return false;
    // For "+OK 2 320" the text is "2 320".
    if (line.startsWith("+OK")) {
        if (text)
            *text = line.mid(3).trimmed();
        return true;
    }
    // A refusal leaves the connection usable, so the socket is kept.
    if (line.startsWith("-ERR")) {
        const QString reply = QString::fromUtf8(line.mid(4).trimmed());
        return fail(reply.isEmpty() ? QStringLiteral("The mail server refused the command.")
                                    : reply);
    }
    // Neither "+OK" nor "-ERR": the stream can't be trusted, so the session is dropped.
    abort();
    return fail(QStringLiteral("The server does not speak POP3."));
}

bool Pop3Client::command(const QByteArray &line, QByteArray *text)
{
    if (!isOpen())
        return fail(QStringLiteral("Not connected to the mail server."));
    m_socket->write(line + "\r\n");
    return readStatus(text);
}

// A multi-line answer up to the line holding a single dot, dots at line starts unstuffed.
bool Pop3Client::readMultiline(QByteArray *body, qint64 limit)
{
    body->clear();
    QByteArray line;
    while (readLine(&line)) {
        if (line == ".")
            return true;
        // Undoes dot-stuffing: a line "..x" becomes ".x"; only the bare "." ends the answer.
        if (line.startsWith('.'))
            line.remove(0, 1);
        // The CRLF to be appended is counted too. With limit 10, a 6-byte body and a 3-byte line:
        // 6 + 3 + 2 = 11 > 10, refused. The rest of the answer is still unread, so the session is
        // dropped.
        if (body->size() + line.size() + 2 > limit) {
            abort();
            return fail(QStringLiteral("The message is larger than %1 bytes.").arg(limit));
        }
        body->append(line);
        body->append("\r\n");
    }
    // readLine() failed; it already set the error and dropped the socket.
    return false;
}

bool Pop3Client::open(const Pop3Settings &settings)
{
    // Kept in m_settings because readLine() and fetch() use its read timeout and size limit later.
    abort();
    m_settings = settings;
    m_error.clear();
    const QString host = settings.host.trimmed();
    if (host.isEmpty())
        return fail(QStringLiteral("No mail server is given."));
    if (settings.port <= 0 || settings.port > 65535)
        return fail(QStringLiteral("Invalid port %1.").arg(settings.port));
    if (!isOneLine(settings.username) || !isOneLine(settings.password))
        return fail(QStringLiteral("The user name or password holds a line break."));
    // Plain text is refused unless the host is this machine.
    if (settings.security == Pop3Security::None && !isLoopback(host))
        return fail(QStringLiteral(
            "The mail server must be reached over TLS: without it the password would travel "
            "in the clear."));
    if (!QSslSocket::supportsSsl() && settings.security != Pop3Security::None)
        return fail(QStringLiteral("TLS is not available on this system."));

    // The TLS settings are set before connecting, so they hold for both implicit TLS and STLS; the
    // certificate is checked against the trimmed host name.
    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!settings.extraCaFile.isEmpty()) {
        if (!tls.addCaCertificates(settings.extraCaFile, QSsl::Pem))
            return fail(QStringLiteral("No certificate could be read from \"%1\".")
                            .arg(settings.extraCaFile));
    }
    m_socket->setSslConfiguration(tls);
    m_socket->setPeerVerifyName(host);

    // Gathers the handshake errors before abort() destroys the socket that holds them.
    const auto tlsFailure = [this] {
        QStringList reasons;
        for (const QSslError &e : m_socket->sslHandshakeErrors())
            reasons << e.errorString();
        const QString why = reasons.isEmpty() ? m_socket->errorString() : reasons.join("; ");
        abort();
        return fail(QStringLiteral("The secure connection to the mail server failed: %1").arg(why));
    };

    if (settings.security == Pop3Security::Implicit)
        m_socket->connectToHostEncrypted(host, quint16(settings.port));
    else
        m_socket->connectToHost(host, quint16(settings.port));
    if (!m_socket->waitForConnected(settings.connectTimeoutMs)) {
        // Copied before abort(), which resets m_socket.
        const QString why = m_socket->errorString();
        abort();
        return fail(QStringLiteral("Cannot connect to the mail server %1:%2: %3")
                        .arg(host)
                        .arg(settings.port)
                        .arg(why));
    }
    if (settings.security == Pop3Security::Implicit &&
        !m_socket->waitForEncrypted(settings.connectTimeoutMs))
        return tlsFailure();
    // A "-ERR" greeting does not drop the socket by itself, so it is dropped here.
    if (!readStatus(nullptr)) {
        abort();
        return false;
    }
    if (settings.security == Pop3Security::StartTls) {
        // The server's reply is copied so the new message can include it.
        if (!command("STLS")) {
            const QString reply = m_error;
            abort();
            return fail(QStringLiteral("The mail server does not offer TLS (STLS): %1").arg(reply));
        }
        m_socket->startClientEncryption();
        if (!m_socket->waitForEncrypted(settings.connectTimeoutMs))
            return tlsFailure();
    }
    // PASS is sent only after USER was accepted.
    if (!command("USER " + settings.username.toUtf8()) ||
        !command("PASS " + settings.password.toUtf8())) {
        const QString reply = m_error;
        abort();
        return fail(reply);
    }
    return true;
}

bool Pop3Client::quit()
{
    if (!m_socket)
        return true;
    const bool ok = command("QUIT");
    // command() may already have dropped the socket on a read failure.
    if (m_socket) {
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(1000);
    }
    abort();
    return ok;
}

bool Pop3Client::checkNumber(int number)
{
    if (number < 1)
        return fail(QStringLiteral("Invalid message number %1.").arg(number));
    return true;
}

int Pop3Client::messageCount()
{
    QByteArray text;
    // For "+OK 2 320" the first word "2" is the count.
    if (!command("STAT", &text))
        return -1;
    bool ok = false;
    const int count = text.split(' ').value(0).toInt(&ok);
    if (!ok || count < 0) {
        fail(QStringLiteral("The mail server's answer to STAT is not understood."));
        return -1;
    }
    return count;
}

bool Pop3Client::fetch(const QByteArray &line, QByteArray *body)
{
    return command(line) && readMultiline(body, m_settings.maxMessageBytes);
}

bool Pop3Client::retrieve(int number, QByteArray *message)
{
    return checkNumber(number) && fetch("RETR " + QByteArray::number(number), message);
}

bool Pop3Client::retrieveHeader(int number, QByteArray *header)
{
    // TOP with 0 lines asks for the header and no body lines.
    return checkNumber(number) && fetch("TOP " + QByteArray::number(number) + " 0", header);
}

bool Pop3Client::remove(int number)
{
    return checkNumber(number) && command("DELE " + QByteArray::number(number));
}

} // namespace platform::mail
