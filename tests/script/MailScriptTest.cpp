// Scripts read mail from a POP3 server on loopback (tests/fixtures/mail/pop3server.py) and
// messages are taken apart into texts and attachments.

#include "LoopbackServers.h"
#include "PacksHost.h"

#include "mail/MimeMessage.h"

#include <QDir>
#include <QFile>

using nettest::LoopbackServer;
using packstest::PacksHost;

namespace
{

// The fixtures are found under the source folder compiled into the tests; the environment variable
// that serversScript reads is not consulted here.
QString mailFixtures()
{
    return QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/tests/fixtures/mail");
}

// A copy of the fixture mailbox that the server may change, with the server on it.
struct Mailbox {
    // Both messages are copied first, so the server's deletions change only the copy. The server
    // gets the mailbox folder, TLS with the shared certificate folder, then any extra options such
    // as "--implicit" or "--silent".
    explicit Mailbox(const QString &folder, const QStringList &options = {})
    {
        QDir().mkpath(folder + "/mailbox");
        for (const char *name : {"1.eml", "2.eml"})
            QFile::copy(mailFixtures() + "/mailbox/" + QLatin1String(name),
                        folder + "/mailbox/" + QLatin1String(name));
        log = folder + "/commands.log";
        server = std::make_unique<LoopbackServer>(
            mailFixtures() + "/pop3server.py",
            QStringList{folder + "/mailbox", "--tls", nettest::certificateFolder()} + options);
    }
    // Returns the lines of the log the server writes, skipping empty lines, or an empty list when
    // there is no log yet.
    QStringList commands() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString log;
    // Held by pointer so that a test can reset it and end the server in the middle of a script
    // session.
    std::unique_ptr<LoopbackServer> server;
};

} // namespace

TEST(ScriptMail, MessagesAreCountedReadSavedAndDeleted)
{
    ASSERT_FALSE(nettest::caFile().isEmpty()) << "openssl and python3 are needed";
    // The same script runs once for each TLS mode, each time with a fresh pack host and a fresh
    // copy of the mailbox.
    for (const QString security : {"explicit", "implicit"}) {
        SCOPED_TRACE(security.toStdString());
        PacksHost p("mail.pas");
        ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
        Mailbox box(p.dir.filePath("server"),
                    security == "implicit" ? QStringList{"--implicit"} : QStringList{});
        ASSERT_TRUE(box.server->isRunning()) << box.server->error().toStdString();

        // ReadMailbox gets the port, the CA file, the folder for saved attachments and the mode,
        // and returns one " | "-separated report covering connect, headers, parts, saving,
        // deleting and closing.
        const QString result =
            p.call("ReadMailbox", {box.server->port(), nettest::caFile(), p.dir.path(), security});
        EXPECT_EQ(result, "connected 2 [Grüße aus Köln 0]"
                          " | Grüße aus Köln | Jürgen Müller <juergen@example.test>"
                          " | reader@example.test, second@example.test Reader | 2026-12-01 | 3"
                          " | text/plain: Schöne Grüße, zweite Hälfte/.Zeile mit Punkt"
                          " | text/html: <p>Schöne Grüße</p>"
                          " | saved data.bin"
                          " | Café ouvert: Le café est ouvert./Deuxième ligne 0 [0]"
                          " | deleted | No message 1."
                          " | closed");
        // The sender's "../../" stays out: the file lands in the folder the script named.
        QFile saved(p.dir.filePath("data.bin")), expected(mailFixtures() + "/attachment.bin");
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), expected.readAll());

        // DELE was sent and QUIT committed it; the password never reached the log in clear.
        const QStringList commands = box.commands();
        // QUIT must be the last command. STLS appears only in explicit mode, because an implicit
        // connection is encrypted from the start.
        EXPECT_TRUE(commands.contains("DELE 1")) << commands.join(", ").toStdString();
        EXPECT_EQ(commands.value(commands.size() - 1), "QUIT");
        EXPECT_EQ(commands.contains("STLS"), security == "explicit");
        // Only the first message was deleted; the second stays in the server's copy.
        EXPECT_FALSE(QFile::exists(p.dir.filePath("server/mailbox/1.eml")));
        EXPECT_TRUE(QFile::exists(p.dir.filePath("server/mailbox/2.eml")));
    }
}

