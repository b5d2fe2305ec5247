#pragma once

// A received mail message taken apart: decoded headers, its texts and its attachments.
// Transfer encodings (base64, quoted-printable), nested multiparts and encoded words in
// headers are undone here, so callers see only text and bytes.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace platform::mail
{

struct MailAddress {
    QString name;
    QString address;
    // "Name <address>", or the address alone.
    QString text() const;
};

struct MailPart {
    bool isAttachment = false;
    QString contentType; // "text/plain", "image/png"
    QString charset;     // as the part names it, texts only
    // The name the sender gave the file, reduced to a plain file name (no folders), so that
    // saving under it cannot leave the folder the receiver chose.
    QString fileName;
    QString text;    // texts: the decoded text
    QByteArray data; // attachments: the decoded bytes
};

struct ReceivedMessage {
    QString subject;
    QList<MailAddress> from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> replyTo;
    QDateTime date; // invalid when the message has none
    QString messageId;
    QString contentType;
    // A message of a single text: that text. Otherwise empty and the texts and attachments
    // are in parts, in the order they appear (nested multiparts flattened).
    QString body;
    QList<MailPart> parts;
};

// False (with the reason) only when nothing could be read; damaged parts are kept as far as
// they go. A header alone (a message fetched without its body) parses too.
bool ParseMessage(const QByteArray &raw, ReceivedMessage *message, QString *error);

// A plain file name from one a sender suggested: folders, drive letters and control
// characters are dropped. Empty when nothing usable is left.
QString SafeFileName(const QString &suggested);

} // namespace platform::mail
