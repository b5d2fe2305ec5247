#pragma once

// HTTP for scripts on libcurl: one client per run keeps its cookies from request to request;
// every request verifies the server's certificate (TLS 1.2 or newer) unless told otherwise.

#include "LibraryHandlers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace script
{

struct LibraryContext;

struct HttpResponse {
    bool ok = false;
    long status = 0; // the last response's status code, 0 when none arrived
    QByteArray body; // what arrived, also after an error
    QByteArray contentType;
    QByteArray errorBody; // the body of an answer with an error status
    QString error;        // why the request failed, when !ok
};

class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Certificate authorities (PEM) trusted in place of the system's store. Empty: the
    // system's store.
    void setCaFile(const QString &path) { m_caFile = path; }
    QString caFile() const { return m_caFile; }
    void setTimeouts(int connectMs, int readMs);
    // "Name: value" lines sent with every request.
    void setHeaders(const QList<QByteArray> &headers) { m_headers = headers; }
    void setUserAgent(const QByteArray &userAgent) { m_userAgent = userAgent; }
    // A response whose body would pass this many bytes fails.
    void setMaxBodySize(qint64 bytes) { m_maxBody = bytes; }

    HttpResponse get(const QString &url);
    HttpResponse post(const QString &url, const QByteArray &body, const QByteArray &contentType);

private:
    struct Handle;
    HttpResponse perform(const QString &url, const QByteArray *postBody,
                         const QByteArray &contentType);

    std::unique_ptr<Handle> m_handle;
    QString m_caFile;
    QList<QByteArray> m_headers;
    QByteArray m_userAgent;
    int m_connectMs = 5000;
    int m_readMs = 5000;
    qint64 m_maxBody = qint64(1) << 30;
};

// The body as text, in the charset its Content-Type names (UTF-8 when it names none).
QString decodedBody(const HttpResponse &response);

// "name=value" lines as an application/x-www-form-urlencoded body: names and values in UTF-8,
// letters, digits and "*-._" kept, a space as "+", every other byte as %XX.
QByteArray formEncode(const QStringList &lines);

// The browser-like headers the script functions send.
void useBrowserHeaders(HttpClient &client);

// What a script function does after a request: its result, and the message to raise into
// the script when it raises.
struct ScriptHttpOutcome {
    QString text;
    bool fileWritten = false;
    bool raise = false;
    QString raiseMessage;
};

// The script functions' behaviour, apart from the engine. Errors are shown through the
// context's UiServices when it has one.
class ScriptHttp
{
public:
    ScriptHttp(const LibraryContext &context, HttpClient &client)
        : m_context(context), m_client(client)
    {
    }
    ScriptHttpOutcome get(const QString &url, bool enableException);
    ScriptHttpOutcome getFile(const QString &url, const QString &saveTo, bool enableException);
    ScriptHttpOutcome post(const QString &url, const QStringList &fields);

private:
    void reportError(const QString &message, bool enableException, ScriptHttpOutcome &out);

    const LibraryContext &m_context;
    HttpClient &m_client;
};

// HTTPGet, HTTPGetFile and HTTPPost, sharing one client for the run (cookies kept). When
// caFile is given it replaces the system's trust store (tests, a company authority).
std::vector<FunctionHandler> networkHandlers(const LibraryContext &context,
                                             const QString &caFile = QString());

// The routines and classes that reach outside the program, in one call for the script host:
// HTTPGet, HTTPGetFile, HTTPPost, SendMail, Ping, PingEx, TTurboSmsUa, TClickatellCom and
// TWord. context must outlive engine. Returns what went wrong (empty when all registered).
QStringList registerNetworkLibrary(pascal::Engine &engine, const LibraryContext &context,
                                   const QString &caFile = QString());

} // namespace script
