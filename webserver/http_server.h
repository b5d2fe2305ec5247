#pragma once

#include "request.h"
#include "request_reader.h"
#include "settings.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellory
{

// The static-file server without any window: one thread, non-blocking sockets, driven by
// repeated calls of poll() from whatever loop the program runs.
class HttpServer
{
public:
    using LogSink = std::function<void(const std::string &line)>;

    explicit HttpServer(Settings settings = {});
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Listens on `port` (0 picks a free one) on all local addresses, or on `address`
    // ("127.0.0.1") when given. False when the socket cannot be set up.
    bool listen(int port, const std::string &address = {});
    bool isListening() const { return listenFd_ >= 0; }
    // The port actually bound.
    int port() const { return boundPort_; }

    // Waits up to timeoutMs for network activity and handles whatever arrived; while
    // more keeps arriving it goes on for a few milliseconds before giving the caller its
    // turn. Returns true when anything was handled.
    bool poll(int timeoutMs);

    // Closes the listening socket and every connection.
    void close();

    // While on, every answered request produces a log line through the sink.
    void setLogRequests(bool on) { logRequests_ = on; }
    void setLogSink(LogSink sink) { logSink_ = std::move(sink); }

    std::size_t connectionCount() const { return connectionCount_; }
    const Settings &settings() const { return settings_; }

private:
    struct Connection;

    void acceptConnections(std::int64_t now);
    void serve(Connection &c, std::int64_t now);
    bool handleRequest(Connection &c, std::string_view head);
    int openRequestedFile(const std::string &name);
    bool flush(Connection &c, std::int64_t now);
    bool readSome(Connection &c, std::int64_t now);
    void linger(Connection &c, std::int64_t now);
    void closeConnection(Connection &c);
    void sweepIdle(std::int64_t now);
    void setAccepting(bool on);
    Connection *find(std::uint64_t key) const;
    const std::string &dateText();
    std::time_t currentTime() const;

    Settings settings_;
    int epollFd_ = -1;
    int listenFd_ = -1;
    int boundPort_ = 0;
    bool accepting_ = false;
    std::int64_t acceptPausedUntil_ = 0;
    int baseFd_ = -1; // opened anew in every poll() so that a replaced folder is seen
    std::vector<std::unique_ptr<Connection>> connections_; // indexed by socket
    std::size_t connectionCount_ = 0;
    std::uint32_t nextGeneration_ = 1;
    std::vector<std::uint64_t> unfinished_; // connections that used up their turn
    std::int64_t nextSweep_ = 0;
    bool logRequests_ = false;
    LogSink logSink_;
    Request request_;
    std::vector<char> scratch_; // one read's worth of bytes
    std::time_t dateTime_ = -1;
    std::string date_;
};

} // namespace pellory
