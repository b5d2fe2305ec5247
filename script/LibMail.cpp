/*
 * Builds a MIME mail in memory and sends it over SMTP with libcurl, requiring STARTTLS.
 * scriptSendMail turns the script's arguments into an SmtpServer and a MailMessage, splitting
 * recipients and keeping only attachment files that exist. sendMail calls composeMail to check the
 * addresses and assemble headers, text part and base64 attachments. It then checks host and port
 * and streams the finished bytes to curl through readUpload. Failures come back as text; the
 * script entry shows that text in a message box when a UI exists, then returns false.
 */
#include "LibMail.h"

#include "LibraryContext.h"
#include "ui/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace script
{

namespace
{

const QByteArray crlf("\r\n");

bool isPlainAscii(const QByteArray &bytes)
{
    // Only printable ASCII passes; a tab or any UTF-8 multi-byte character fails.
    for (char c : bytes)
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded words of at most 75 characters each, never splitting a character.
QByteArray encodedWords(const QString &text)
{
    QByteArray result;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?utf-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // chunk holds raw UTF-8. A high surrogate is taken together with its low one, so a four-byte
    // character never falls across two words.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            one += text[++i];
        const QByteArray bytes = one.toUtf8();
        // Base64 of n bytes takes (n + 2) / 3 * 4 characters. With 45 bytes in chunk the word is
        // 60 characters long; one more byte would make 64, so the chunk is flushed first. The 12
        // framing characters are "=?utf-8?B?" and "?=".
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > 60) // 60 + 12 framing < 75
            flush();
        chunk += bytes;
    }
    flush();
    return result;
}

QByteArray headerText(const QString &text)
{
    // Line breaks would start new headers: they become spaces.
    QString single = text;
    single.replace(QLatin1String("\r\n"), QLatin1String(" "));
    single.replace(QLatin1Char('\r'), QLatin1Char(' '));
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray ascii = single.toUtf8();
    // Plain text of at most 900 bytes keeps the Subject line well under SMTP's 998-character limit
    // that hasLongLine also uses.
    if (isPlainAscii(ascii) && ascii.size() <= 900)
        return ascii;
    return encodedWords(single);
}

bool usableAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    // Control characters, blanks, angle brackets and commas are refused because they would break
    // the "<address>" envelope form or the comma-joined To header. An "@" is not required here.
    for (QChar c : address)
        if (c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char(',') || c.isSpace())
            return false;
    return true;
}

QByteArray crlfLines(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 40);
    // Turns CR, LF and CR LF each into one CR LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += crlf;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += crlf;
        } else {
            out += c;
        }
    }
    return out;
}

bool hasLongLine(const QByteArray &text)
{
    qsizetype start = 0;
    // Line lengths exclude the CR LF. The "<=" also checks the last line, and once end reaches the
    // size, start moves two past it and the loop ends.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(crlf, start);
        if (end < 0)
            end = text.size();
        if (end - start > 998)
            return true;
        start = end + 2;
    }
    return false;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Lines of 76 characters, the MIME limit for base64.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + crlf;
    return out;
}

// The text part: 8-bit UTF-8 as the service expects; a text with lines too long for SMTP
// travels in base64 instead.
QByteArray textPart(const QString &body)
{
    const QByteArray text = crlfLines(body.toUtf8());
    QByteArray part = "Content-Type: text/plain; charset=\"utf-8\"\r\n";
    if (hasLongLine(text))
        return part + "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(text);
    part += "Content-Transfer-Encoding: 8bit\r\n\r\n" + text;
    // The part must end with CR LF so that the boundary line that follows starts on its own line.
    if (!text.endsWith(crlf))
        part += crlf;
    return part;
}

QByteArray quotedParameter(const char *name, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // The quoted form is used only for printable ASCII without quotes or backslashes. Anything
    // else uses the extended form, so "café.pdf" becomes filename*=utf-8''caf%C3%A9.pdf.
    if (isPlainAscii(utf8) && !utf8.contains('"') && !utf8.contains('\\'))
        return QByteArray(name) + "=\"" + utf8 + "\"";
    // RFC 2231: the name in UTF-8, percent-encoded.
    return QByteArray(name) + "*=utf-8''" + QUrl::toPercentEncoding(value);
}

