#pragma once

#include "http_server.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellory::test
{

// A scratch folder with a www/ inside, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path &path() const { return root_; }
    std::filesystem::path www() const { return root_ / "www"; }
    // Writes `content` to www/`name`, creating folders on the way.
    void put(const std::string &name, const std::string &content) const;

private:
    std::filesystem::path root_;
};

// The server on an ephemeral loopback port, polled from a thread of its own the way the
// window polls it from its event loop.
class RunningServer
{
public:
    explicit RunningServer(Settings settings, bool logRequests = false);
    ~RunningServer();
    int port() const { return port_; }
    std::vector<std::string> logLines();
    void setLogRequests(bool on);

private:
    HttpServer server_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::atomic<bool> logRequests_{false};
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> rounds_{0};
    std::thread thread_;
};

} // namespace pellory::test
