/*
 * Performs one blocking HTTP GET with libcurl and returns status and body. Only http and https are
 * allowed, for the first address and for redirects. The body is collected into a Transfer capped
 * at maxBytes, and the transfer can be stopped through the options' atomic cancel flag, which the
 * progress callback polls. The body is handed back only when curl succeeded and the cap was not
 * hit.
 */
#include "net/HttpGet.h"

#include <curl/curl.h>

#include <mutex>

namespace platform::net
{

namespace
{

// Shared by HttpGet() and both callbacks through the WRITEDATA and XFERINFODATA pointers.
struct Transfer {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool> *cancel = nullptr;
};

size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // Returning a count other than the one given makes curl stop with a write error. With maxBytes
    // 1000, 900 held and a 200-byte chunk: 1100 > 1000, stop.
    if (t->body.size() + qint64(bytes) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(bytes));
    return bytes;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // A non-zero return aborts the transfer; without a cancel flag it never does.
    return t->cancel && t->cancel->load() ? 1 : 0;
}

void initialiseOnce()
{
    static std::once_flag once;
    // curl_global_init must run once before any handle, so call_once guards it against concurrent
    // first calls.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpReply HttpGet(const QString &url, const HttpOptions &options)
{
    HttpReply reply;
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        reply.error = QStringLiteral("Only http and https addresses can be fetched: ") + url;
        return reply;
    }
    initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl) {
        reply.error = QStringLiteral("The HTTP client could not be started.");
        return reply;
    }
    Transfer transfer;
    transfer.maxBytes = options.maxBytes;
    transfer.cancel = options.cancel;
    const QByteArray address = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, as needed when several threads fetch.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    // The connect phase gets at most 10 s, or the whole timeout when that is shorter.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(options.timeoutMs, 10000)));
    // An empty string accepts every encoding curl supports, and curl decodes the body.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (!agent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_slist *headers = nullptr;
    // simplified() turns line breaks into spaces: a value never adds a header of its own.
    const QString language = options.acceptLanguage.simplified();
    if (!language.isEmpty()) {
        const QByteArray header = "Accept-Language: " + language.toUtf8();
        headers = curl_slist_append(headers, header.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // The header list is freed only after cleanup, as curl uses it until the transfer is done.
    curl_slist_free_all(headers);
    reply.status = int(status);
    // Checked before the curl code, since a cap stop also ends with a write error.
    if (transfer.tooLarge)
        reply.error = QStringLiteral("The answer of %1 is larger than %2 bytes.")
                          .arg(url)
                          .arg(options.maxBytes);
    else if (code != CURLE_OK)
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
    else
        reply.body = std::move(transfer.body);
    return reply;
}

} // namespace platform::net