QByteArray attachmentPart(const QString &path, const QByteArray &data)
{
    const QString name = QFileInfo(path).fileName();
    // The type comes from the file's name and contents; an empty name falls back to
    // application/octet-stream.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    QByteArray part = "Content-Type: " + (type.isEmpty() ? "application/octet-stream" : type) +
                      "; " + quotedParameter("name", name) + crlf;
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment; " + quotedParameter("filename", name) + crlf + crlf;
    return part + base64Lines(data);
}

QByteArray randomToken()
{
    // Digits and lowercase letters only, so the token fits both the Message-ID and the boundary
    // without quoting.
    return QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
           QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
}

QByteArray dateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale keeps the day and month names in English whatever the system locale is. The
    // offset in minutes becomes ±hhmm, so -16200 seconds gives -270 minutes and "-0430".
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           zone.toLatin1();
}

void initCurlOnce()
{
    static std::once_flag once;
    // curl_global_init must run once per process before any handle is created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// data points at the finished mail, which must stay alive during the transfer; at counts the bytes
// already handed to curl.
struct Upload {
    const QByteArray *data;
    qsizetype at = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // Copies as much as fits in curl's buffer. At the end n is 0, which tells curl the upload is
    // complete.
    const qsizetype n = qMin(qsizetype(size * count), u->data->size() - u->at);
    memcpy(buffer, u->data->constData() + u->at, size_t(n));
    u->at += n;
    return size_t(n);
}

} // namespace

QStringList mailRecipients(const QString &recipient)
{
    // A single entry is kept even without "@", so composeMail can report it.
    if (!recipient.contains(QLatin1Char(';')))
        return {recipient.trimmed()};
    QStringList result;
    // Pieces without "@" are dropped silently: "a@x; ; b@y" gives a@x and b@y.
    for (const QString &part : recipient.split(QLatin1Char(';')))
        if (part.contains(QLatin1Char('@')))
            result << part.trimmed();
    return result;
}

QStringList existingAttachments(const QString &fileNames, const QString &folder)
{
    QStringList result;
    QString text = fileNames;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A context with only projectFolder set resolves each line relative to folder.
    LibraryContext paths;
    paths.projectFolder = folder;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        const QString path = paths.localPath(line);
        // Missing files and folders are skipped silently.
        if (QFileInfo(path).isFile())
            result << path;
    }
    return result;
}

bool composeMail(const MailMessage &message, QByteArray *out, QString *error)
{
    // All addresses are checked before any part of the mail is built.
    if (!usableAddress(message.from)) {
        *error = QStringLiteral("Invalid sender address \"%1\".").arg(message.from);
        return false;
    }
    if (message.recipients.isEmpty()) {
        *error = QStringLiteral("No recipient address.");
        return false;
    }
    for (const QString &to : message.recipients)
        if (!usableAddress(to)) {
            *error = QStringLiteral("Invalid recipient address \"%1\".").arg(to);
            return false;
        }

    QByteArray mail;
    mail += "From: " + message.from.toUtf8() + crlf;
    // Every recipient appears in To; there are no Cc or Bcc headers.
    mail += "To: " + message.recipients.join(QStringLiteral(", ")).toUtf8() + crlf;
    mail += "Subject: " + headerText(message.subject) + crlf;
    mail += "Date: " + dateHeader() + crlf;
    // The part after the last "@" names the Message-ID's domain, and "localhost" is used when that
    // part is empty.
    const QString domain = message.from.section(QLatin1Char('@'), -1);
    mail += "Message-ID: <" + randomToken() + "@" +
            (domain.isEmpty() ? "localhost" : domain.toUtf8()) + ">" + crlf;
    mail += "MIME-Version: 1.0\r\n";

    if (message.attachments.isEmpty()) {
        *out = mail + textPart(message.body);
        return true;
    }
    // Each part starts after "--" plus the boundary, and the mail ends with the boundary followed
    // by "--". The preamble is for readers without MIME support.
    const QByteArray boundary = "=_part_" + randomToken();
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "This is a multi-part message in MIME format.\r\n";
    mail += "--" + boundary + crlf + textPart(message.body);
    for (const QString &path : message.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read the attachment \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
        // Each attachment is read whole into memory and added to the mail.
        mail += "--" + boundary + crlf + attachmentPart(path, file.readAll());
    }
    mail += "--" + boundary + "--\r\n";
    *out = mail;
    return true;
}

