#include "LoopbackPellory.h"

#include "TestSupport.h"
#include "http_server.h"

namespace maptest
{

LoopbackPellory::LoopbackPellory(const QString &folder)
{
    pellory::Settings settings;
    settings.BaseDirectory = folder.toStdString() + "/";
    m_server = std::make_unique<pellory::HttpServer>(settings);
    // Port 0 lets the system pick. If listening fails, m_port stays 0 and no thread starts, which
    // the tests see through port() and the joinable() check relies on.
    if (!m_server->listen(0, "127.0.0.1"))
        return;
    m_port = m_server->port();
    m_thread = std::thread([this] {
        while (!m_stop.load())
            m_server->poll(20);
    });
}

LoopbackPellory::~LoopbackPellory()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

QString LoopbackPellory::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

QString FixtureWww()
{
    return testsupport::fixturesFolder() + QStringLiteral("/map/www");
}

} // namespace maptest
