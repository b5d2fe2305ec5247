// POP3 and received messages for scripts. A failed command raises a script error carrying
// the server's own reply, so scripts catch it with try/except as they would any other; the
// password is only ever sent to the server, never shown in an error.

#include "HostMail.h"

#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "mail/MimeMessage.h"
#include "mail/Pop3Client.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QDir>
#include <QFileInfo>

namespace script
{

namespace
{

using pascal::Call;
using platform::mail::MailAddress;
using platform::mail::MailPart;
using platform::mail::Pop3Security;

// Both ports are known to the UseTLS setter, which moves the port between them only while it still
// holds one of these two values; any other port a script set is left alone.
constexpr int plainPort = 110;
constexpr int implicitTlsPort = 995;

// The script's TIdUseTLS values, in their declared order.
enum UseTls { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };

// Turns message text into lines for a script string list. CRLF is replaced before lone CR, because
// the other order would turn each CRLF into two breaks and add an empty line. For example,
// "a\r\nb\rc\n" gives ["a","b","c"]: one trailing empty piece is dropped so a final newline adds
// no line. Empty text gives no lines at all, not one empty line.
QStringList linesOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Wraps one mail address by value for scripts; the TIdEMailAddressItem members read and write its
// fields directly.
class AddressObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    MailAddress address;
};

// Holds its address items as QObject children of the list, so they go away with the list.
class AddressListObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<AddressObject *> items;

    // Replaces the whole list: the earlier item objects are deleted rather than reused, then one
    // new child is made for each address, in order.
    void set(const QList<MailAddress> &addresses)
    {
        qDeleteAll(items);
        items.clear();
        for (const MailAddress &a : addresses) {
            auto *item = new AddressObject(this);
            item->address = a;
            items << item;
        }
    }
};

// Base of every part handed to scripts; it keeps its own copy of the parsed part that the part
// members read.
class MessagePartObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    MailPart part;
};

// The body string list is a child of the text part, and MessageObject::fill loads it from the
// part's text.
class TextPartObject : public MessagePartObject
{
    Q_OBJECT
public:
    explicit TextPartObject(QObject *parent)
        : MessagePartObject(parent), body(pascal::createStringList(this))
    {
    }
    QObject *body;
};

// A separate type so that scripts can tell attachments apart with "is TIdAttachment" and call
// SaveToFile on them.
class AttachmentObject : public MessagePartObject
{
    Q_OBJECT
public:
    using MessagePartObject::MessagePartObject;
};

// Its items are children of this object and are rebuilt by MessageObject::fill.
class MessagePartsObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<MessagePartObject *> items;
};

// The parts, address lists and body objects are created once, in the constructor, and kept for the
// message's lifetime. Later fills change their contents, so scripts get the same object back from
// MessageParts, From, Recipients and so on.
class MessageObject : public QObject
{
    Q_OBJECT
public:
    explicit MessageObject(QObject *owner)
        : QObject(owner), parts(new MessagePartsObject(this)), from(new AddressObject(this)),
          recipients(new AddressListObject(this)), ccList(new AddressListObject(this)),
          replyTo(new AddressListObject(this)), body(pascal::createStringList(this))
    {
    }
    MessagePartsObject *parts;
    AddressObject *from;
    AddressListObject *recipients;
    AddressListObject *ccList;
    AddressListObject *replyTo;
    QObject *body;
    QString subject;
    QDateTime date;
    QString messageId;
    QString contentType;

    // Clears by filling from a default-constructed message, so emptying goes through the same path
    // as loading.
    void clear() { fill(platform::mail::ReceivedMessage()); }

    // Loads a parsed message. Old parts are deleted and rebuilt, and each attachment or text part
    // becomes the matching object kind. Addresses, body and header fields are overwritten.
    void fill(const platform::mail::ReceivedMessage &m)
    {
        qDeleteAll(parts->items);
        parts->items.clear();
        for (const MailPart &p : m.parts) {
            MessagePartObject *part;
            if (p.isAttachment) {
                part = new AttachmentObject(parts);
            } else {
                auto *text = new TextPartObject(parts);
                pascal::setStrings(text->body, linesOf(p.text));
                part = text;
            }
            part->part = p;
            parts->items << part;
        }
        // Only the first From address is kept. value(0) yields an empty MailAddress when the
        // message has none.
        from->address = m.from.value(0);
        recipients->set(m.to);
        ccList->set(m.cc);
        replyTo->set(m.replyTo);
        pascal::setStrings(body, linesOf(m.body));
        subject = m.subject;
        date = m.date;
        messageId = m.messageId;
        contentType = m.contentType;
    }
};

