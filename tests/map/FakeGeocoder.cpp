/*
 * Runs a small HTTP responder on a loopback port that the system picks. An acceptor thread polls
 * the listening socket and starts one worker thread for each connection. Each worker reads the
 * request head, records it under the mutex and replies with the first canned answer whose match
 * occurs in the request line, or with an empty JSON array and status 200 when none matches. The
 * stop flag is checked every few milliseconds by each loop, so the destructor can join every
 * thread.
 */
#include "FakeGeocoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace maptest
{

FakeGeocoder::FakeGeocoder(QList<Answer> answers) : m_answers(std::move(answers))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // On any setup failure the constructor returns with port 0 and starts no thread, which is why
    // the tests check port() > 0.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    // Binding to port 0 lets the system choose the port, and getsockname reads back which one it
    // chose.
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] {
        while (!m_stop.load()) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_workers.emplace_back([this, connection] { serve(connection); });
        }
    });
}

FakeGeocoder::~FakeGeocoder()
{
    // The acceptor is joined first so that no worker can be added while the vector is walked;
    // workers in a delay see the flag and answer at once.
    m_stop.store(true);
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &t : m_workers)
        t.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString FakeGeocoder::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList FakeGeocoder::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeGeocoder::serve(int connection)
{
    QByteArray head;
    char buffer[4096];
    // Only the head is read, up to the blank line or 64 KiB; a body is never read.
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        pollfd p{connection, POLLIN, 0};
        // A poll timeout leaves revents empty, and the next check just loops again.
        if (m_stop.load() || ::poll(&p, 1, 20) < 0)
            break;
        if (!(p.revents & POLLIN))
            continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    const QByteArray line = head.left(head.indexOf("\r\n"));
    {
        std::lock_guard lock(m_mutex);
        m_requests << QString::fromUtf8(head);
    }
    Answer answer{{}, "[]", 200, 0};
    for (const Answer &a : m_answers)
        if (line.contains(a.match)) {
            answer = a;
            break;
        }
    // The delay is slept in 10 ms slices so that stopping cuts it short.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    while (!m_stop.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                             " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(answer.body.size()) +
                             "\r\nConnection: close\r\n\r\n" + answer.body;
    ::send(connection, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
    ::close(connection);
}

} // namespace maptest
