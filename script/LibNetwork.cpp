/*
 * Gives scripts HTTP through libcurl. HttpClient owns one easy handle whose cookies and open
 * connections carry over between requests, and perform() sets it up afresh for each GET or POST,
 * gathering the body and the last status line through two callbacks that share a Transfer.
 * ScriptHttp turns an HttpResponse into what a script function returns: the body decoded by its
 * charset, and a raise only when the script asked for one. networkHandlers binds HTTPGet,
 * HTTPGetFile and HTTPPost to a single client shared for the run, and registerNetworkLibrary
 * registers them together with the mail, ping, SMS and Word groups. The handlers keep a pointer to
 * the LibraryContext, so it must outlive them.
 */
#include "LibNetwork.h"

#include "LibMail.h"
#include "LibraryContext.h"
#include "Ping.h"
#include "SmsClients.h"
#include "WordDocuments.h"
#include "store/AtomicFile.h"
#include "ui/UiServices.h"

#include <pascal/stdaccess.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace script
{

namespace
{

void initCurlOnce()
{
    // curl_global_init must run once per process before any handle is made; call_once keeps two
    // HttpClients created at the same time from both running it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared by writeBody and readHeader for one request. body points into the HttpResponse being
// filled, and maxBody is the client's limit at the time of the call.
struct Transfer {
    QByteArray *body;
    qint64 maxBody;
    bool tooLarge = false;
    QByteArray statusLine;
};

// Returning fewer bytes than libcurl offered makes it abort the transfer with a write error.
// perform() then tells this case apart through tooLarge. With a 100-byte limit, 60 bytes held and
// 50 arriving, 110 > 100, so nothing of the chunk is kept.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->body->size() + qint64(n) > t->maxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body->append(data, qsizetype(n));
    return n;
}

// libcurl calls this once per header line, for every response along a redirect chain. Each later
// "HTTP/" line overwrites the earlier one, so statusLine ends as the final response's.
size_t readHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    const QByteArray line(data, qsizetype(n));
    if (line.startsWith("HTTP/"))
        t->statusLine = line.trimmed();
    return n;
}

// A URL without a scheme, or one QUrl cannot parse, is passed on as UTF-8 text.
// CURLOPT_DEFAULT_PROTOCOL then makes a bare "example.org/x" an http request.
QByteArray encodedUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty())
        return parsed.toEncoded();
    return url.trimmed().toUtf8();
}

} // namespace