// The property setters collect connection values in settings. useTls starts at utUseRequireTLS,
// and Connect reads both. client holds the open connection between calls.
class Pop3Object : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    platform::mail::Pop3Settings settings;
    int useTls = utUseRequireTLS;
    platform::mail::Pop3Client client;

    void raiseError(Call &c) { c.raise(client.errorString()); }
};

Pop3Object *pop3Self(Call &c)
{
    return selfAs<Pop3Object>(c, "a POP3 client");
}
MessageObject *messageSelf(Call &c)
{
    return selfAs<MessageObject>(c, "a mail message");
}
AddressObject *addressSelf(Call &c)
{
    return selfAs<AddressObject>(c, "a mail address");
}
AddressListObject *addressListSelf(Call &c)
{
    return selfAs<AddressListObject>(c, "a mail address list");
}

// The second argument of Retrieve and RetrieveHeader must be a TIdMessage. nil or any other object
// leads to a script error.
MessageObject *messageArg(Call &c, int i)
{
    QObject *object = c.objectArg(i);
    auto *message = qobject_cast<MessageObject *>(object);
    if (!message)
        c.raise(QStringLiteral("A TIdMessage is needed to retrieve a message into"));
    return message;
}

// Retrieve and RetrieveHeader: the message number, the message to fill, and how to fetch.
void retrieveInto(Call &c, bool headerOnly)
{
    // The message number is passed to the client unchanged, with no range check here.
    Pop3Object *pop = pop3Self(c);
    const int number = int(c.intArg(0));
    MessageObject *message = messageArg(c, 1);
    QByteArray raw;
    const bool fetched =
        headerOnly ? pop->client.retrieveHeader(number, &raw) : pop->client.retrieve(number, &raw);
    if (!fetched)
        pop->raiseError(c);
    platform::mail::ReceivedMessage parsed;
    QString error;
    // Parsing reports its own error text, and that text is what the script sees.
    if (!platform::mail::ParseMessage(raw, &parsed, &error))
        c.raise(error);
    message->fill(parsed);
    // The script receives True after a successful fetch and parse.
    c.setBoolResult(true);
}

// Maps the script's UseTLS value to a connection mode: utNoTLSSupport and utUseImplicitTLS map
// directly, and both utUseRequireTLS and utUseExplicitTLS use StartTls.
Pop3Security securityOf(int useTls)
{
    switch (useTls) {
    case utNoTLSSupport:
        return Pop3Security::None;
    case utUseImplicitTLS:
        return Pop3Security::Implicit;
    default:
        // Explicit TLS that would fall back to plain text is held to STLS as well: the
        // password must not travel in the clear because a server (or someone between)
        // leaves STLS out.
        return Pop3Security::StartTls;
    }
}