TEST(ScriptMail, LoginAndTlsFailuresAreCatchableErrors)
{
    ASSERT_FALSE(nettest::caFile().isEmpty()) << "openssl and python3 are needed";
    PacksHost p("mail.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    Mailbox box(p.dir.filePath("server"));
    ASSERT_TRUE(box.server->isRunning()) << box.server->error().toStdString();
    const int port = box.server->port();

    struct Case {
        QString password, security, caFile;
        QString expected; // the start of the script's result
    };
    // Each expected text is a prefix of the result.
    const Case cases[] = {
        {"wrong", "explicit", nettest::caFile(), "[AUTH] Invalid user name or password."},
        {"s3cret", "explicit", nettest::caFile(), "connected"},
        // No authority to check the server's certificate against: refused, never trusted.
        {"s3cret", "explicit", "", "The secure connection to the mail server failed: "},
        // Implicit TLS against a server that starts in plain text.
        {"s3cret", "implicit", nettest::caFile(), "The secure connection to the mail server"},
        // Plain text is allowed to this machine; this server asks for TLS before the password.
        {"s3cret", "none", "", "[PRIVACYREQUIRED] Secure the connection first."},
    };
    // "still connected" must appear exactly for the successful case, and the password must never
    // appear in a result or, after the loop, in the server's log.
    for (const Case &c : cases) {
        const QString result = p.call("TryConnect", {port, c.caFile, c.password, c.security});
        EXPECT_TRUE(result.startsWith(c.expected))
            << c.security.toStdString() << ": " << result.toStdString();
        EXPECT_EQ(result.contains("still connected"), c.expected == "connected")
            << result.toStdString();
        EXPECT_FALSE(result.contains("s3cret")) << result.toStdString();
    }
    EXPECT_FALSE(box.commands().join('\n').contains("s3cret"));
    EXPECT_EQ(p.call("TryRemoteWithoutTls"),
              "The mail server must be reached over TLS: without it the password would travel "
              "in the clear.");
}

TEST(ScriptMail, AServerThatGoesAwayOrNeverAnswersEndsInAnError)
{
    ASSERT_FALSE(nettest::caFile().isEmpty()) << "openssl and python3 are needed";
    PacksHost p("mail.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    {
        Mailbox box(p.dir.filePath("gone"));
        ASSERT_TRUE(box.server->isRunning()) << box.server->error().toStdString();
        // ConnectAndKeep leaves the connection open inside the script and reports two messages;
        // resetting the pointer then ends the server under it.
        EXPECT_EQ(p.call("ConnectAndKeep", {box.server->port(), nettest::caFile()}), "2");
        box.server.reset();
        EXPECT_EQ(p.call("UseKeptAfterServerEnds"),
                  "The mail server closed the connection. | disconnected");
    }
    // With "--silent" the server is running but does not answer, so the attempt ends in the
    // script's 2000 ms timeout error.
    Mailbox silent(p.dir.filePath("silent"), {"--silent"});
    ASSERT_TRUE(silent.server->isRunning());
    EXPECT_EQ(
        p.call("TryConnect", {silent.server->port(), nettest::caFile(), "s3cret", "explicit"}),
        "The mail server did not answer within 2000 ms.");
}

TEST(MimeMessage, PartsHeadersAndCharsetsAreDecoded)
{
    // Each part is listed as "kind type name-or-text": attachments show their file name and raw
    // data read as Latin-1, text parts show their decoded text.
    struct Case {
        const char *name;
        QByteArray raw;
        QString subject, body;
        QStringList parts; // "kind type name-or-text"
    };
    // Cases: two adjacent encoded words in different charsets join as "À la" + " carte", with the
    // whitespace between them dropped as RFC 2047 requires; a Windows path in the attachment name
    // is cut to "a.pdf", and the body stays empty because the whole message is that part; an
    // undeclared 8-bit byte is read as Latin-1, 0xE9 giving é; a message without a blank line has
    // an empty body.
    const Case cases[] = {
        {"encoded words in two charsets",
         "Subject: =?ISO-8859-1?Q?=C0_la?= =?UTF-8?B?IGNhcnRl?=\r\n\r\nplain\r\n",
         "À la carte",
         "plain\r\n",
         {}},
        {"single attachment at the top",
         "Subject: x\r\nContent-Type: application/pdf; name=\"C:\\\\temp\\\\a.pdf\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n",
         "x",
         "",
         {"attachment application/pdf a.pdf %PDF"}},
        {"undeclared 8-bit text", "Subject: y\r\n\r\ncaf\xe9\r\n", "y", "café\r\n", {}},
        {"windows code page",
         "Subject: z\r\nContent-Type: text/plain; charset=windows-1251\r\n\r\n\xcf\xf0\xe8\r\n",
         "z",
         "При\r\n",
         {}},
        {"header only", "Subject: only\r\nFrom: a@b.test\r\n", "only", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::mail::ReceivedMessage m;
        QString error;
        ASSERT_TRUE(platform::mail::ParseMessage(c.raw, &m, &error)) << error.toStdString();
        EXPECT_EQ(m.subject, c.subject);
        EXPECT_EQ(m.body, c.body);
        QStringList parts;
        for (const platform::mail::MailPart &part : m.parts)
            parts << QString("%1 %2 %3")
                         .arg(part.isAttachment ? "attachment" : "text", part.contentType,
                              part.isAttachment
                                  ? part.fileName + " " + QString::fromLatin1(part.data)
                                  : part.text);
        EXPECT_EQ(parts, c.parts);
    }
    // Only the last path component survives, whether separated by backslashes or slashes, and the
    // control character is dropped; ".." alone gives an empty name.
    EXPECT_EQ(platform::mail::SafeFileName("..\\..\\x/../evil\x01.txt"), "evil.txt");
    EXPECT_EQ(platform::mail::SafeFileName(".."), "");
}