struct HttpClient::Handle {
    CURL *curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// curl_easy_init can fail and leave curl null; perform() checks for that, so construction itself
// never fails.
HttpClient::HttpClient() : m_handle(std::make_unique<Handle>())
{
    initCurlOnce();
    m_handle->curl = curl_easy_init();
}

HttpClient::~HttpClient() = default;

void HttpClient::setTimeouts(int connectMs, int readMs)
{
    m_connectMs = connectMs;
    m_readMs = readMs;
}

HttpResponse HttpClient::get(const QString &url)
{
    return perform(url, nullptr, QByteArray());
}

HttpResponse HttpClient::post(const QString &url, const QByteArray &body,
                              const QByteArray &contentType)
{
    return perform(url, &body, contentType);
}

HttpResponse HttpClient::perform(const QString &url, const QByteArray *postBody,
                                 const QByteArray &contentType)
{
    HttpResponse response;
    CURL *curl = m_handle->curl;
    if (!curl) {
        response.error = QStringLiteral("The HTTP client could not be created.");
        return response;
    }
    // Resetting keeps the cookies and open connections of earlier requests; the cookie engine
    // (cookies in memory only) is switched on again after it.
    curl_easy_reset(curl);
    // An empty file name switches on the cookie engine without reading any file.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");

    // Lives on this stack frame, and the callbacks receive its address, so it must outlive
    // curl_easy_perform below.
    Transfer transfer{&response.body, m_maxBody, false, QByteArray()};
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray target = encodedUrl(url);
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    // A read that brings nothing for the read timeout ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds the read timeout up to whole seconds, at least 1: 2000 ms gives 2 s, 2500 ms gives
    // (2500+999)/1000 = 3 s, and 0 gives 1 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (m_readMs + 999) / 1000)));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(m_caFile);
    if (!m_caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // An empty string offers every encoding libcurl supports and has it decode the body, so
    // writeBody receives plain bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.constData());

    curl_slist *headers = nullptr;
    for (const QByteArray &h : m_headers)
        headers = curl_slist_append(headers, h.constData());
    QByteArray contentTypeHeader;
    if (postBody) {
        contentTypeHeader = "Content-Type: " + contentType;
        headers = curl_slist_append(headers, contentTypeHeader.constData());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
        // libcurl reads the body from the caller's buffer during curl_easy_perform; it is not
        // copied here, so postBody must stay alive until then.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
        // As a browser does: a 301, 302 or 303 turns the POST into a GET, a 307 or 308 keeps it.
        curl_easy_setopt(curl, CURLOPT_POSTREDIR, 0L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    // After redirects this is the last response's code, and it stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.contentType = QByteArray(type);
    // The header list and errorBuffer are detached before the list is freed and the buffer goes
    // out of scope, because the handle is reused by the next request.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    if (code != CURLE_OK) {
        if (transfer.tooLarge)
            response.error = QStringLiteral("The answer is larger than %1 bytes.").arg(m_maxBody);
        else if (errorBuffer[0])
            response.error = QString::fromUtf8(errorBuffer).trimmed();
        else
            response.error = QString::fromUtf8(curl_easy_strerror(code));
        return response;
    }
    // Only transport failures reach the branch above. A completed exchange with status 400 or
    // higher fails here, and its body moves to errorBody.
    if (response.status >= 400) {
        // As the status line says it ("HTTP/1.1 404 Not Found"); the error page is not the
        // answer.
        response.error = transfer.statusLine.isEmpty()
                             ? QStringLiteral("HTTP error %1").arg(response.status)
                             : QString::fromLatin1(transfer.statusLine);
        response.errorBody = response.body;
        response.body.clear();
        return response;
    }
    response.ok = true;
    return response;
}

// For "text/html; charset=\"ISO-8859-1\"" the lowercased text after "charset=" is cut at ";",
// trimmed and unquoted to "iso-8859-1". A charset that QStringDecoder does not know falls back to
// UTF-8.
QString decodedBody(const HttpResponse &response)
{
    const QByteArray type = response.contentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

// Each line splits at its first "=" only, so "x==y" becomes "x=%3Dy". A line without "=" is
// encoded as a name alone. With the characters kept or encoded as set up below, "a b=c&d~" gives
// "a+b=c%26d%7E". An empty list gives an empty body.
QByteArray formEncode(const QStringList &lines)
{
    auto encode = [](const QString &text) {
        return QUrl::toPercentEncoding(text, QByteArray(" *"), QByteArray("~")).replace(' ', '+');
    };
    QByteArray body;
    for (const QString &line : lines) {
        if (!body.isEmpty())
            body += '&';
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            body += encode(line);
            continue;
        }
        body += encode(line.left(eq)) + '=' + encode(line.mid(eq + 1));
    }
    return body;
}

void useBrowserHeaders(HttpClient &client)
{
    client.setUserAgent(
        "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; MAAU)");
    client.setHeaders({"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                       "Accept-Charset: UTF-8"});
    // Overrides the client's default read timeout with a 5-second one for script requests.
    client.setTimeouts(5000, 5000);
}

void ScriptHttp::reportError(const QString &message, bool enableException, ScriptHttpOutcome &out)
{
    // Only a script that asked for exceptions hears of the error; the others get an empty
    // answer. TLS libraries are part of the installation here, so no download is offered.
    if (!enableException)
        return;
    // Without UiServices nothing is shown, but the outcome still carries the raise.
    if (m_context.ui)
        m_context.ui->messageBox(nullptr, message, QStringLiteral("Error"),
                                 platform::MessageIcon::Error);
    out.raise = true;
    out.raiseMessage = message;
}

ScriptHttpOutcome ScriptHttp::get(const QString &url, bool enableException)
{
    ScriptHttpOutcome out;
    const HttpResponse r = m_client.get(url);
    if (r.ok)
        out.text = decodedBody(r);
    else
        reportError(r.error, enableException, out);
    return out;
}

ScriptHttpOutcome ScriptHttp::getFile(const QString &url, const QString &saveTo,
                                      bool enableException)
{
    ScriptHttpOutcome out;
    const HttpResponse r = m_client.get(url);
    if (!r.ok) {
        reportError(r.error, enableException, out);
        // After an error status, perform() has moved the body to errorBody, so r.body is empty
        // here and an empty file is written.
        if (out.raise)
            return out;
    }
    // Whatever arrived is written, also after a swallowed error.
    const QString path = m_context.localPath(saveTo);
    platform::writeFileAtomically(path, r.body, nullptr);
    out.fileWritten = QFileInfo::exists(path);
    return out;
}

// Errors are never reported; a failed post leaves out.text empty.
ScriptHttpOutcome ScriptHttp::post(const QString &url, const QStringList &fields)
{
    ScriptHttpOutcome out;
    const HttpResponse r =
        m_client.post(url, formEncode(fields), "application/x-www-form-urlencoded");
    if (r.ok)
        out.text = decodedBody(r);
    return out;
}

std::vector<FunctionHandler> networkHandlers(const LibraryContext &context, const QString &caFile)
{
    // One client for the run: the cookies a server sets are sent back until the run ends.
    auto client = std::make_shared<HttpClient>();
    useBrowserHeaders(*client);
    client->setCaFile(caFile);
    const LibraryContext *ctx = &context;
    auto finish = [](pascal::Call &c, const ScriptHttpOutcome &out) {
        if (out.raise)
            c.raise(out.raiseMessage);
    };
    return {
        {"HTTPGet",
         [ctx, client, finish](pascal::Call &c) {
             ScriptHttp http(*ctx, *client);
             // The exception flag is an optional second argument; when it is omitted, errors are
             // swallowed.
             const ScriptHttpOutcome out = http.get(c.stringArg(0), c.count() > 1 && c.boolArg(1));
             finish(c, out);
             c.setStringResult(out.text);
         }},
        {"HTTPGetFile",
         [ctx, client, finish](pascal::Call &c) {
             ScriptHttp http(*ctx, *client);
             const ScriptHttpOutcome out =
                 http.getFile(c.stringArg(0), c.stringArg(1), c.count() > 2 && c.boolArg(2));
             finish(c, out);
             c.setBoolResult(out.fileWritten);
         }},
        {"HTTPPost",
         [ctx, client](pascal::Call &c) {
             ScriptHttp http(*ctx, *client);
             // The second argument is a string list of "name=value" lines, form-encoded by post().
             const QStringList fields = pascal::stringsOf(c.objectArg(1));
             c.setStringResult(http.post(c.stringArg(0), fields).text);
         }},
    };
}

QStringList registerNetworkLibrary(pascal::Engine &engine, const LibraryContext &context,
                                   const QString &caFile)
{
    QStringList errors;
    // Each group is registered even when an earlier one reported errors; all messages are gathered
    // into one list.
    errors << registerFunctions(engine, networkHandlers(context, caFile));
    errors << registerFunctions(engine, mailHandlers(context, caFile));
    errors << registerFunctions(engine, pingHandlers(context));
    errors << registerSmsClasses(engine, context, caFile);
    errors << registerWord(engine, context);
    return errors;
}

} // namespace script
