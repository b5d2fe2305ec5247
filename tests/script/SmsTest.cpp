/*
 * Tests the SOAP helpers on hand-built envelopes and requests, the default service addresses and
 * their overrides, and the two SMS script classes run against a loopback HTTP server. The Sms
 * fixture starts that server once for the suite and points each class at it through the context's
 * services map. It compiles every script body in a fresh engine and collects the output as text.
 * Failures the classes report go to the recording UI, so tests check both the written output and
 * ui.messages.
 */
#include "LibraryContext.h"
#include "LoopbackServers.h"
#include "SmsClients.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <gtest/gtest.h>

using namespace script;
using nettest::LoopbackServer;

namespace
{

TEST(Soap, AnswersAreReadAsResultsArraysOrFaults)
{
    // %1 in the envelope is replaced by each case's body element.
    const QByteArray envelope =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>%1</soap:Body>"
        "</soap:Envelope>";
    struct Case {
        const char *body;
        bool ok;
        QStringList values;
        QString exceptionClass;
    };
    // Entities in a plain result are decoded, ResultArray children become separate values, and an
    // empty response is ok with none; a Fault maps to ERemotableException and an unexpected
    // element maps to ESOAPDomConvertError.
    const Case cases[] = {
        {"<AuthResponse xmlns=\"http://x/api/Turbo\"><AuthResult>Да &amp; нет</AuthResult>"
         "</AuthResponse>",
         true,
         {QStringLiteral("Да & нет")},
         {}},
        {"<AuthResponse xmlns=\"http://x/api/Turbo\"><AuthResult><ResultArray>a</ResultArray>"
         "<ResultArray>b</ResultArray></AuthResult></AuthResponse>",
         true,
         {QStringLiteral("a"), QStringLiteral("b")},
         {}},
        {"<AuthResponse xmlns=\"http://x/api/Turbo\"/>", true, {}, {}},
        {"<soap:Fault><faultcode>soap:Server</faultcode><faultstring>No way</faultstring>"
         "</soap:Fault>",
         false,
         {},
         QStringLiteral("ERemotableException")},
        {"<Other/>", false, {}, QStringLiteral("ESOAPDomConvertError")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const SoapResult r =
            soapAnswer(QByteArray(envelope).replace("%1", c.body), QStringLiteral("Auth"));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.values, c.values);
        EXPECT_EQ(r.exceptionClass, c.exceptionClass);
    }
    // Input that is not well-formed XML is not ok either.
    EXPECT_FALSE(soapAnswer("<broken", QStringLiteral("Auth")).ok);
}

TEST(Soap, RequestsAreEscapedSoapEnvelopes)
{
    const QByteArray xml =
        soapRequest(QStringLiteral("http://h/api/Turbo"), QStringLiteral("SendSMS"),
                    {{QStringLiteral("text"), QStringLiteral("a < b & \"c\"")}});
    EXPECT_TRUE(xml.contains("<soap:Envelope")) << xml.toStdString();
    // The characters <, & and " in a parameter reach the envelope as entities inside the element
    // named after the parameter.
    EXPECT_TRUE(xml.contains("<SendSMS xmlns=\"http://h/api/Turbo\"><text>a &lt; b &amp; "
                             "&quot;c&quot;</text></SendSMS>"))
        << xml.toStdString();
}

TEST(Services, AddressesDefaultToThePublicOnes)
{
    LibraryContext context;
    EXPECT_EQ(turboSmsUrl(context), QStringLiteral("https://turbosms.in.ua"));
    EXPECT_EQ(clickatellUrl(context), QStringLiteral("https://api.clickatell.com"));
    // An entry in services overrides the default, and the trailing slash of the given address is
    // dropped.
    context.services.insert(QStringLiteral("turbosmsurl"), QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(turboSmsUrl(context), QStringLiteral("http://127.0.0.1:9"));
}

class Sms : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Clearing these variables keeps a proxy set in the environment from taking the requests
        // meant for the loopback server.
        for (const char *name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        server = new LoopbackServer({QStringLiteral("http")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
        // Pointing the context at the recording UI is what lets tests read the messages the
        // classes show.
        context.ui = &ui;
    }
    // Each call wraps the body in a program that declares T and C; EXPECT rather than ASSERT lets
    // it return the gathered output even when compiling or running fails.
    QString run(const QString &body)
    {
        pascal::Engine engine;
        registerLibraryTypes(engine);
        const QStringList errors = registerSmsClasses(engine, context);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        QString out;
        engine.setOutputHandler([&out](const QString &s) { out += s; });
        const QString source = QStringLiteral("var T: TTurboSmsUa; C: TClickatellCom;\nbegin\n") +
                               body + QStringLiteral("\nend.");
        EXPECT_TRUE(engine.compile(source)) << engine.error().message.toStdString();
        EXPECT_TRUE(engine.execute()) << engine.error().message.toStdString();
        return out;
    }

    static LoopbackServer *server;
    platform::RecordingUiServices ui;
    LibraryContext context;
};

LoopbackServer *Sms::server = nullptr;

TEST_F(Sms, TurboSmsSpeaksSoapAndConnectsOnlyAfterASuccessfulAuth)
{
    context.services.insert(QStringLiteral("TurboSmsUrl"), server->url(QString()));
    const QString out =
        run(QStringLiteral("T := TTurboSmsUa.Create;\n"
                           "WriteLn('[', T.GetBalance, ']');\n"
                           "WriteLn(T.Auth('user', 'wrong'), ' ', T.Connected);\n"
                           "WriteLn(T.Auth('user', 'secret'), ' ', T.Connected);\n"
                           "WriteLn(T.GetBalance);\n"
                           "WriteLn(T.SendSMS('Shop', '380501234567', 'Привет & <b>'));\n"
                           "WriteLn(T.SendSMS('Shop', 'one', 'x'));\n"
                           "WriteLn('[', T.SendSMS('Shop', 'three', 'x'), ']');\n"
                           "WriteLn('[', T.SendSMS('Shop', 'fault', 'x'), ']');\n"
                           "WriteLn(T.GetMessageStatus('77'));\n"
                           "T.Free;"));
    // GetBalance before Auth prints nothing and reports that Auth is needed. SendSMS echoes
    // sender, number and text back unescaped. 'three' prints nothing and shows no message, while
    // 'fault' prints nothing and reports the server's fault, so there are exactly two messages.
    EXPECT_EQ(out, QStringLiteral("[]\n"
                                  "Неверный логин или пароль FALSE\n"
                                  "Вы успешно авторизировались TRUE\n"
                                  "12.5\n"
                                  "Сообщения успешно отправлены,Shop|380501234567|Привет & <b>|\n"
                                  "Сообщения успешно отправлены\n"
                                  "[]\n"
                                  "[]\n"
                                  "Сообщение доставлено 77\n"));
    ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Ошибка получения баланса. \"Exception. There is no connection to "
                             "the service: call Auth first.\"."));
    EXPECT_EQ(ui.messages[1].text,
              QStringLiteral("Ошибка отправки SMS. \"ERemotableException. Server was unable to "
                             "process request\"."));
}

TEST_F(Sms, TurboSmsReportsAnUnreachableService)
{
    // The server lives only inside this block, so its port is closed by the time the script tries
    // to authorise.
    int closedPort = 0;
    {
        LoopbackServer once({QStringLiteral("http")});
        closedPort = once.port();
    }
    context.services.insert(QStringLiteral("TurboSmsUrl"),
                            QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(run(QStringLiteral("T := TTurboSmsUa.Create;\n"
                                 "WriteLn('[', T.Auth('user', 'secret'), '] ', T.Connected);")),
              QStringLiteral("[] FALSE\n"));
    // An unreachable service gives an empty Auth result, FALSE for Connected and one message
    // naming ESOAPHTTPException.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Ошибка авторизации: \"ESOAPHTTPException. ")))
        << ui.messages[0].text.toStdString();
}

TEST_F(Sms, ClickatellPostsFormsAndRaisesNetworkErrors)
{
    context.services.insert(QStringLiteral("ClickatellUrl"), server->url(QString()));
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    // The server echoes path, content type and form body. The & in the password becomes %26, the
    // Cyrillic text is sent as percent-encoded UTF-8 with + for the space, and from is added only
    // when a sender is passed.
    EXPECT_EQ(
        run(QStringLiteral("C := TClickatellCom.Create;\n"
                           "WriteLn(C.SendSMS('u', 'p&q', '7', '380501234567', 'Привет мир'));\n"
                           "WriteLn(C.SendSMS('u', 'p', '7', '1', 'x', 'Shop'));\n"
                           "WriteLn(C.GetBalance('u', 'p', '7'));\n"
                           "WriteLn(C.GetMessageStatus('u', 'p', '7', 'abc'));\n"
                           "C.Free;")),
        QStringLiteral("/http/sendmsg\n%1\nuser=u&password=p%26q&api_id=7&to=380501234567"
                       "&text=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82+%D0%BC%D0%B8%D1%80\n"
                       "/http/sendmsg\n%1\nuser=u&password=p&api_id=7&to=1&text=x&from=Shop\n"
                       "/http/getbalance\n%1\nuser=u&password=p&api_id=7\n"
                       "/http/querymsg\n%1\nuser=u&password=p&api_id=7&apimsgid=abc\n")
            .arg(form));

    // A base address whose path the server does not serve makes GetBalance raise into the script,
    // where it is caught.
    context.services.insert(QStringLiteral("ClickatellUrl"),
                            server->url(QStringLiteral("/nothing")));
    EXPECT_EQ(run(QStringLiteral("C := TClickatellCom.Create;\n"
                                 "try C.GetBalance('u', 'p', '7') except WriteLn('raised') end;")),
              QStringLiteral("raised\n"));
    // Unlike TTurboSmsUa, these failures are raised rather than shown, so no message is recorded.
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
