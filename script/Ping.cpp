/*
 * Sends one ICMP echo request, or a series of them, for the Ping and PingEx script functions.
 * pingOnce resolves the host, then tries a datagram socket, a raw socket and the ping command in
 * turn. It moves to the next method only when the current one reports itself unavailable through
 * skip; any other failure ends the attempt with that method's reply. pingSeries repeats a request
 * and averages the round trips. The handlers let queued application events run after each blocking
 * request.
 */
#include "Ping.h"

#include "LibraryContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace script
{

namespace
{

// Payload bytes that follow the 8-byte ICMP header.
constexpr int payloadSize = 32;

struct Target {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// Asks for datagram addresses of any family for the trimmed name. On failure it puts the
// resolver's message into error.
bool resolve(const QString &host, Target &target, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const QByteArray name = host.trimmed().toUtf8();
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        *error = QStringLiteral("Unknown host \"%1\": %2")
                     .arg(host.trimmed(), QString::fromLocal8Bit(gai_strerror(rc)));
        return false;
    }
    // An IPv4 address when the name has one.
    const addrinfo *pick = found;
    // Keeps the first IPv4 result when there is one, else the first result of any family.
    for (const addrinfo *a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            pick = a;
            break;
        }
    // The address is copied into target before the list is freed, because pick points into that
    // list.
    memcpy(&target.address, pick->ai_addr, pick->ai_addrlen);
    target.length = pick->ai_addrlen;
    target.family = pick->ai_family;
    freeaddrinfo(found);
    return true;
}

// Sums the data as big-endian 16-bit words, padding an odd last byte with a zero low byte. It then
// folds carries back into the low 16 bits and returns the complement. For the bytes 08 00 00 00
// the sum is 0x0800 and the result 0xF7FF.
quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool notAllowed(int err)
{
    // These errors mean this process may not open or use this socket kind, so the next method is
    // tried; any other error ends the attempt.
    return err == EACCES || err == EPERM || err == EPROTONOSUPPORT || err == EAFNOSUPPORT ||
           err == ESOCKTNOSUPPORT;
}

// One echo over a socket of the given type; `skip` is set when the system does not offer
// that kind of socket to this process.
PingReply echoOverSocket(const Target &target, int timeoutMs, int type, bool &skip)
{
    PingReply reply;
    const bool v6 = target.family == AF_INET6;
    const int protocol = v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    // SOCK_CLOEXEC keeps the descriptor out of any program this process starts. Socket closes it
    // on every return path.
    Socket socket(::socket(target.family, type | SOCK_CLOEXEC, protocol));
    if (socket.fd() < 0) {
        skip = notAllowed(errno);
        reply.unavailable = skip;
        reply.error = QString::fromLocal8Bit(strerror(errno));
        return reply;
    }
    // Once the socket exists, later failures are final errors rather than a reason to try another
    // method.
    skip = false;

    const quint16 id = quint16(QRandomGenerator::global()->generate());
    const quint16 sequence = quint16(QRandomGenerator::global()->generate());
    // Layout: type, code 0, two checksum bytes, identifier and sequence big-endian, then the
    // payload.
    unsigned char packet[8 + payloadSize] = {};
    packet[0] = v6 ? 128 : 8; // echo request
    packet[4] = uchar(id >> 8);
    packet[5] = uchar(id & 0xFF);
    packet[6] = uchar(sequence >> 8);
    packet[7] = uchar(sequence & 0xFF);
    for (int i = 0; i < payloadSize; ++i)
        packet[8 + i] = uchar('a' + i % 23);
    if (!v6) { // the kernel fills in the ICMPv6 checksum itself
        // The checksum is computed over header and payload while its own field is still zero.
        const quint16 sum = checksum(packet, sizeof packet);
        packet[2] = uchar(sum >> 8);
        packet[3] = uchar(sum & 0xFF);
    }

    QElapsedTimer clock;
    clock.start();
    if (::sendto(socket.fd(), packet, sizeof packet, 0,
                 reinterpret_cast<const sockaddr *>(&target.address), target.length) < 0) {
        reply.error = QString::fromLocal8Bit(strerror(errno));
        return reply;
    }
    // A negative timeout counts as zero, which ends the loop at once with a timeout reply.
    const int wait = qMax(0, timeoutMs);
    for (;;) {
        // Each poll waits only for what is left of the whole timeout, so unrelated packets
        // arriving in between do not extend it.
        const qint64 left = wait - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        unsigned char buffer[1500];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(socket.fd(), buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            reply.error = QString::fromLocal8Bit(strerror(errno));
            return reply;
        }
        const unsigned char *icmp = buffer;
        ssize_t length = n;
        if (!v6 && type == SOCK_RAW) { // a raw IPv4 socket also hands over the IP header
            // The low nibble of the first byte is the header length in 32-bit words; 0x45 gives 20
            // bytes.
            const int header = (buffer[0] & 0x0F) * 4;
            if (length < header + 8)
                continue;
            icmp += header;
            length -= header;
        }
        if (length < 8)
            continue;
        const quint8 echoReply = v6 ? 129 : 0;
        const quint16 gotId = quint16(icmp[4] << 8 | icmp[5]);
        const quint16 gotSequence = quint16(icmp[6] << 8 | icmp[7]);
        // A datagram socket sees only its own traffic, the kernel choosing the identifier.
        if (icmp[0] != echoReply || gotSequence != sequence || (type == SOCK_RAW && gotId != id))
            continue;
        reply.status = PingReply::Reply;
        // Measured from just before sendto, converted from nanoseconds to milliseconds.
        reply.roundTripMs = double(clock.nsecsElapsed()) / 1e6;
        return reply;
    }
    reply.status = PingReply::Timeout;
    // A timeout reports the full wait as its round trip.
    reply.roundTripMs = wait;
    return reply;
}

PingReply echoByCommand(const QString &host, int timeoutMs, bool &skip)
{
    PingReply reply;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    // skip is set only when no ping program is found; every other outcome of this method is final.
    skip = program.isEmpty();
    if (skip) {
        reply.unavailable = true;
        reply.error = QStringLiteral("No ping command is installed.");
        return reply;
    }
    const QString name = host.trimmed();
    // A name starting with '-' would be read by ping as an option, so it is refused as an unknown
    // host.
    if (name.startsWith(QLatin1Char('-'))) {
        reply.error = QStringLiteral("Unknown host \"%1\"").arg(name);
        return reply;
    }
    // Rounds up to whole seconds with a minimum of one: 1500 ms gives 2 and 0 gives 1.
    const int waitSeconds = qMax(1, (timeoutMs + 999) / 1000);
    QProcess process;
    // "-c 1" sends a single request, "-W" sets the reply wait in seconds, and "-n" keeps the
    // output numeric.
    process.start(program, {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                            QStringLiteral("-W"), QString::number(waitSeconds), name});
    // The process gets five seconds beyond its own wait; after that it is killed and the attempt
    // counts as a timeout.
    if (!process.waitForFinished(waitSeconds * 1000 + 5000)) {
        process.kill();
        process.waitForFinished(2000);
        reply.status = PingReply::Timeout;
        reply.roundTripMs = timeoutMs;
        return reply;
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Matches "time=12.3 ms" or "time<1ms" in the output, and the number becomes the round trip.
    static const QRegularExpression time(QStringLiteral("time[=<]([0-9.]+) ?ms"));
    const QRegularExpressionMatch m = time.match(output);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && m.hasMatch()) {
        reply.status = PingReply::Reply;
        reply.roundTripMs = m.captured(1).toDouble();
        return reply;
    }
    // Exit code 1 is taken as no reply. Any other failure reports the standard error text, or a
    // generic message when there is none.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 1) {
        reply.status = PingReply::Timeout;
        reply.roundTripMs = timeoutMs;
        return reply;
    }
    reply.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (reply.error.isEmpty())
        reply.error = QStringLiteral("ping failed for \"%1\"").arg(name);
    return reply;
}

void processQueuedEvents()
{
    // processEvents needs an application object; without one nothing is done.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

PingReply pingOnce(const QString &host, int timeoutMs, PingMethod method)
{
    PingReply reply;
    Target target;
    // A blank host fails before any lookup, with status Error.
    if (host.trimmed().isEmpty()) {
        reply.error = QStringLiteral("No host to ping.");
        return reply;
    }
    if (!resolve(host, target, &reply.error))
        return reply;

    // skip starts true so that, for PingMethod::Command, both socket blocks are passed over and
    // the command is used.
    bool skip = true;
    if (method == PingMethod::Automatic || method == PingMethod::Datagram) {
        reply = echoOverSocket(target, timeoutMs, SOCK_DGRAM, skip);
        // In Automatic mode a refused socket kind sets skip and falls through to the next method.
        // An explicit method returns whatever it got, including an unavailable reply.
        if (!skip || method == PingMethod::Datagram)
            return reply;
    }
    if (method == PingMethod::Automatic || method == PingMethod::Raw) {
        reply = echoOverSocket(target, timeoutMs, SOCK_RAW, skip);
        if (!skip || method == PingMethod::Raw)
            return reply;
    }
    // The command receives the resolved address in numeric form, so the name is not looked up
    // again and the address family stays the one the sockets used.
    char text[INET6_ADDRSTRLEN] = {};
    const void *address =
        target.family == AF_INET6
            ? static_cast<const void *>(
                  &reinterpret_cast<const sockaddr_in6 *>(&target.address)->sin6_addr)
            : static_cast<const void *>(
                  &reinterpret_cast<const sockaddr_in *>(&target.address)->sin_addr);
    inet_ntop(target.family, address, text, sizeof text);
    return echoByCommand(QString::fromLatin1(text), timeoutMs, skip);
}

bool pingSeries(int times, const std::function<PingReply()> &echo, double &avgMs,
                const std::function<void()> &afterEach)
{
    if (times < 1)
        return true;
    bool all = true;
    double sum = 0;
    for (int i = 0; i < times; ++i) {
        const PingReply r = echo();
        if (afterEach)
            afterEach();
        if (r.status == PingReply::Error)
            return false;
        all = all && r.status == PingReply::Reply;
        // Timeouts add their waited time to the sum. With replies of 10 ms and 20 ms and a 999 ms
        // timeout, avgMs becomes 343 and the result is false.
        sum += r.roundTripMs;
    }
    avgMs = sum / times;
    return all;
}

std::vector<FunctionHandler> pingHandlers(const LibraryContext &)
{
    return {
        {"Ping",
         [](pascal::Call &c) {
             // Ping's optional second argument asks for a script error on Error replies, and the
             // third is the timeout in ms, 1000 by default. A timeout is not an error and just
             // gives False.
             const bool raise = c.count() > 1 && c.boolArg(1);
             const int timeout = c.count() > 2 ? int(c.intArg(2)) : 1000;
             const PingReply r = pingOnce(c.stringArg(0), timeout);
             processQueuedEvents();
             if (r.status == PingReply::Error && raise)
                 c.raise(r.error);
             c.setBoolResult(r.status == PingReply::Reply);
         }},
        {"PingEx",
         [](pascal::Call &c) {
             const QString host = c.stringArg(0);
             // avg starts as the variable's current value, so it is written back unchanged when
             // pingSeries leaves it alone. Each PingEx request waits up to 999 ms.
             double avg = c.realArg(2);
             const bool ok = pingSeries(
                 int(c.intArg(1)), [&host] { return pingOnce(host, 999); }, avg,
                 processQueuedEvents);
             c.setVar(2, avg);
             c.setBoolResult(ok);
         }},
    };
}

} // namespace script
