#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace platform::net
{

struct HttpOptions {
    // Servers of public map data ask every client to name itself.
    QString userAgent;
    // The languages the answer should be in (an Accept-Language value such as "de"); empty
    // sends none.
    QString acceptLanguage;
    int timeoutMs = 15000;
    // A larger answer is cut off and reported as an error.
    qint64 maxBytes = 16 * 1024 * 1024;
    // Checked while the transfer runs; set it to give up at once.
    const std::atomic<bool> *cancel = nullptr;
};

struct HttpReply {
    int status = 0;
    QByteArray body;
    // Empty when the server answered (whatever its status).
    QString error;
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// A GET of an http or https address (other schemes are refused), following up to five
// redirects that stay on http or https; certificates are verified. Blocks the calling
// thread; safe to call from several threads at once.
HttpReply HttpGet(const QString &url, const HttpOptions &options);

} // namespace platform::net
