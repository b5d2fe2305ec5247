#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace maptest
{

// A geocoding service on a free loopback port that answers each request with the first
// canned answer whose text occurs in the request line, late when told to, and keeps every
// request's head (line and headers) for the test to read. Each request is served by a
// thread of its own, so a slow answer does not hold up the next request.
class FakeGeocoder
{
public:
    struct Answer {
        QByteArray match;
        QByteArray body;
        int status = 200;
        int delayMs = 0;
    };

    explicit FakeGeocoder(QList<Answer> answers);
    ~FakeGeocoder();
    int port() const { return m_port; }
    QString url() const;
    QStringList requests() const;

private:
    void serve(int connection);

    QList<Answer> m_answers;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    QStringList m_requests;
};

using Answers = QList<FakeGeocoder::Answer>;

} // namespace maptest
