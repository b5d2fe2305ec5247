#pragma once

// The two SMS gateway clients offered to scripts: TTurboSmsUa speaks SOAP 1.1 to the TurboSMS
// service, TClickatellCom posts forms to Clickatell's HTTP interface. Their addresses come
// from settings.ini, section [Services] (TurboSmsUrl, ClickatellUrl).

#include "LibNetwork.h"
#include "LibraryHandlers.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace script
{

struct LibraryContext;

// The services' own addresses, used when settings.ini names none.
QString turboSmsUrl(const LibraryContext &context);
QString clickatellUrl(const LibraryContext &context);

struct SoapResult {
    bool ok = false;
    QStringList values;     // the result, or the items of an array result
    QString exceptionClass; // when !ok: what kind of failure
    QString message;
};

// A SOAP 1.1 client for the TurboSMS interface. The endpoint comes from the service's WSDL
// document; the namespace is http://HOST/api/Turbo for the service's host.
class TurboSmsProxy
{
public:
    TurboSmsProxy(const QString &serviceUrl, const QString &caFile);
    // Reads the WSDL document and finds the endpoint of port ServiceSoap of service Service.
    SoapResult connect();
    SoapResult call(const QString &operation, const QList<QPair<QString, QString>> &arguments);
    QString endpoint() const { return m_endpoint; }
    QString serviceNamespace() const { return m_namespace; }

private:
    HttpClient m_http; // keeps the session cookie of the service
    QString m_serviceUrl;
    QString m_namespace;
    QString m_endpoint;
};

// The SOAP envelope of a call, and the result read from an answer.
QByteArray soapRequest(const QString &ns, const QString &operation,
                       const QList<QPair<QString, QString>> &arguments);
SoapResult soapAnswer(const QByteArray &xml, const QString &operation);

class TurboSmsUa : public QObject
{
    Q_OBJECT
public:
    TurboSmsUa(const LibraryContext &context, const QString &caFile, QObject *parent = nullptr);
    ~TurboSmsUa() override;

    QString auth(const QString &login, const QString &password);
    QString sendSms(const QString &sender, const QString &phoneNumber, const QString &text);
    QString balance();
    QString messageStatus(const QString &messageId);
    bool connected() const { return m_connected; }

private:
    QString fail(const QString &pattern, const SoapResult &r) const;
    SoapResult call(const QString &operation, const QList<QPair<QString, QString>> &arguments);

    const LibraryContext &m_context;
    QString m_caFile;
    std::unique_ptr<TurboSmsProxy> m_proxy;
    bool m_connected = false;
};

class ClickatellCom : public QObject
{
    Q_OBJECT
public:
    ClickatellCom(const QString &baseUrl, const QString &caFile, QObject *parent = nullptr);

    // The service's answer, or false with error set when the request failed.
    bool post(const QString &path, const QStringList &fields, QString *answer, QString *error);
    static QStringList sendSmsFields(const QString &login, const QString &password,
                                     const QString &apiId, const QString &phoneNumber,
                                     const QString &text, const QString &sender);

private:
    QString m_baseUrl;
    QString m_caFile;
};

// Registers TTurboSmsUa and TClickatellCom with their members.
QStringList registerSmsClasses(pascal::Engine &engine, const LibraryContext &context,
                               const QString &caFile = QString());

} // namespace script