// Builds the TIdPOP3 members. The helper lambdas make getter/setter pairs bound to a Pop3Settings
// field pointer but leave the name null, so named fills it in.
std::vector<MemberHandler> pop3Members(ScriptHost &host)
{
    const auto stringProperty = [](QString platform::mail::Pop3Settings::*field) {
        return MemberHandler{nullptr,
                             [field](Call &c) { c.setStringResult(pop3Self(c)->settings.*field); },
                             [field](Call &c) { pop3Self(c)->settings.*field = c.stringArg(0); }};
    };
    const auto intProperty = [](int platform::mail::Pop3Settings::*field) {
        return MemberHandler{nullptr,
                             [field](Call &c) { c.setIntResult(pop3Self(c)->settings.*field); },
                             [field](Call &c) { pop3Self(c)->settings.*field = int(c.intArg(0)); }};
    };
    const auto named = [](const char *name, MemberHandler h) {
        h.name = name;
        return h;
    };
    // Connect captures the host by pointer, so the host must outlive the registered handlers.
    ScriptHost *hostPointer = &host;
    return {
        {"Create",
         [](Call &c) {
             // The flag passed with the new object is true only when the script gave no owner.
             QObject *owner = c.objectArg(0);
             c.setCreated(new Pop3Object(owner), owner == nullptr);
         }},
        {"Connect",
         [hostPointer](Call &c) {
             Pop3Object *pop = pop3Self(c);
             // Connecting twice is refused rather than reopening the client.
             if (pop->client.isOpen())
                 c.raise(QStringLiteral("Already connected."));
             // Works on a copy, so the derived security mode and resolved CA path apply to this
             // connection only. RootCertFile still reads back as the script wrote it.
             platform::mail::Pop3Settings settings = pop->settings;
             settings.security = securityOf(pop->useTls);
             // An empty RootCertFile stays empty; any other value is resolved through the host's
             // localPath.
             if (!settings.extraCaFile.isEmpty())
                 settings.extraCaFile = hostPointer->context().localPath(settings.extraCaFile);
             if (!pop->client.open(settings))
                 pop->raiseError(c);
         }},
        {"Disconnect",
         [](Call &c) {
             Pop3Object *pop = pop3Self(c);
             // Disconnect goes through quit.
             if (!pop->client.quit())
                 pop->raiseError(c);
         }},
        {"Connected", [](Call &c) { c.setBoolResult(pop3Self(c)->client.isOpen()); }},
        {"CheckMessages",
         [](Call &c) {
             Pop3Object *pop = pop3Self(c);
             // A negative count is how the client reports failure.
             const int count = pop->client.messageCount();
             if (count < 0)
                 pop->raiseError(c);
             c.setIntResult(count);
         }},
        {"Retrieve", [](Call &c) { retrieveInto(c, false); }},
        {"RetrieveHeader", [](Call &c) { retrieveInto(c, true); }},
        {"Delete",
         [](Call &c) {
             Pop3Object *pop = pop3Self(c);
             if (!pop->client.remove(int(c.intArg(0))))
                 pop->raiseError(c);
             c.setBoolResult(true);
         }},
        named("Host", stringProperty(&platform::mail::Pop3Settings::host)),
        named("Port", intProperty(&platform::mail::Pop3Settings::port)),
        named("Username", stringProperty(&platform::mail::Pop3Settings::username)),
        named("Password", stringProperty(&platform::mail::Pop3Settings::password)),
        named("RootCertFile", stringProperty(&platform::mail::Pop3Settings::extraCaFile)),
        named("ConnectTimeout", intProperty(&platform::mail::Pop3Settings::connectTimeoutMs)),
        named("ReadTimeout", intProperty(&platform::mail::Pop3Settings::readTimeoutMs)),
        {"UseTLS", [](Call &c) { c.setIntResult(pop3Self(c)->useTls); },
         [](Call &c) {
             Pop3Object *pop = pop3Self(c);
             const qint64 value = c.intArg(0);
             // Accepts only the four declared values, 0 to 3. For example, 4 or -1 raise a script
             // error and leave useTls unchanged.
             if (value < utNoTLSSupport || value > utUseExplicitTLS)
                 c.raise(QStringLiteral("Invalid UseTLS value %1").arg(value));
             pop->useTls = int(value);
             // The port follows the kind of TLS while it is still a default one.
             int &port = pop->settings.port;
             if (value == utUseImplicitTLS && port == plainPort)
                 port = implicitTlsPort;
             else if (value != utUseImplicitTLS && port == implicitTlsPort)
                 port = plainPort;
         }},
    };
}

// TIdMessage members. The object-valued ones return the message's own child objects, and only the
// plain fields have setters.
std::vector<MemberHandler> messageMembers()
{
    return {
        {"Create",
         [](Call &c) {
             QObject *owner = c.objectArg(0);
             c.setCreated(new MessageObject(owner), owner == nullptr);
         }},
        {"Clear", [](Call &c) { messageSelf(c)->clear(); }},
        {"MessageParts",
         [](Call &c) {
             c.setObjectResult(messageSelf(c)->parts, QStringLiteral("TIdMessageParts"));
         }},
        {"Subject", [](Call &c) { c.setStringResult(messageSelf(c)->subject); },
         [](Call &c) { messageSelf(c)->subject = c.stringArg(0); }},
        {"From",
         [](Call &c) {
             c.setObjectResult(messageSelf(c)->from, QStringLiteral("TIdEMailAddressItem"));
         }},
        {"Recipients",
         [](Call &c) {
             c.setObjectResult(messageSelf(c)->recipients, QStringLiteral("TIdEMailAddressList"));
         }},
        {"CCList",
         [](Call &c) {
             c.setObjectResult(messageSelf(c)->ccList, QStringLiteral("TIdEMailAddressList"));
         }},
        {"ReplyTo",
         [](Call &c) {
             c.setObjectResult(messageSelf(c)->replyTo, QStringLiteral("TIdEMailAddressList"));
         }},
        {"Date", [](Call &c) { c.setResult(messageSelf(c)->date); },
         [](Call &c) { messageSelf(c)->date = c.arg(0).toDateTime(); }},
        {"MsgId", [](Call &c) { c.setStringResult(messageSelf(c)->messageId); },
         [](Call &c) { messageSelf(c)->messageId = c.stringArg(0); }},
        {"ContentType", [](Call &c) { c.setStringResult(messageSelf(c)->contentType); },
         [](Call &c) { messageSelf(c)->contentType = c.stringArg(0); }},
        {"Body", [](Call &c) { c.setObjectResult(messageSelf(c)->body); }},
    };
}

