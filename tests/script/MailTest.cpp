/*
 * Checks how mail is addressed, composed and sent. Recipient splitting and message composing are
 * called directly. The Mail fixture starts the Python SMTP fixture on loopback, which records each
 * message it receives as a numbered JSON file in inbox, and sends through scriptSendMail with the
 * shared test certificates. Errors reach the tests as messages recorded by the UI services in the
 * context, whose project folder is also where relative attachment names are looked up.
 */
#include "LibMail.h"
#include "LibraryContext.h"
#include "LoopbackServers.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace script;
using nettest::LoopbackServer;

namespace
{

// Recipients are split at ';' and trimmed; an entry without '@' is dropped from a longer list yet
// kept when it stands alone, and a trailing ';' adds no empty entry.
TEST(MailRecipients, SplitAtSemicolonsKeepingAddresses)
{
    struct Case {
        QString recipient;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral(" a@x.test; nobody ;c@y.test "),
         {QStringLiteral("a@x.test"), QStringLiteral("c@y.test")}},
        {QStringLiteral("  one@x.test  "), {QStringLiteral("one@x.test")}},
        {QStringLiteral("no-at-sign"), {QStringLiteral("no-at-sign")}},
        {QStringLiteral("a@x.test;"), {QStringLiteral("a@x.test")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mailRecipients(c.recipient), c.expected) << c.recipient.toStdString();
}

TEST(MailCompose, HeadersCannotBeInjected)
{
    // CR LF in the subject becomes a space, so no Bcc header line can start; a recipient carrying
    // CR LF is refused with an error instead.
    MailMessage m;
    m.from = QStringLiteral("me@x.test");
    m.recipients = {QStringLiteral("you@y.test")};
    m.subject = QStringLiteral("Hi\r\nBcc: evil@z.test");
    QByteArray mail;
    QString error;
    ASSERT_TRUE(composeMail(m, &mail, &error)) << error.toStdString();
    EXPECT_FALSE(mail.contains("\r\nBcc:"));
    EXPECT_TRUE(mail.contains("Subject: Hi Bcc: evil@z.test\r\n"));

    m.recipients = {QStringLiteral("you@y.test>\r\nRCPT TO:<x@z.test")};
    EXPECT_FALSE(composeMail(m, &mail, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid recipient address")));
}

class Mail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the all-proxy variables are cleared here, so that nothing stands between the client
        // and the loopback server.
        for (const char *name : {"all_proxy", "ALL_PROXY"}) // no proxy between us and loopback
            qunsetenv(name);
        certs = nettest::certificateFolder();
        // An assertion in SetUp ends the test when the certificates could not be made.
        ASSERT_FALSE(certs.isEmpty()) << "openssl and python3 are needed";
        ASSERT_TRUE(inbox.isValid() && files.isValid());
        context.ui = &ui;
        context.projectFolder = files.path();
    }

    // Starts a server that writes what it receives into inbox.
    std::unique_ptr<LoopbackServer> startServer(bool offerTls = true)
    {
        // "--plain" makes the server offer no STARTTLS; by default it offers STARTTLS with the
        // shared certificates.
        QStringList args = {QStringLiteral("smtp"), inbox.path(), QStringLiteral("--tls"), certs};
        if (!offerTls)
            args << QStringLiteral("--plain");
        auto server = std::make_unique<LoopbackServer>(args);
        EXPECT_TRUE(server->isRunning()) << server->error().toStdString();
        return server;
    }

    QJsonObject received(int n)
    {
        // received(1) reads "1.json" from inbox and gives an empty object when that message never
        // arrived.
        QFile f(QDir(inbox.path()).filePath(QStringLiteral("%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    bool send(int port, const QString &recipient, const QString &subject, const QString &body,
              const QString &fileName, const QString &caFile)
    {
        // Host and sender carry spaces around them, and the recorded sender shows they are
        // trimmed; the password is non-ASCII and must be recorded exactly as sent.
        return scriptSendMail(context, caFile, QStringLiteral(" 127.0.0.1 "),
                              QStringLiteral("mailer"), QStringLiteral("pässword"), port,
                              QStringLiteral(" sender@x.test "), recipient, subject, body,
                              fileName);
    }

    QString certs;
    QTemporaryDir inbox;
    QTemporaryDir files;
    platform::RecordingUiServices ui;
    LibraryContext context;
};

TEST_F(Mail, ArrivesOverStartTlsWithRecipientsSubjectBodyAndAttachments)
{
    auto server = startServer();
    ASSERT_TRUE(server->isRunning());
    QFile a(files.filePath(QStringLiteral("счёт.txt")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("invoice\r\n");
    a.close();
    QFile b(files.filePath(QStringLiteral("data.bin")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The bytes include ".\r\n.\r\n", the SMTP end-of-data line, and must still arrive intact
    // inside the attachment.
    b.write(QByteArray("\x00\x01\xff.\r\n.\r\n", 9));
    b.close();
    // Attachment names are CRLF-separated: a relative name found in the project folder, an
    // absolute path, and a missing file that is skipped without any message.
    const QString fileNames = QStringLiteral("счёт.txt\r\n%1\r\nmissing.txt\r\n")
                                  .arg(files.filePath(QStringLiteral("data.bin")));

    // The body also holds a line made of a single dot, which must arrive unchanged.
    const QString body = QStringLiteral("Здравствуйте!\n.\nСчёт во вложении.");
    ASSERT_TRUE(send(server->port(), QStringLiteral("a@x.test; nobody; c@y.test"),
                     QStringLiteral("  Счёт №5 — оплата  "), body, fileNames, nettest::caFile()))
        << ui.texts().join('\n').toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());

    const QJsonObject m = received(1);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("sender@x.test"));
    EXPECT_EQ(m[QStringLiteral("recipients")].toArray(),
              QJsonArray({QStringLiteral("a@x.test"), QStringLiteral("c@y.test")}));
    EXPECT_EQ(m[QStringLiteral("user")].toString(), QStringLiteral("mailer"));
    EXPECT_EQ(m[QStringLiteral("password")].toString(), QStringLiteral("pässword"));
    // The session must have used TLS, and not version 1.1.
    EXPECT_TRUE(m[QStringLiteral("tls")].toString().startsWith(QStringLiteral("TLSv1.")));
    EXPECT_NE(m[QStringLiteral("tls")].toString(), QStringLiteral("TLSv1.1"));
    // The subject arrives without its surrounding spaces.
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Счёт №5 — оплата"));
    EXPECT_EQ(m[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(m[QStringLiteral("body_charset")].toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(m[QStringLiteral("body_encoding")].toString(), QStringLiteral("8bit"));
    EXPECT_EQ(m[QStringLiteral("body")].toString().toStdString(), body.toStdString());
    const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("счёт.txt"));
    EXPECT_EQ(
        QByteArray::fromBase64(attachments[0][QStringLiteral("content")].toString().toLatin1()),
        "invoice\r\n");
    EXPECT_EQ(attachments[1][QStringLiteral("filename")].toString(), QStringLiteral("data.bin"));
    EXPECT_EQ(
        QByteArray::fromBase64(attachments[1][QStringLiteral("content")].toString().toLatin1()),
        QByteArray("\x00\x01\xff.\r\n.\r\n", 9));
}

TEST_F(Mail, WithoutAttachmentsIsPlainText)
{
    auto server = startServer();
    ASSERT_TRUE(server->isRunning());
    ASSERT_TRUE(send(server->port(), QStringLiteral("one@x.test"), QStringLiteral("Hello"),
                     QStringLiteral("Plain"), QString(), nettest::caFile()))
        << ui.texts().join('\n').toStdString();
    const QJsonObject m = received(1);
    EXPECT_EQ(m[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Hello"));
    // The plain body arrives with a trailing newline added.
    EXPECT_EQ(m[QStringLiteral("body")].toString(), QStringLiteral("Plain\n"));
}

TEST_F(Mail, AnUnverifiedServerIsRefusedUnlessAllowed)
{
    auto server = startServer();
    ASSERT_TRUE(server->isRunning());
    // The system's store does not know the test's authority.
    EXPECT_FALSE(send(server->port(), QStringLiteral("one@x.test"), QStringLiteral("s"),
                      QStringLiteral("b"), QString(), QString()));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_FALSE(ui.messages[0].text.isEmpty());
    EXPECT_TRUE(received(1).isEmpty());

    // With smtpAllowUnverified the same send goes through and the server records the message.
    context.smtpAllowUnverified = true;
    EXPECT_TRUE(send(server->port(), QStringLiteral("one@x.test"), QStringLiteral("s"),
                     QStringLiteral("b"), QString(), QString()))
        << ui.texts().join('\n').toStdString();
    EXPECT_FALSE(received(1).isEmpty());
}

TEST_F(Mail, AServerWithoutStartTlsGetsNothing)
{
    auto server = startServer(false);
    ASSERT_TRUE(server->isRunning());
    // Even with unverified servers allowed, a server that offers no STARTTLS receives nothing, and
    // one error message is shown.
    context.smtpAllowUnverified = true;
    EXPECT_FALSE(send(server->port(), QStringLiteral("one@x.test"), QStringLiteral("s"),
                      QStringLiteral("b"), QString(), nettest::caFile()));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(received(1).isEmpty());
}

} // namespace
