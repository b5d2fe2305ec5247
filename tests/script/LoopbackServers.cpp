/*
 * Starts a Python fixture server as a child process and learns its port from the first complete
 * line it prints on standard output, "PORT n". Failures are never thrown: they leave the port at 0
 * and an error text that callers show. The server ends when its standard input closes, so the
 * destructor closes that input, waits, and kills only after five seconds more. The certificate
 * folder is made once per test program by the same script's "certs" command and is shared through
 * static state, so every caller gets the same path or the same empty result.
 */
#include "LoopbackServers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace nettest
{

// /usr/bin/python3 is preferred when it exists; otherwise PATH is searched, which gives an empty
// string when nothing is found.
QString python()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QString serversScript()
{
    // The environment variable, when set, overrides the source folder compiled into the tests.
    QString source = qEnvironmentVariable("QUORLIN_SOURCE_DIR");
    if (source.isEmpty())
        source = QStringLiteral(QUORLIN_TEST_SOURCE_DIR);
    return source + QStringLiteral("/tests/fixtures/network/servers.py");
}

QString certificateFolder()
{
    // The statics keep the folder alive until the program ends, and tried makes the first attempt
    // final, so a failure is not retried by every later caller; the script gets up to 60 s and
    // must exit normally with code 0.
    static QTemporaryDir folder;
    static bool made = false;
    static bool tried = false;
    if (!tried) {
        tried = true;
        QProcess p;
        p.start(python(), {serversScript(), QStringLiteral("certs"), folder.path()});
        made =
            p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    return made ? folder.path() : QString();
}

LoopbackServer::LoopbackServer(const QStringList &arguments)
    : LoopbackServer(serversScript(), arguments)
{
}

LoopbackServer::LoopbackServer(const QString &script, const QStringList &arguments)
    : m_process(std::make_unique<QProcess>())
{
    // Keeping the channels apart stops error output from mixing into the PORT line and leaves it
    // readable for the error text.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(python(), QStringList{script} + arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("python3 could not be started");
        return;
    }
    // Only the first complete line counts: "PORT 8123" gives port 8123, and any other first line
    // leaves 0. The loop also ends after 20 s without output or when the process ends.
    while (m_process->waitForReadyRead(20000)) {
        if (!m_process->canReadLine())
            continue;
        const QByteArray line = m_process->readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
        break;
    }
    if (m_port <= 0)
        m_error = QStringLiteral("the server did not start: ") +
                  QString::fromUtf8(m_process->readAllStandardError());
}

LoopbackServer::~LoopbackServer()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->closeWriteChannel(); // the server ends when its input closes
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString LoopbackServer::url(const QString &path, bool tls) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

} // namespace nettest
