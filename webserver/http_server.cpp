/*
 * Serves regular files below a base folder over HTTP/1.1, using one epoll instance with
 * edge-triggered client sockets. poll() waits for events, accepts new clients and hands each ready
 * connection to serve(), which alternates sending pending output, taking the next complete head
 * from the connection's RequestReader, and reading more bytes. A connection that uses up its turns
 * is queued in unfinished_ and served again without waiting. Connections live in a vector indexed
 * by socket, tagged with a generation so that events for a reused socket number are ignored, and
 * closeConnection and sweepIdle end them and resume accepting.
 */
#include "http_server.h"

#include "content_type.h"
#include "http_date.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pellory
{

namespace
{

// Tag of the listening socket's epoll events; poll() checks it before looking up a connection.
constexpr std::uint64_t ListenKey = ~std::uint64_t(0);
constexpr int TurnsPerConnection = 16; // then others get their go first
constexpr int ReadsPerTurn = 64;
constexpr int MaxAcceptsPerEvent = 64;
constexpr int BusyBudgetMs = 5; // how long poll() keeps going while work keeps coming
constexpr int AcceptPauseMs = 100;
// Upper bound on how long sweepIdle lets a connection linger after its answer, whatever the idle
// timeout.
constexpr std::int64_t MaxLingerMs = 1000;

// Monotonic, so wall-clock changes do not disturb idle timeouts; tv_sec 5 with tv_nsec 250000000
// gives 5250.
std::int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// The kernel walks the name below the folder and refuses every escape, symbolic links
// included, in the same step that opens the file.
int openBelow(int dirFd, const char *name)
{
    open_how how{};
    // O_NONBLOCK keeps opening a FIFO from blocking the one server thread; handleRequest rejects
    // non-regular files after fstat anyway.
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, dirFd, name, &how, sizeof how));
}

