/*
 * Provides two SMS clients for scripts. The SOAP client fetches the service's description and
 * finds its endpoint there, then posts envelopes built by soapRequest and reads each answer into a
 * SoapResult with soapAnswer. TurboSmsUa makes a new proxy on every Auth and turns a failure into
 * an on-screen message and an empty result. ClickatellCom posts form fields to fixed paths, using
 * a new HTTP client for each call, and raises its network errors in the script. Both base
 * addresses come from the context's service settings or built-in defaults, with spaces and
 * trailing slashes trimmed.
 */
#include "SmsClients.h"

#include "LibraryContext.h"
#include "ui/UiServices.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace script
{

namespace
{

// Auth marks the session connected only when the answer equals this text exactly.
const QString authSucceeded = QStringLiteral("Вы успешно авторизировались");

QString trimmedUrl(QString url)
{
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

SoapResult failure(const QString &exceptionClass, const QString &message)
{
    // Callers tell a SOAP fault from a transport failure by exceptionClass.
    SoapResult r;
    r.exceptionClass = exceptionClass;
    r.message = message;
    return r;
}

// The endpoint named by port `port` of service `service` in a WSDL document.
QString wsdlEndpoint(const QByteArray &wsdl, const QString &service, const QString &port)
{
    // Element names are compared without their prefixes, so the first address element inside the
    // matching port is taken, whatever its prefix.
    QXmlStreamReader r(wsdl);
    bool inService = false;
    bool inPort = false;
    // A parse error ends the loop the same way the end of input does, which gives an empty
    // endpoint.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == QLatin1String("service"))
                inService = r.attributes().value(QLatin1String("name")) == service;
            else if (inService && name == QLatin1String("port"))
                inPort = r.attributes().value(QLatin1String("name")) == port;
            else if (inService && inPort && name == QLatin1String("address"))
                return r.attributes().value(QLatin1String("location")).toString().trimmed();
        } else if (r.isEndElement()) {
            // Closing a service or port clears its flag, so an address found under another port
            // afterwards never counts.
            if (r.name() == QLatin1String("service"))
                inService = false;
            else if (r.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    return QString();
}

} // namespace

QString turboSmsUrl(const LibraryContext &context)
{
    // A configured address wins over the built-in default, and either one is trimmed the same way.
    return trimmedUrl(
        context.service(QStringLiteral("TurboSmsUrl"), QStringLiteral("https://turbosms.in.ua")));
}

QString clickatellUrl(const LibraryContext &context)
{
    return trimmedUrl(context.service(QStringLiteral("ClickatellUrl"),
                                      QStringLiteral("https://api.clickatell.com")));
}

QByteArray soapRequest(const QString &ns, const QString &operation,
                       const QList<QPair<QString, QString>> &arguments)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    const QString envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    w.writeNamespace(envelope, QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                     QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    // Example: operation Auth with login and password gives Envelope, then Body, then an Auth
    // element carrying ns as its default namespace, holding login and password text elements.
    w.writeStartElement(envelope, QStringLiteral("Envelope"));
    w.writeStartElement(envelope, QStringLiteral("Body"));
    // The operation declares the interface's namespace as the default of its arguments.
    w.writeStartElement(operation);
    w.writeDefaultNamespace(ns);
    for (const auto &[name, value] : arguments)
        w.writeTextElement(name, value);
    // The three end elements close the operation, Body and Envelope, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

SoapResult soapAnswer(const QByteArray &xml, const QString &operation)
{
    QXmlStreamReader r(xml);
    // Example: operation GetCreditBalance looks for GetCreditBalanceResult and takes note of
    // GetCreditBalanceResponse.
    const QString resultName = operation + QStringLiteral("Result");
    bool sawResponse = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // A Fault anywhere ends the scan. Its faultstring, or empty text when there is none, comes
        // back as a remote exception.
        if (r.name() == QLatin1String("Fault")) {
            QString text;
            while (!r.atEnd() && !(r.isEndElement() && r.name() == QLatin1String("Fault"))) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("faultstring"))
                    text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            return failure(QStringLiteral("ERemotableException"), text);
        }
        // If a response element is seen but its result element never appears, the service returned
        // nil.
        if (r.name() == QString(operation + QStringLiteral("Response")))
            sawResponse = true;
        if (r.name() != resultName)
            continue;
        SoapResult result;
        result.ok = true;
        QString text;
        // depth counts the open elements inside the result, starting at 1 for the result itself,
        // so only text directly inside it is kept.
        int depth = 1;
        while (!r.atEnd() && depth > 0) {
            r.readNext();
            if (r.isStartElement()) {
                // readElementText consumes a ResultArray's end element, so depth is not raised for
                // it. Example: two ResultArray children holding a and b give the values a and b.
                if (r.name() == QLatin1String("ResultArray")) {
                    result.values << r.readElementText(QXmlStreamReader::IncludeChildElements);
                    continue;
                }
                ++depth;
            } else if (r.isEndElement()) {
                --depth;
            } else if (r.isCharacters() && depth == 1) {
                text += r.text();
            }
        }
        // A result without ResultArray children gives its direct text, possibly empty, as its one
        // value.
        if (result.values.isEmpty())
            result.values << text;
        return result;
    }
    // A parse error is reported only when neither a Fault nor a result came before it.
    if (r.hasError())
        return failure(QStringLiteral("ESOAPDomConvertError"), r.errorString());
    if (sawResponse) { // a result of nil
        SoapResult result;
        result.ok = true;
        return result;
    }
    return failure(QStringLiteral("ESOAPDomConvertError"),
                   QStringLiteral("The answer holds no result of %1.").arg(operation));
}

TurboSmsProxy::TurboSmsProxy(const QString &serviceUrl, const QString &caFile)
    : m_serviceUrl(trimmedUrl(serviceUrl))
{
    m_http.setCaFile(caFile);
    m_http.setTimeouts(5000, 10000);
    m_namespace = QStringLiteral("http://%1/api/Turbo").arg(QUrl(m_serviceUrl).host());
}

SoapResult TurboSmsProxy::connect()
{
    // Every connect fetches the description again. A failed fetch, or a description without the
    // ServiceSoap port of Service, returns before m_endpoint is set.
    const HttpResponse r = m_http.get(m_serviceUrl + QStringLiteral("/api/wsdl.html"));
    if (!r.ok)
        return failure(QStringLiteral("ESOAPHTTPException"), r.error);
    const QString location =
        wsdlEndpoint(r.body, QStringLiteral("Service"), QStringLiteral("ServiceSoap"));
    if (location.isEmpty())
        return failure(QStringLiteral("ESOAPHTTPException"),
                       QStringLiteral("The service description names no address of ServiceSoap."));
    QUrl endpoint(location);
    const QUrl service(m_serviceUrl);
    // The service is reached over TLS when its address says so, even where its description
    // still names plain HTTP.
    if (service.scheme() == QLatin1String("https") && endpoint.scheme() == QLatin1String("http") &&
        endpoint.host() == service.host()) {
        endpoint.setScheme(QStringLiteral("https"));
        if (endpoint.port() == 80)
            endpoint.setPort(-1);
    }
    m_endpoint = endpoint.toString();
    SoapResult ok;
    ok.ok = true;
    return ok;
}

SoapResult TurboSmsProxy::call(const QString &operation,
                               const QList<QPair<QString, QString>> &arguments)
{
    // Before each post, the SOAPAction header is set to the namespace, a slash and the operation,
    // in quotes.
    m_http.setHeaders(
        {"SOAPAction: \"" + (m_namespace + QLatin1Char('/') + operation).toUtf8() + "\""});
    const HttpResponse r = m_http.post(m_endpoint, soapRequest(m_namespace, operation, arguments),
                                       "text/xml; charset=utf-8");
    if (r.ok)
        return soapAnswer(r.body, operation);
    // A SOAP fault comes with status 500. Its body is returned only when it parses as a real
    // fault; otherwise the HTTP error text is used.
    if (r.status == 500 && !r.errorBody.isEmpty()) {
        const SoapResult fault = soapAnswer(r.errorBody, operation);
        if (!fault.ok && fault.exceptionClass == QLatin1String("ERemotableException"))
            return fault;
    }
    return failure(QStringLiteral("ESOAPHTTPException"), r.error);
}

TurboSmsUa::TurboSmsUa(const LibraryContext &context, const QString &caFile, QObject *parent)
    : QObject(parent), m_context(context), m_caFile(caFile)
{
}

TurboSmsUa::~TurboSmsUa() = default;

QString TurboSmsUa::fail(const QString &pattern, const SoapResult &r) const
{
    QString text = pattern;
    // Every %s in the pattern becomes the exception class, a full stop and the message.
    text.replace(QLatin1String("%s"), r.exceptionClass + QStringLiteral(". ") + r.message);
    // The message is shown only when the context has a UI. The empty string returned is what the
    // script gets as its result.
    if (m_context.ui)
        m_context.ui->showMessage(text);
    return QString();
}

SoapResult TurboSmsUa::call(const QString &operation,
                            const QList<QPair<QString, QString>> &arguments)
{
    // Without an earlier Auth no request is sent; the caller shows this failure through fail like
    // any other.
    if (!m_proxy)
        return failure(QStringLiteral("Exception"),
                       QStringLiteral("There is no connection to the service: call Auth first."));
    return m_proxy->call(operation, arguments);
}

QString TurboSmsUa::auth(const QString &login, const QString &password)
{
    const QString pattern = QStringLiteral("Ошибка авторизации: \"%s\".");
    // Every Auth starts a new session.
    m_proxy = std::make_unique<TurboSmsProxy>(turboSmsUrl(m_context), m_caFile);
    SoapResult r = m_proxy->connect();
    if (!r.ok)
        return fail(pattern, r);
    r = call(QStringLiteral("Auth"),
             {{QStringLiteral("login"), login}, {QStringLiteral("password"), password}});
    if (!r.ok)
        return fail(pattern, r);
    // The first value is the service's answer text. It goes back to the script whether or not it
    // means success.
    const QString answer = r.values.value(0);
    if (answer == authSucceeded)
        m_connected = true;
    return answer;
}

QString TurboSmsUa::sendSms(const QString &sender, const QString &phoneNumber, const QString &text)
{
    // wappush is always sent empty.
    const SoapResult r =
        call(QStringLiteral("SendSMS"), {{QStringLiteral("sender"), sender},
                                         {QStringLiteral("destination"), phoneNumber},
                                         {QStringLiteral("text"), text},
                                         {QStringLiteral("wappush"), QString()}});
    if (!r.ok)
        return fail(QStringLiteral("Ошибка отправки SMS. \"%s\"."), r);
    // One value is returned as it is and two are joined with a comma; no values, or more than two,
    // give an empty string.
    if (r.values.size() == 1)
        return r.values[0];
    if (r.values.size() == 2)
        return r.values[0] + QLatin1Char(',') + r.values[1];
    return QString();
}

QString TurboSmsUa::balance()
{
    const SoapResult r = call(QStringLiteral("GetCreditBalance"), {});
    if (!r.ok)
        return fail(QStringLiteral("Ошибка получения баланса. \"%s\"."), r);
    // value(0) gives empty text for a nil result.
    return r.values.value(0);
}

QString TurboSmsUa::messageStatus(const QString &messageId)
{
    const SoapResult r =
        call(QStringLiteral("GetMessageStatus"), {{QStringLiteral("MessageId"), messageId}});
    if (!r.ok)
        return fail(QStringLiteral("Ошибка получения статуса сообщения. \"%s\"."), r);
    return r.values.value(0);
}

ClickatellCom::ClickatellCom(const QString &baseUrl, const QString &caFile, QObject *parent)
    : QObject(parent), m_baseUrl(trimmedUrl(baseUrl)), m_caFile(caFile)
{
}

bool ClickatellCom::post(const QString &path, const QStringList &fields, QString *answer,
                         QString *error)
{
    // With a new client for each call, no CA file, header or other state carries over from one
    // call to the next.
    HttpClient http; // a client of its own for every call
    http.setCaFile(m_caFile);
    const HttpResponse r =
        http.post(m_baseUrl + path, formEncode(fields), "application/x-www-form-urlencoded");
    // Only transport and HTTP failures are errors here; any answer body counts as success.
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    *answer = decodedBody(r);
    return true;
}

QStringList ClickatellCom::sendSmsFields(const QString &login, const QString &password,
                                         const QString &apiId, const QString &phoneNumber,
                                         const QString &text, const QString &sender)
{
    // Fields are name=value pairs in this order, and formEncode turns them into the request body.
    QStringList fields = {QStringLiteral("user=") + login, QStringLiteral("password=") + password,
                          QStringLiteral("api_id=") + apiId, QStringLiteral("to=") + phoneNumber,
                          QStringLiteral("text=") + text};
    // from is added only when the sender is not empty.
    if (!sender.isEmpty())
        fields << QStringLiteral("from=") + sender;
    return fields;
}

QStringList registerSmsClasses(pascal::Engine &engine, const LibraryContext &context,
                               const QString &caFile)
{
    // The context is captured by address, so it must outlive every later Create of either class.
    const LibraryContext *ctx = &context;
    auto turbo = [](pascal::Call &c) -> TurboSmsUa & {
        // Every member except Create first checks that the called object is a TurboSmsUa before
        // using it.
        auto *o = qobject_cast<TurboSmsUa *>(c.self());
        if (!o)
            c.raise(QStringLiteral("The object is not a TTurboSmsUa."));
        return *o;
    };
    // Free and Destroy are TObject's own.
    const MemberHandler turboMembers[] = {
        {"Create", [ctx, caFile](pascal::Call &c) { c.setCreated(new TurboSmsUa(*ctx, caFile)); }},
        {"Auth",
         [turbo](pascal::Call &c) {
             c.setStringResult(turbo(c).auth(c.stringArg(0), c.stringArg(1)));
         }},
        {"SendSMS",
         [turbo](pascal::Call &c) {
             c.setStringResult(turbo(c).sendSms(c.stringArg(0), c.stringArg(1), c.stringArg(2)));
         }},
        {"GetBalance", [turbo](pascal::Call &c) { c.setStringResult(turbo(c).balance()); }},
        {"GetMessageStatus",
         [turbo](pascal::Call &c) { c.setStringResult(turbo(c).messageStatus(c.stringArg(0))); }},
        {"Connected", [turbo](pascal::Call &c) { c.setBoolResult(turbo(c).connected()); }},
    };
    QStringList errors =
        registerClassMembers(engine, "TTurboSmsUa", turboMembers, &TurboSmsUa::staticMetaObject);

    auto clickatell = [](pascal::Call &c) -> ClickatellCom & {
        auto *o = qobject_cast<ClickatellCom *>(c.self());
        if (!o)
            c.raise(QStringLiteral("The object is not a TClickatellCom."));
        return *o;
    };
    // Network and HTTP errors reach the script; the service's own error answers are results.
    auto post = [clickatell](pascal::Call &c, const char *path, const QStringList &fields) {
        QString answer;
        QString error;
        // On failure the error text is raised in the script; otherwise the service's answer
        // becomes the string result.
        if (!clickatell(c).post(QString::fromLatin1(path), fields, &answer, &error))
            c.raise(error);
        c.setStringResult(answer);
    };
    const MemberHandler clickatellMembers[] = {
        {"Create",
         [ctx, caFile](pascal::Call &c) {
             c.setCreated(new ClickatellCom(clickatellUrl(*ctx), caFile));
         }},
        {"SendSMS",
         [post](pascal::Call &c) {
             // The sixth argument, the sender, is optional; without it no from field is sent.
             post(c, "/http/sendmsg",
                  ClickatellCom::sendSmsFields(c.stringArg(0), c.stringArg(1), c.stringArg(2),
                                               c.stringArg(3), c.stringArg(4),
                                               c.count() > 5 ? c.stringArg(5) : QString()));
         }},
        {"GetBalance",
         [post](pascal::Call &c) {
             post(c, "/http/getbalance",
                  {QStringLiteral("user=") + c.stringArg(0),
                   QStringLiteral("password=") + c.stringArg(1),
                   QStringLiteral("api_id=") + c.stringArg(2)});
         }},
        {"GetMessageStatus",
         [post](pascal::Call &c) {
             post(c, "/http/querymsg",
                  {QStringLiteral("user=") + c.stringArg(0),
                   QStringLiteral("password=") + c.stringArg(1),
                   QStringLiteral("api_id=") + c.stringArg(2),
                   QStringLiteral("apimsgid=") + c.stringArg(3)});
         }},
    };
    // The registration problems of both classes are returned together, those of TClickatellCom
    // after those of TTurboSmsUa.
    errors += registerClassMembers(engine, "TClickatellCom", clickatellMembers,
                                   &ClickatellCom::staticMetaObject);
    return errors;
}

} // namespace script
