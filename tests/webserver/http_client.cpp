/*
 * Implements the test client over one blocking loopback TCP socket. The constructor connects, send
 * pushes bytes until all are written, and every read goes through readMore, which appends to
 * buffer_. readResponse, closedWithoutAnswer and staysSilent all interpret buffer_. readResponse
 * consumes only a whole response, so the bytes of a following pipelined answer stay buffered for
 * the next call, and anything left behind shows through unread().
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellory::test
{

HttpClient::HttpClient(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect fd_ is reset to -1, which is what connected() reports.
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

HttpClient::~HttpClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool HttpClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the whole test binary.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

HttpClient::Read HttpClient::readMore(int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    // A poll error is reported as Timeout as well.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return Read::Timeout;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0)
        return Read::Closed; // orderly close or reset
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return Read::Data;
}

HttpClient::Response HttpClient::readResponse(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto remaining = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    };
    Response r;
    std::size_t end;
    // Reads until the blank line that ends the head appears, and returns with complete still false
    // once the deadline passes or the peer stops sending data.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (remaining() == 0 || readMore(remaining()) != Read::Data)
            return r;
    r.head = buffer_.substr(0, end + 4);
    // Skips the status line. Each header line is split at its first colon-space, a repeated name
    // keeps its last value, and lines without that separator are dropped.
    std::size_t lineStart = r.head.find("\r\n") + 2;
    while (lineStart < end) {
        std::size_t lineEnd = r.head.find("\r\n", lineStart);
        std::string line = r.head.substr(lineStart, lineEnd - lineStart);
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            r.fields[line.substr(0, colon)] = line.substr(colon + 2);
        lineStart = lineEnd + 2;
    }
    // A missing Content-Length means an empty body. If the blank line is found at index 40, the
    // head takes 44 bytes and the body is the next length bytes from index 44.
    std::size_t length =
        std::stoull(r.fields.count("Content-Length") ? r.fields["Content-Length"] : "0");
    while (buffer_.size() < end + 4 + length)
        if (remaining() == 0 || readMore(remaining()) != Read::Data)
            return r;
    r.body = buffer_.substr(end + 4, length);
    // buffer_ is cut only here, so an incomplete answer stays in buffer_ for unread().
    buffer_.erase(0, end + 4 + length);
    r.complete = true;
    return r;
}

bool HttpClient::closedWithoutAnswer(int timeoutMs)
{
    for (;;) {
        // Each wait gets the full timeoutMs, so data that keeps trickling in can stretch the total
        // time. Any bytes already buffered, including leftovers from earlier reads, make the
        // result false.
        Read result = readMore(timeoutMs);
        if (result == Read::Closed)
            return buffer_.empty();
        if (result == Read::Timeout)
            return false;
    }
}

bool HttpClient::staysSilent(int timeoutMs)
{
    return readMore(timeoutMs) == Read::Timeout && buffer_.empty();
}

} // namespace pellory::test