// The script's path is resolved through the host context's localPath before the attachment's raw
// data is written.
void saveAttachment(Call &c, const LibraryContext &context)
{
    auto *attachment = selfAs<AttachmentObject>(c, "an attachment");
    const QString path = context.localPath(c.stringArg(0));
    writeScriptFile(c, path, attachment->part.data);
}

} // namespace

// Registers every mail class on the host's engine and returns all their error lists joined
// together; empty means all registered.
QStringList registerMail(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    errors << registerClassMembers(e, "TIdPOP3", pop3Members(host), &Pop3Object::staticMetaObject);
    errors << registerClassMembers(e, "TIdMessage", messageMembers(),
                                   &MessageObject::staticMetaObject);

    const auto partsSelf = [](Call &c) { return selfAs<MessagePartsObject>(c, "a part list"); };
    errors << registerClassMembers(
        e, "TIdMessageParts",
        std::vector<MemberHandler>{
            {"Count", [partsSelf](Call &c) { c.setIntResult(partsSelf(c)->items.size()); }},
            {"Items",
             [partsSelf](Call &c) {
                 MessagePartsObject *parts = partsSelf(c);
                 const qint64 index = c.intArg(0);
                 // Indexes run from 0 to Count-1. For example, with two parts, Items(2) raises an
                 // EListError.
                 if (index < 0 || index >= parts->items.size())
                     c.raise(QStringLiteral("List index out of bounds (%1)").arg(index),
                             QStringLiteral("EListError"));
                 c.setObjectResult(parts->items[index]);
             }},
        },
        &MessagePartsObject::staticMetaObject);

    errors << registerClassMembers(
        e, "TIdEMailAddressItem",
        std::vector<MemberHandler>{
            {"Address", [](Call &c) { c.setStringResult(addressSelf(c)->address.address); },
             [](Call &c) { addressSelf(c)->address.address = c.stringArg(0); }},
            {"Name", [](Call &c) { c.setStringResult(addressSelf(c)->address.name); },
             [](Call &c) { addressSelf(c)->address.name = c.stringArg(0); }},
            {"Text", [](Call &c) { c.setStringResult(addressSelf(c)->address.text()); }},
        },
        &AddressObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TIdEMailAddressList",
        std::vector<MemberHandler>{
            {"Count", [](Call &c) { c.setIntResult(addressListSelf(c)->items.size()); }},
            {"Items",
             [](Call &c) {
                 AddressListObject *list = addressListSelf(c);
                 const qint64 index = c.intArg(0);
                 if (index < 0 || index >= list->items.size())
                     c.raise(QStringLiteral("List index out of bounds (%1)").arg(index),
                             QStringLiteral("EListError"));
                 c.setObjectResult(list->items[index], QStringLiteral("TIdEMailAddressItem"));
             }},
            {"EMailAddresses",
             [](Call &c) {
                 QStringList addresses;
                 for (const AddressObject *a : addressListSelf(c)->items)
                     addresses << a->address.address;
                 c.setStringResult(addresses.join(QStringLiteral(", ")));
             }},
        },
        &AddressListObject::staticMetaObject);

    // The part list hands out parts as their own kinds, so that "is TIdAttachment" tells them
    // apart; every part is seen as a TIdMessagePart first.
    errors << registerClassMembers(e, "TIdMessagePart", {}, &MessagePartObject::staticMetaObject);
    // Shared by TIdAttachment and TIdText. It reads through the base part type, so it serves both
    // kinds.
    const auto contentType = [](Call &c) {
        c.setStringResult(selfAs<MessagePartObject>(c, "a message part")->part.contentType);
    };
    // The SaveToFile handler keeps this pointer, so the host's context must outlive the engine's
    // handlers.
    const LibraryContext *context = &host.context();
    errors << registerClassMembers(
        e, "TIdAttachment",
        std::vector<MemberHandler>{
            {"SaveToFile", [context](Call &c) { saveAttachment(c, *context); }},
            {"FileName",
             [](Call &c) {
                 c.setStringResult(selfAs<AttachmentObject>(c, "an attachment")->part.fileName);
             }},
            {"ContentType", contentType},
        },
        &AttachmentObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TIdText",
        std::vector<MemberHandler>{
            {"Body",
             [](Call &c) { c.setObjectResult(selfAs<TextPartObject>(c, "a text part")->body); },
             [](Call &c) {
                 // The setter copies the lines of the given string list into the part's own body
                 // object rather than replacing that object.
                 auto *text = selfAs<TextPartObject>(c, "a text part");
                 pascal::setStrings(text->body, pascal::stringsOf(c.objectArg(0)));
             }},
            {"ContentType", contentType},
        },
        &TextPartObject::staticMetaObject);
    return errors;
}

} // namespace script

#include "HostMail.moc"
