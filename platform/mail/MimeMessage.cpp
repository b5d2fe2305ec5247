// Messages are read with GMime, which has met far more of the mail that real servers hold
// than any parser of ours would; only the turn from bytes into text is ours.

#include "mail/MimeMessage.h"

#include <QStringDecoder>
#include <QTimeZone>

#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <memory>
#include <mutex>

namespace platform::mail
{

namespace
{

// Deleter for GPtr. It drops one GObject reference and ignores null, so each GPtr owns exactly the
// one reference that a *_new call returned.
struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

void initOnce()
{
    // g_mime_init runs once per process, even when several threads parse at the same time.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Group entries are flattened into their members, and entries that are neither mailboxes nor
// groups are left out.
QList<MailAddress> addressesOf(InternetAddressList *list)
{
    QList<MailAddress> result;
    if (!list)
        return result;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            result << MailAddress{
                fromUtf8(internet_address_get_name(a)),
                fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))};
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            result << addressesOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)));
        }
    }
    return result;
}

QString mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    // A part with no content type counts as text/plain.
    if (!type)
        return QStringLiteral("text/plain");
    char *text = g_mime_content_type_get_mime_type(type);
    // The caller owns the returned string and frees it with g_free. Lowercasing lets later tests
    // such as the text/ prefix ignore case.
    const QString result = QString::fromUtf8(text).toLower();
    g_free(text);
    return result;
}

QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    // Writing the data wrapper to a stream gives the content with its transfer encoding, such as
    // base64 or quoted-printable, undone.
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    // The bytes are copied out while the stream that owns them is still alive.
    return bytes ? QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len))
                 : QByteArray();
}

// Charsets Qt knows are decoded here; others (rarer code pages) go through GMime's iconv.
QString decodedText(GMimePart *part, const QByteArray &bytes, const QString &charset)
{
    // When no charset is declared, UTF-8 is tried first.
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.toLatin1().constData());
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        // A declared charset is trusted even when some bytes fail to decode; only undeclared text
        // falls back. Example: undeclared text holding a lone Latin-1 é is invalid UTF-8, so it
        // comes back through Latin-1.
        if (!decoder.hasError() || !charset.isEmpty())
            return text;
        // Undeclared 8-bit text that is not UTF-8: the old default of mail programs.
        return QString::fromLatin1(bytes);
    }
    if (GMIME_IS_TEXT_PART(part)) {
        // The text part's own conversion returns a newly allocated UTF-8 string, which is freed
        // below.
        char *converted = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        const QString text = QString::fromUtf8(converted);
        g_free(converted);
        return text;
    }
    // With neither decoder available, Latin-1 is used, because it maps every byte to a character
    // and never fails.
    return QString::fromLatin1(bytes);
}

QString fileNameOf(GMimePart *part)
{
    return SafeFileName(fromUtf8(g_mime_part_get_filename(part)));
}

MailPart partOf(GMimeObject *object)
{
    MailPart result;
    result.contentType = mimeTypeOf(object);
    if (GMIME_IS_MESSAGE_PART(object)) {
        // A forwarded message travels on as a file of its own.
        result.isAttachment = true;
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) {
            GPtr<GMimeStream> stream(g_mime_stream_mem_new());
            // The inner message is written back out in full, headers included, as the attachment's
            // bytes.
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
            GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
            if (bytes)
                result.data =
                    QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
        }
        result.fileName = SafeFileName(
            fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename")));
        if (result.fileName.isEmpty())
            result.fileName = QStringLiteral("message.eml");
        return result;
    }
    GMimePart *part = GMIME_PART(object);
    result.fileName = fileNameOf(part);
    const bool isText = result.contentType.startsWith(QLatin1String("text/"));
    // A part is an attachment when its disposition says so, when it is not text, or when it
    // carries a file name. An inline image/png is one, and so is a text/plain part named
    // notes.txt.
    result.isAttachment = g_mime_part_is_attachment(part) || !isText || !result.fileName.isEmpty();
    const QByteArray bytes = decodedContent(part);
    if (result.isAttachment) {
        result.data = bytes;
    } else {
        GMimeContentType *type = g_mime_object_get_content_type(object);
        result.charset =
            fromUtf8(type ? g_mime_content_type_get_parameter(type, "charset") : nullptr);
        // Text parts keep their declared charset next to the decoded text, while attachments keep
        // only the decoded bytes.
        result.text = decodedText(part, bytes, result.charset);
    }
    return result;
}

void collectPart(GMimeObject *, GMimeObject *object, gpointer user)
{
    // The walk also hands over multipart containers, which this check skips. Only leaf parts and
    // attached messages are collected.
    if (GMIME_IS_PART(object) || GMIME_IS_MESSAGE_PART(object))
        static_cast<QList<MailPart> *>(user)->append(partOf(object));
}

} // namespace

QString MailAddress::text() const
{
    // Example: the name Sales with the address s@x gives Sales <s@x>; with no name, the address is
    // returned alone.
    if (name.isEmpty())
        return address;
    return QStringLiteral("%1 <%2>").arg(name, address);
}

QString SafeFileName(const QString &suggested)
{
    QString name = suggested;
    // Backslashes count as separators too, and only the last path segment is kept:
    // C:\dir\..\report.pdf gives report.pdf.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // A drive prefix left with no separator after it is dropped, so C:notes.txt gives notes.txt.
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        name.remove(0, 2);
    // Characters below 0x20 and DEL are dropped before trimming.
    QString clean;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            clean += c;
    clean = clean.trimmed();
    // A bare . or .. gives an empty name, as does a name with nothing left after cleaning.
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return {};
    return clean;
}

bool ParseMessage(const QByteArray &raw, ReceivedMessage *message, QString *error)
{
    initOnce();
    *message = ReceivedMessage();
    // The message was reset just above, so a failed parse leaves it empty.
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // The stream is read as one whole message, headers first.
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!parsed) {
        *error = QStringLiteral("The message could not be read.");
        return false;
    }
    GMimeMessage *m = parsed.get();
    message->subject = fromUtf8(g_mime_message_get_subject(m));
    message->from = addressesOf(g_mime_message_get_from(m));
    message->to = addressesOf(g_mime_message_get_to(m));
    message->cc = addressesOf(g_mime_message_get_cc(m));
    message->replyTo = addressesOf(g_mime_message_get_reply_to(m));
    message->messageId = fromUtf8(g_mime_message_get_message_id(m));
    if (GDateTime *date = g_mime_message_get_date(m)) {
        // GLib gives the offset in microseconds, and dividing by G_TIME_SPAN_SECOND turns it into
        // seconds: +0200 becomes 7200.
        const int offsetSeconds = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
        message->date =
            QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), QTimeZone(offsetSeconds));
    }
    GMimeObject *top = g_mime_message_get_mime_part(m);
    message->contentType = top ? mimeTypeOf(top) : QStringLiteral("text/plain");
    if (!top)
        return true;
    // A multipart message leaves body empty, and every part, text included, goes into parts.
    if (GMIME_IS_MULTIPART(top)) {
        g_mime_multipart_foreach(GMIME_MULTIPART(top), collectPart, &message->parts);
        return true;
    }
    MailPart only = partOf(top);
    // A single part becomes either the body text or, if it counts as an attachment, the only entry
    // of parts.
    if (only.isAttachment)
        message->parts << only;
    else
        message->body = only.text;
    return true;
}

} // namespace platform::mail
