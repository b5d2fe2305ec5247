#pragma once

// Sending mail for scripts: one message composed here (plain text in UTF-8, attachments in
// base64) and handed to an SMTP server by libcurl over STARTTLS.

#include "LibraryHandlers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace script
{

struct LibraryContext;

struct MailMessage {
    QString from;
    QStringList recipients;
    QString subject;
    QString body;
    QStringList attachments; // paths of files
};

struct SmtpServer {
    QString host;
    int port = 25;
    QString username;
    QString password;
    // A server whose certificate does not verify is accepted (still over TLS).
    bool allowUnverified = false;
    // Certificate authorities (PEM) trusted in place of the system's store; empty: the store.
    QString caFile;
    int connectTimeoutMs = 5000;
    int readTimeoutMs = 2000;
};

// The recipients of a Recipient text: with a ";" the parts that hold "@", otherwise the
// whole text; without surrounding blanks.
QStringList mailRecipients(const QString &recipient);

// The lines of `fileNames` that name existing files (relative ones below `folder`).
QStringList existingAttachments(const QString &fileNames, const QString &folder);

// The message as sent: headers, then the text alone or a multipart/mixed body with the
// attachments. False with `error` set when an attachment cannot be read or an address is
// unusable.
bool composeMail(const MailMessage &message, QByteArray *out, QString *error);

// Sends the message; false with `error` set when anything fails (the server is not reached,
// refuses STARTTLS, its certificate does not verify, refuses the login or a recipient...).
bool sendMail(const SmtpServer &server, const MailMessage &message, QString *error);

// SendMail as scripts call it: an error is shown in a box ("Error") and answers false.
bool scriptSendMail(const LibraryContext &context, const QString &caFile, const QString &host,
                    const QString &username, const QString &password, int port,
                    const QString &fromAddress, const QString &recipient, const QString &subject,
                    const QString &msg, const QString &fileName);

std::vector<FunctionHandler> mailHandlers(const LibraryContext &context,
                                          const QString &caFile = QString());

} // namespace script