// For kernels (or sandboxes) without openat2: resolve both paths and compare.
int openBelowByPath(const std::string &base, const std::string &name)
{
    // The real base path plus a following '/' must prefix the real file path, so a base of
    // "/srv/www" does not accept "/srv/www2/x"; a base of "/" accepts everything.
    char baseReal[PATH_MAX], fileReal[PATH_MAX];
    if (!realpath(base.c_str(), baseReal))
        return -1;
    std::string joined = base;
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    if (!realpath(joined.c_str(), fileReal))
        return -1;
    std::size_t length = std::strlen(baseReal);
    bool inside = std::strncmp(fileReal, baseReal, length) == 0 &&
                  (fileReal[length] == '/' || (length == 1 && baseReal[0] == '/'));
    if (!inside)
        return -1;
    return ::open(fileReal, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

void appendNumber(std::string &out, std::uint64_t value)
{
    // 24 bytes cover the 20 digits of the largest 64-bit value.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace

struct HttpServer::Connection {
    explicit Connection(std::size_t maxHeadBytes) : reader(maxHeadBytes) {}

    // Generation in the high 32 bits, socket in the low 32: socket 7 with generation 3 gives
    // 0x0000000300000007. find() compares both parts.
    std::uint64_t key() const { return (std::uint64_t(generation) << 32) | std::uint32_t(fd); }

    int fd = -1; // `ClientID`
    std::uint32_t generation = 0;
    RequestReader reader;
    // Response bytes still to send; outPos counts how many of them have been sent.
    std::string out;
    std::size_t outPos = 0;
    int fileFd = -1; // a large file still being sent
    off_t fileOffset = 0;
    std::uint64_t fileLeft = 0;
    // Edge-triggered epoll reports new input once, so this flag remembers it until a read shows
    // the socket empty.
    bool readable = false; // edge seen and not yet read to the end
    bool hangUpSeen = false;
    bool peerClosed = false;
    bool closeWhenSent = false;
    bool lingering = false; // our side is shut; waiting for the client to close
    std::int64_t lastActivity = 0;
    char address[INET_ADDRSTRLEN] = {};
};

HttpServer::HttpServer(Settings settings) : settings_(std::move(settings))
{
    // A zero-length buffer would make every recv return 0, which readSome takes as the client
    // closing.
    if (settings_.BufferSize == 0)
        settings_.BufferSize = 1024;
    scratch_.resize(settings_.BufferSize);
}

HttpServer::~HttpServer()
{
    close();
}

bool HttpServer::listen(int port, const std::string &address)
{
    // Any earlier socket and its connections are dropped first, so listen can be called again to
    // move the server.
    close();
    if (port < 0 || port > 65535)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        return false;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int on = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof addr;
    // getsockname reads back the port the kernel chose when 0 was asked for.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 100) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        ::close(fd);
        return false;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    boundPort_ = ntohs(addr.sin_port);
    acceptPausedUntil_ = 0;
    // The first poll() sweeps right away and then sets the real interval.
    nextSweep_ = nowMs();
    setAccepting(true);
    return true;
}

void HttpServer::close()
{
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
    accepting_ = false;
    for (auto &c : connections_)
        if (c)
            closeConnection(*c);
    connections_.clear();
    unfinished_.clear();
    if (epollFd_ >= 0)
        ::close(epollFd_);
    epollFd_ = -1;
    boundPort_ = 0;
}

// accepting_ changes only when epoll_ctl succeeds, so a failed change is tried again on the next
// call.
void HttpServer::setAccepting(bool on)
{
    if (on == accepting_ || listenFd_ < 0)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = ListenKey;
    // The listening socket is registered without EPOLLET, so connections left after one batch of
    // accepts raise the event again.
    if (epoll_ctl(epollFd_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd_, &event) == 0)
        accepting_ = on;
}

HttpServer::Connection *HttpServer::find(std::uint64_t key) const
{
    // The low half is the socket index; a missing slot or a different generation means the event
    // belongs to a connection that has already closed.
    auto fd = static_cast<std::size_t>(key & 0xFFFFFFFFu);
    if (fd >= connections_.size() || !connections_[fd] ||
        connections_[fd]->generation != std::uint32_t(key >> 32))
        return nullptr;
    return connections_[fd].get();
}

bool HttpServer::poll(int timeoutMs)
{
    if (epollFd_ < 0) {
        ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    std::int64_t now = nowMs();
    const std::int64_t stopAt = now + BusyBudgetMs;
    bool any = false;
    // Connections left over from the last call must be served now, so the first wait does not
    // block.
    int wait = unfinished_.empty() ? timeoutMs : 0;
    epoll_event events[256];
    for (;;) {
        int n = epoll_wait(epollFd_, events, 256, wait);
        now = nowMs();
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == ListenKey) {
                acceptConnections(now);
                continue;
            }
            Connection *c = find(events[i].data.u64);
            if (!c)
                continue;
            std::uint32_t what = events[i].events;
            // A hang-up only sets flags here; serve still answers the requests already buffered
            // before the connection is closed.
            if (what & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                c->hangUpSeen = true;
            if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                c->readable = true;
            serve(*c, now);
        }
        bool hadUnfinished = !unfinished_.empty();
        if (hadUnfinished) {
            // Swapping out the list first means connections that run out of turns again are queued
            // for the next round rather than served twice in this one.
            std::vector<std::uint64_t> keys;
            keys.swap(unfinished_);
            for (std::uint64_t key : keys)
                if (Connection *c = find(key))
                    serve(*c, now);
        }
        any = any || n > 0 || hadUnfinished;
        if (now >= nextSweep_)
            sweepIdle(now);
        // The pause set after a resource error ends here; accepting resumes only if there is room
        // for another connection.
        if (acceptPausedUntil_ != 0 && now >= acceptPausedUntil_) {
            acceptPausedUntil_ = 0;
            if (connectionCount_ < settings_.MaxConnections)
                setAccepting(true);
        }
        // Stops once a round brought no event and left nothing unfinished, once the 5 ms budget is
        // spent, or once the server was closed.
        if ((n <= 0 && unfinished_.empty()) || now >= stopAt || epollFd_ < 0)
            break;
        wait = 0;
    }
    // openRequestedFile opens the folder again on the first request of the next poll().
    if (baseFd_ >= 0)
        ::close(baseFd_);
    baseFd_ = -1;
    return any;
}

void HttpServer::acceptConnections(std::int64_t now)
{
    // At most 64 accepts per event; the level-triggered listening socket reports any still
    // pending.
    for (int i = 0; i < MaxAcceptsPerEvent; ++i) {
        if (connectionCount_ >= settings_.MaxConnections) {
            setAccepting(false); // taken up again when a connection closes
            return;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr *>(&peer), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Both errors concern only one pending connection, so accepting goes on with the next.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The pending connection stays ready; without a pause the loop would spin.
                setAccepting(false);
                acceptPausedUntil_ = now + AcceptPauseMs;
            }
            return;
        }
        int on = 1;
        // Answers go out as written instead of waiting to be merged with later segments.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Connection>(settings_.MaxHeadBytes);
        c->fd = fd;
        c->generation = nextGeneration_++;
        c->lastActivity = now;
        inet_ntop(AF_INET, &peer.sin_addr, c->address, sizeof c->address);
        epoll_event event{};
        // Edge-triggered, which is why serve and readSome keep the readable flag and the
        // unfinished_ list themselves.
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        event.data.u64 = c->key();
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        // The vector grows to the socket number, so its size follows the highest socket in use,
        // not the connection count.
        if (static_cast<std::size_t>(fd) >= connections_.size())
            connections_.resize(static_cast<std::size_t>(fd) + 1);
        connections_[static_cast<std::size_t>(fd)] = std::move(c);
        ++connectionCount_;
    }
}

void HttpServer::serve(Connection &c, std::int64_t now)
{
    if (c.lingering) {
        linger(c, now);
        return;
    }
    // Each turn first sends pending output, then answers a head already buffered, and reads from
    // the socket only when neither can progress, so pipelined requests are answered in order.
    for (int turn = 0; turn < TurnsPerConnection; ++turn) {
        if (c.outPos < c.out.size() || c.fileLeft > 0) {
            if (!flush(c, now))
                return;
            if (c.outPos < c.out.size() || c.fileLeft > 0)
                return; // the socket is full; its next edge brings us back
        }
        if (c.closeWhenSent) {
            // Shut our side only, so that the answer is not cut off by a reset caused
            // by input still arriving; the client's close ends it.
            ::shutdown(c.fd, SHUT_WR);
            c.lingering = true;
            c.lastActivity = now;
            linger(c, now);
            return;
        }
        std::string_view head;
        switch (c.reader.next(head)) {
        case RequestReader::Result::Head:
            if (!handleRequest(c, head)) {
                closeConnection(c);
                return;
            }
            continue;
        case RequestReader::Result::Refused:
            closeConnection(c);
            return;
        case RequestReader::Result::NeedMore:
            break;
        }
        // Checked only after the buffered heads run out, so requests sent before the client closed
        // are still answered.
        if (c.peerClosed) {
            closeConnection(c);
            return;
        }
        if (!c.readable)
            return;
        if (!readSome(c, now))
            return;
    }
    // Turns ran out with work possibly left; poll() serves the connection again without waiting
    // for an edge that may never come.
    unfinished_.push_back(c.key());
}

bool HttpServer::readSome(Connection &c, std::int64_t now)
{
    // Returns false only when it has closed the connection, so the caller must not touch it
    // afterwards.
    for (int i = 0; i < ReadsPerTurn; ++i) {
        ssize_t n = ::recv(c.fd, scratch_.data(), scratch_.size(), 0);
        if (n > 0) {
            c.reader.append(scratch_.data(), static_cast<std::size_t>(n));
            c.lastActivity = now;
            // A short read has emptied the socket, unless a hang-up came with the data
            // and is only seen by reading on.
            if (static_cast<std::size_t>(n) < scratch_.size() && !c.hangUpSeen) {
                c.readable = false;
                return true;
            }
            continue;
        }
        // Zero bytes means the client closed its sending side; serve answers what is buffered and
        // then closes.
        if (n == 0) {
            c.peerClosed = true;
            c.readable = false;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            c.readable = false;
            return true;
        }
        closeConnection(c);
        return false;
    }
    // After 64 full reads the flag stays set, so the next turn reads on.
    return true;
}

void HttpServer::linger(Connection &c, std::int64_t now)
{
    // Incoming bytes are read and dropped until the client closes or an error occurs; EAGAIN
    // leaves the connection for the next edge, and sweepIdle caps the wait.
    for (;;) {
        ssize_t n = ::recv(c.fd, scratch_.data(), scratch_.size(), 0);
        if (n > 0) {
            c.lastActivity = now;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        closeConnection(c);
        return;
    }
}

bool HttpServer::flush(Connection &c, std::int64_t now)
{
    while (c.outPos < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; MSG_MORE
        // tells the kernel that file data follows the header.
        int flags = MSG_NOSIGNAL | (c.fileLeft > 0 ? MSG_MORE : 0);
        ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, flags);
        if (n > 0) {
            c.outPos += static_cast<std::size_t>(n);
            c.lastActivity = now;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        closeConnection(c);
        return false;
    }
    c.out.clear();
    c.outPos = 0;
    while (c.fileLeft > 0) {
        // sendfile advances fileOffset itself, so a partial send resumes where it stopped on the
        // next edge.
        ssize_t n = ::sendfile(c.fd, c.fileFd, &c.fileOffset, c.fileLeft);
        if (n > 0) {
            c.fileLeft -= static_cast<std::uint64_t>(n);
            c.lastActivity = now;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // The file shrank while being sent: the promised length can no longer be kept,
        // and only closing tells the client that the answer is incomplete.
        closeConnection(c);
        return false;
    }
    if (c.fileFd >= 0) {
        ::close(c.fileFd);
        c.fileFd = -1;
    }
    return true;
}

bool HttpServer::handleRequest(Connection &c, std::string_view head)
{
    // One Request object is reused for every request the server parses.
    Request &r = request_;
    if (!parseRequest(head, settings_, r))
        return true;
    if (logRequests_ && logSink_)
        logSink_(clockText(currentTime()) + " : " + c.address + " - " + r.RequestedFile);
    if (wantsClose(head))
        c.closeWhenSent = true;

    int fd = openRequestedFile(r.RequestedFile);
    // A missing or refused file closes the connection without any response.
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::string &out = c.out;
    out.clear();
    c.outPos = 0;
    // Only a body that will be copied into out gets room reserved; larger ones are sent from the
    // file.
    if (size <= settings_.WholeFileLimit)
        out.reserve(settings_.HeaderReserve + size);
    out += "HTTP/1.1 200 OK\r\nDate: ";
    out += dateText();
    out += "\r\nServer: ";
    out += settings_.Title;
    out += "\r\nContent-Length: ";
    appendNumber(out, size);
    out += "\r\nContent-Type: ";
    out += contentTypeFor(r.RequestedFile);
    out += "\r\n\r\n";

    // The open descriptor passes to the connection, and flush streams it with sendfile and closes
    // it.
    if (size > settings_.WholeFileLimit) {
        c.fileFd = fd;
        c.fileOffset = 0;
        c.fileLeft = size;
        return true;
    }
    std::size_t headerLength = out.size();
    out.resize(headerLength + size);
    std::size_t got = 0;
    while (got < size) {
        // pread fills the space after the header; a file that shrank leaves got short of size and
        // the connection is closed.
        ssize_t n = ::pread(fd, out.data() + headerLength + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != size) {
        out.clear();
        return false;
    }
    return true;
}

int HttpServer::openRequestedFile(const std::string &name)
{
    // Shared by every server in the process: once openat2 reports ENOSYS, all later opens use path
    // comparison.
    static bool openat2Missing = false;
    if (!isSafeRequestedFile(name))
        return -1;
    if (!openat2Missing) {
        if (baseFd_ < 0)
            baseFd_ = ::open(settings_.BaseDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (baseFd_ < 0)
            return -1;
        int fd = openBelow(baseFd_, name.c_str());
        // EPERM refuses this request only; openat2 is tried again on the next one.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return fd;
        openat2Missing = errno == ENOSYS;
        if (!openat2Missing)
            return -1;
    }
    return openBelowByPath(settings_.BaseDirectory, name);
}

void HttpServer::closeConnection(Connection &c)
{
    // The Connection is destroyed on reset, so callers return straight after this call.
    auto fd = static_cast<std::size_t>(c.fd);
    if (c.fileFd >= 0)
        ::close(c.fileFd);
    ::close(c.fd);
    connections_[fd].reset();
    --connectionCount_;
    // Accepting resumes here unless a pause after a resource error is still running, which poll()
    // ends.
    if (!accepting_ && acceptPausedUntil_ == 0 && connectionCount_ < settings_.MaxConnections)
        setAccepting(true);
}

void HttpServer::sweepIdle(std::int64_t now)
{
    const std::int64_t idle = settings_.IdleTimeoutMs;
    // Sweeps every quarter of the idle timeout, between 10 ms and 1 s: 30000 ms gives 1000, 20 ms
    // gives 10.
    nextSweep_ = now + std::clamp<std::int64_t>(idle / 4, 10, 1000);
    for (auto &slot : connections_) {
        if (!slot)
            continue;
        std::int64_t limit = slot->lingering ? std::min(idle, MaxLingerMs) : idle;
        if (now - slot->lastActivity > limit)
            closeConnection(*slot);
    }
}

std::time_t HttpServer::currentTime() const
{
    // Settings can supply a clock, as the log stamps and Date header both read it.
    return settings_.Clock ? settings_.Clock() : std::time(nullptr);
}

const std::string &HttpServer::dateText()
{
    std::time_t t = currentTime();
    // The HTTP date is rebuilt only when the second changes.
    if (t != dateTime_) {
        dateTime_ = t;
        date_ = httpDate(t);
    }
    return date_;
}

} // namespace pellory
