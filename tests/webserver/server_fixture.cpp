/*
 * Provides two test fixtures: a throwaway folder tree and a server polled on a background thread.
 * RunningServer configures server_ before it starts its thread and afterwards touches it only from
 * that thread. The exception is the log sink, which runs on the thread and hands lines over under
 * mutex_. The destructor stops and joins the thread before it closes the server.
 */
#include "server_fixture.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace pellory::test
{

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("pellory-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_ / "www");
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(root_, ignored);
}

void ScratchFolder::put(const std::string &name, const std::string &content) const
{
    std::filesystem::path file = www() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

RunningServer::RunningServer(Settings settings, bool logRequests) : server_(std::move(settings))
{
    if (!server_.listen(0, "127.0.0.1"))
        throw std::runtime_error("cannot listen on loopback");
    port_ = server_.port();
    logRequests_ = logRequests;
    server_.setLogSink([this](const std::string &line) {
        std::lock_guard lock(mutex_);
        log_.push_back(line);
    });
    thread_ = std::thread([this] {
        while (!stop_) {
            // The switch is reapplied on every round, so a change made on the test thread reaches
            // the server from its own thread.
            server_.setLogRequests(logRequests_);
            server_.poll(10);
            ++rounds_;
        }
    });
}

RunningServer::~RunningServer()
{
    stop_ = true;
    thread_.join();
    server_.close();
}

std::vector<std::string> RunningServer::logLines()
{
    std::lock_guard lock(mutex_);
    return log_;
}

void RunningServer::setLogRequests(bool on)
{
    // Return only once the server loop has taken the switch over, so that the next
    // request is known to see it.
    logRequests_ = on;
    unsigned long seen = rounds_;
    // Two increments are awaited because the round already running at the store may have read the
    // old value; only the round after it is sure to start after the store.
    while (rounds_ < seen + 2)
        std::this_thread::yield();
}

} // namespace pellory::test