bool sendMail(const SmtpServer &server, const MailMessage &message, QString *error)
{
    QByteArray mail;
    if (!composeMail(message, &mail, error))
        return false;
    const QString host = server.host.trimmed();
    // Rejecting "/" and "@" keeps the host from adding a path or a user part to the URL.
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('@'))) {
        *error = QStringLiteral("Invalid mail server \"%1\".").arg(host);
        return false;
    }
    if (server.port <= 0 || server.port > 65535) {
        *error = QStringLiteral("Invalid port %1.").arg(server.port);
        return false;
    }

    initCurlOnce();
    CURL *curl = curl_easy_init();
    if (!curl) {
        *error = QStringLiteral("The mail client could not be created.");
        return false;
    }
    // A colon marks an IPv6 literal, which needs brackets; other names go to their ACE form for
    // international domains.
    const bool ipv6 = host.contains(QLatin1Char(':'));
    const QByteArray url = "smtp://" + (ipv6 ? "[" + host.toUtf8() + "]" : QUrl::toAce(host)) +
                           ":" + QByteArray::number(server.port);
    const QByteArray from = "<" + message.from.toUtf8() + ">";
    curl_slist *recipients = nullptr;
    for (const QString &to : message.recipients)
        recipients = curl_slist_append(recipients, ("<" + to.toUtf8() + ">").constData());
    const QByteArray user = server.username.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Lives on the stack, which is enough because curl_easy_perform reads the data before this
    // function returns.
    Upload upload{&mail};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only the smtp scheme is accepted by the handle.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // STARTTLS is required: a server that does not offer it gets nothing.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // allowUnverified turns off both the certificate check and the host name check.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, server.allowUnverified ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, server.allowUnverified ? 0L : 2L);
    if (!server.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Credentials are sent only when a username is given; otherwise the mail goes without
    // authentication.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    // Milliseconds are rounded up to whole seconds, at least 1: 1500 gives 2 and 0 gives 1.
    const long readSeconds = qMax(1, (server.readTimeoutMs + 999) / 1000);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, readSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second above, a transfer that stalls for readSeconds
    // is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, readSeconds);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mail.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);

    // The call blocks until the whole mail is sent or fails. The recipient list and the handle are
    // freed on both paths before the result is read.
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return true;
    *error = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                            : QString::fromUtf8(curl_easy_strerror(code));
    return false;
}

bool scriptSendMail(const LibraryContext &context, const QString &caFile, const QString &host,
                    const QString &username, const QString &password, int port,
                    const QString &fromAddress, const QString &recipient, const QString &subject,
                    const QString &msg, const QString &fileName)
{
    SmtpServer server;
    server.host = host.trimmed();
    // The connect and read timeouts keep SmtpServer's defaults.
    server.port = port;
    server.username = username;
    server.password = password;
    server.allowUnverified = context.smtpAllowUnverified;
    server.caFile = caFile;
    MailMessage message;
    message.from = fromAddress.trimmed();
    message.recipients = mailRecipients(recipient);
    message.subject = subject.trimmed();
    message.body = msg;
    message.attachments = existingAttachments(fileName, context.projectFolder);
    QString error;
    if (sendMail(server, message, &error))
        return true;
    if (context.ui)
        context.ui->messageBox(nullptr, error, QStringLiteral("Error"),
                               platform::MessageIcon::Error);
    return false;
}

std::vector<FunctionHandler> mailHandlers(const LibraryContext &context, const QString &caFile)
{
    const LibraryContext *ctx = &context;
    return {
        {"SendMail",
         [ctx, caFile](pascal::Call &c) {
             // The ninth argument, the attachment list, is optional.
             c.setBoolResult(scriptSendMail(*ctx, caFile, c.stringArg(0), c.stringArg(1),
                                            c.stringArg(2), int(c.intArg(3)), c.stringArg(4),
                                            c.stringArg(5), c.stringArg(6), c.stringArg(7),
                                            c.count() > 8 ? c.stringArg(8) : QString()));
         }},
    };
}

} // namespace script
