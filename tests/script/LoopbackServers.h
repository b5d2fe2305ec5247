#pragma once

// The loopback servers of tests/fixtures/network/servers.py, started and ended by a test.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace nettest
{

// Python 3 for the fixture servers (the system's first), empty when there is none.
QString python();
QString serversScript();

// A throw-away certificate authority and a server certificate for 127.0.0.1, made once per
// test program. Empty when they could not be made.
QString certificateFolder();
inline QString caFile()
{
    const QString folder = certificateFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/ca.pem");
}

class LoopbackServer
{
public:
    // arguments: "http", "http --tls DIR", "smtp DIR --tls DIR"...
    explicit LoopbackServer(const QStringList &arguments);
    // The same with another fixture script of the same kind (prints "PORT n", ends with its
    // input).
    LoopbackServer(const QString &script, const QStringList &arguments);
    ~LoopbackServer();
    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString error() const { return m_error; }
    QString url(const QString &path, bool tls = false) const;

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace nettest
