#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace pellory
{
class HttpServer;
}

namespace maptest
{

// The static-file server on a free loopback port, serving a folder from a thread of its own
// (a blocking HTTP client in the test's thread still gets its answers).
class LoopbackPellory
{
public:
    explicit LoopbackPellory(const QString &folder);
    ~LoopbackPellory();
    int port() const { return m_port; }
    QString url(const QString &path) const;

private:
    std::unique_ptr<pellory::HttpServer> m_server;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// tests/fixtures/map/www: tiles under tiles/{z}/{x}/{y}.png, geocoder answers under geo/.
QString FixtureWww();

} // namespace maptest
