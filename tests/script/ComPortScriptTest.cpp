// A script talks to a serial port: one end of a pseudo-terminal pair that socat makes, the
// test at the other end.

#include "PacksHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

using packstest::PacksHost;

namespace
{

// Reads what has arrived at the descriptor within a while.
QByteArray readFor(int fd, int wanted)
{
    // Collects bytes until `wanted` have arrived or 5 seconds have passed, so it can return fewer
    // bytes than asked. The caller then compares the whole result, so a short read shows up as a
    // mismatch.
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (data.size() < wanted && timer.elapsed() < 5000) {
        char buffer[256];
        // The descriptor is non-blocking, so read returns -1 when nothing is waiting. Both that
        // and 0 lead to a 10 ms sleep rather than a busy loop.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, n);
        else
            QThread::msleep(10);
    }
    return data;
}

} // namespace

TEST(ScriptComPort, BytesTravelBothWaysAndReachTheEvent)
{
    const QString socat = QStandardPaths::findExecutable("socat");
    ASSERT_FALSE(socat.isEmpty()) << "socat is needed (scripts/install-deps)";
    PacksHost p("serial.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QString scriptEnd = p.dir.filePath("script-end"), testEnd = p.dir.filePath("test-end");
    QProcess relay;
    // socat joins two pseudo-terminals in raw mode without echo, so bytes written at one end
    // arrive unchanged at the other and are not sent back. Each end is reached through a link in
    // the test directory.
    relay.start(socat, {"pty,raw,echo=0,link=" + scriptEnd, "pty,raw,echo=0,link=" + testEnd});
    QElapsedTimer timer;
    timer.start();
    // The links exist only once socat has set up both ends, so wait up to 5 seconds for them
    // before opening.
    while (!(QFile::exists(scriptEnd) && QFile::exists(testEnd)) && timer.elapsed() < 5000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(testEnd));
    // O_NOCTTY keeps this terminal from becoming the test's controlling terminal. O_NONBLOCK is
    // what lets readFor poll.
    const int fd = ::open(testEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    EXPECT_EQ(p.call("OpenAndWrite", {scriptEnd}), "False True True 6");
    // Text goes out one byte per character.
    EXPECT_EQ(readFor(fd, 6), QByteArray("ping \xe9"));

    ASSERT_EQ(::write(fd, "pong!", 5), 5);
    // Gives the five bytes time to cross the relay before the script reads them. The script reads
    // them in two parts, three bytes and then two.
    QThread::msleep(100);
    EXPECT_EQ(p.call("ReadSome"), "3 pon 2 g!");

    EXPECT_EQ(p.call("Listen"), "listening");
    ASSERT_EQ(::write(fd, "event", 5), 5);
    timer.restart();
    // The script hears the bytes through an event, so events must be processed while HeardSoFar is
    // polled, for up to 5 seconds.
    while (p.call("HeardSoFar") != "event" && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(p.call("Finish"), "event False");
    ::close(fd);
    // Terminating and then waiting ensures the relay process has ended before the test returns.
    relay.terminate();
    relay.waitForFinished();
}
