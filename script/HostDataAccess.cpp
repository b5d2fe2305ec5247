// Database components that scripts create: TMyConnection opens a MySQL or MariaDB connection
// of its own from the login the script sets, TMyQuery runs on it, and TSQLConnection.Execute
// runs a statement on the project's SQLite connection with TParams. Parameter values are
// always bound, never written into the statement's text.

#include "HostDataAccess.h"

#include "LibraryDeclarations.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "db/MysqlDatabase.h"
#include "db/SqlParameters.h"
#include "db/SqliteDatabase.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QDateTime>
#include <QPointer>

#include <memory>

namespace script
{

namespace
{

using pascal::Call;

// Every failure in this file is raised with this class name. registerDataAccess adds the class to
// the engine as a subclass of Exception.
const QString databaseError = QStringLiteral("EDatabaseError");

// TMyConnectionOptions: the character set and Unicode switch are kept as scripts set them
// (text always travels as utf8mb4, which holds every character); compression acts on the
// connection.
class ConnectionOptions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Only stored and read back. connectOrRaise hands just the login to the database, so neither
    // this field nor useUnicode reaches the connection.
    QString charset;
    bool useUnicode = true;
};

// Owns its options object as a child. optionsConnection relies on this when it casts the options'
// parent back to this class.
class MyConnectionObject : public QObject
{
    Q_OBJECT
public:
    explicit MyConnectionObject(QObject *parent)
        : QObject(parent), options(new ConnectionOptions(this))
    {
    }
    // The login members may edit this at any time, but it is copied into db only when
    // connectOrRaise actually connects.
    platform::MysqlLogin login;
    platform::MysqlDatabase db;
    // Only stored and read back through the LoginPromt member.
    bool loginPrompt = false;
    ConnectionOptions *options;

    // Does nothing while connected, so login changes take effect only after a Disconnect. An empty
    // host becomes localhost, and a failed connect raises EDatabaseError with the database's error
    // text.
    void connectOrRaise(Call &c)
    {
        if (db.isConnected())
            return;
        if (login.host.isEmpty())
            login.host = QStringLiteral("localhost");
        db.setLogin(login);
        if (!db.connect())
            c.raise(db.errorText(), databaseError);
    }
};

// --- TParams and TParam ---------------------------------------------------------------------

// Ordinals of TFieldType that the binding tells apart.
enum FieldType {
    // These are the ordinals scripts pass as DataType. Only the ones named here change how
    // ParamObject::bound types a value; any other ordinal falls to the default branch.
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftGraphic = 17,
    ftTypedBinary = 21,
    ftLargeint = 25,
    ftOraBlob = 30,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
};

// Types whose value is bound as bytes even when the script set it as text.
bool isBinaryType(int type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

// A TParam. Its list finds it as a direct child, so deleting the object also removes it from the
// list.
class ParamObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QString name;
    int dataType = 0;
    QVariant value; // null: NULL; a QByteArray for bytes read from a stream

    // The value as the statement gets it, typed by the parameter's data type.
    platform::BlobParam bound() const
    {
        // A null value binds NULL, whatever the data type.
        if (value.isNull())
            return platform::BlobParam::of(name, QVariant());
        // Bytes read from a stream are bound as they are. Text set on a binary type becomes its
        // UTF-8 bytes, so "é" on ftBlob binds two bytes.
        if (value.typeId() == QMetaType::QByteArray || isBinaryType(dataType)) {
            platform::BlobParam p;
            p.name = name;
            p.data = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                             : value.toString().toUtf8();
            return p;
        }
        QVariant typed = value;
        // The data type decides the conversion: integer types bind a 64-bit integer and ftBoolean
        // binds 1 or 0. The float types bind a double, and date and time types bind text as
        // "yyyy-MM-dd", "HH:mm:ss" or both joined by a space.
        switch (dataType) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            typed = value.toLongLong();
            break;
        case ftBoolean:
            typed = qlonglong(value.toBool() ? 1 : 0);
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            typed = value.toDouble();
            break;
        case ftDate:
            typed = value.toDateTime().date().toString(Qt::ISODate);
            break;
        case ftTime:
            typed = value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
            break;
        case ftDateTime:
        case ftTimeStamp:
            typed = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        default:
            // Other types, ftString and 0 among them, keep the value as given. The exceptions are
            // a date-time, which becomes "yyyy-MM-dd HH:mm:ss" text, and a boolean, which becomes
            // 1 or 0.
            if (value.typeId() == QMetaType::QDateTime)
                typed = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (value.typeId() == QMetaType::Bool)
                typed = qlonglong(value.toBool() ? 1 : 0);
            break;
        }
        return platform::BlobParam::of(name, typed);
    }
};

// Keeps no list of its own: its items are its direct ParamObject children, in the order they were
// made.
class ParamsObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Returns a copy of guarded pointers, so callers such as Clear and current can delete items
    // while walking it.
    QList<QPointer<ParamObject>> items() const
    {
        QList<QPointer<ParamObject>> out;
        for (ParamObject *p : findChildren<ParamObject *>(QString(), Qt::FindDirectChildrenOnly))
            out << p;
        return out;
    }
};

ParamObject *paramSelf(Call &c)
{
    return selfAs<ParamObject>(c, "a parameter");
}

ParamsObject *paramsSelf(Call &c)
{
    return selfAs<ParamsObject>(c, "a parameter list");
}

// A parameter's value, read and written through one of its As... properties.
MemberHandler paramValue(const char *name, QVariant (*get)(const QVariant &))
{
    // The getter converts the stored value through get, but the setter stores the argument as it
    // comes, whichever As... property was used. AsInteger := '12' keeps the text '12', and the
    // binding converts it later by DataType.
    return {name, [get](Call &c) { c.setResult(get(paramSelf(c)->value)); },
            [](Call &c) { paramSelf(c)->value = c.arg(0); }};
}

std::vector<MemberHandler> paramMembers()
{
    return {
        {"LoadFromStream",
         [](Call &c) {
             // The stream is read in full from position 0, and the array is cut to the count
             // streamRead returns. The value becomes a QByteArray, so it binds as bytes whatever
             // type the second argument gives.
             ParamObject *p = paramSelf(c);
             QObject *stream = c.objectArg(0);
             if (!pascal::isStream(stream))
                 c.raise(QStringLiteral("LoadFromStream needs a stream"));
             // The whole stream, wherever its position stood.
             pascal::setStreamPosition(stream, 0);
             QByteArray data(pascal::streamSize(stream), Qt::Uninitialized);
             data.resize(pascal::streamRead(stream, data.data(), data.size()));
             p->value = data;
             p->dataType = int(c.intArg(1));
         }},
        {"Clear", [](Call &c) { paramSelf(c)->value = QVariant(); }},
        {"Name", [](Call &c) { c.setStringResult(paramSelf(c)->name); },
         [](Call &c) { paramSelf(c)->name = c.stringArg(0); }},
        {"DataType", [](Call &c) { c.setIntResult(paramSelf(c)->dataType); },
         [](Call &c) { paramSelf(c)->dataType = int(c.intArg(0)); }},
        paramValue("Value", [](const QVariant &v) { return v; }),
        paramValue("AsString",
                   [](const QVariant &v) {
                       // Bytes loaded from a stream are decoded as UTF-8.
                       return QVariant(v.typeId() == QMetaType::QByteArray
                                           ? QString::fromUtf8(v.toByteArray())
                                           : v.toString());
                   }),
        paramValue("AsInteger", [](const QVariant &v) { return QVariant(v.toLongLong()); }),
        paramValue("AsFloat", [](const QVariant &v) { return QVariant(v.toDouble()); }),
        paramValue("AsBoolean", [](const QVariant &v) { return QVariant(v.toBool()); }),
        paramValue("AsDateTime", [](const QVariant &v) { return QVariant(v.toDateTime()); }),
        {"IsNull", [](Call &c) { c.setBoolResult(paramSelf(c)->value.isNull()); }},
    };
}

ParamObject *paramAt(Call &c, ParamsObject *params, qint64 index)
{
    // An index outside 0 to Count - 1 raises EListError naming that index, so with two parameters
    // Items[2] fails.
    const auto items = params->items();
    if (index < 0 || index >= items.size())
        c.raise(QStringLiteral("List index out of bounds (%1)").arg(index),
                QStringLiteral("EListError"));
    return items[index];
}

std::vector<MemberHandler> paramsMembers()
{
    return {
        {"Create",
         [](Call &c) {
             QObject *owner = c.objectArg(0);
             // Without an owner the script owns the new list.
             c.setCreated(new ParamsObject(owner), owner == nullptr);
         }},
        {"CreateParam",
         [](Call &c) {
             // Arguments come as (DataType, Name). The name is not checked against the list, and
             // for a repeated name ParamByName finds the parameter made first.
             auto *p = new ParamObject(paramsSelf(c));
             p->dataType = int(c.intArg(0));
             p->name = c.stringArg(1);
             c.setObjectResult(p, QStringLiteral("TParam"));
         }},
        {"ParamByName",
         [](Call &c) {
             // Returns the first parameter whose name matches, ignoring case; if none matches it
             // raises EDatabaseError.
             const QString name = c.stringArg(0);
             for (ParamObject *p : paramsSelf(c)->items())
                 if (p->name.compare(name, Qt::CaseInsensitive) == 0) {
                     c.setObjectResult(p, QStringLiteral("TParam"));
                     return;
                 }
             c.raise(QStringLiteral("Parameter '%1' not found").arg(name), databaseError);
         }},
        {"Clear",
         [](Call &c) {
             // Deletes every parameter, which empties the list because the list is made of
             // children.
             for (ParamObject *p : paramsSelf(c)->items())
                 delete p;
         }},
        {"Count", [](Call &c) { c.setIntResult(paramsSelf(c)->items().size()); }},
        {"Items",
         [](Call &c) {
             c.setObjectResult(paramAt(c, paramsSelf(c), c.intArg(0)), QStringLiteral("TParam"));
         }},
    };
}

// --- TMyConnection and TMyQuery -------------------------------------------------------------

// What a TMyQuery adds to the data set it is: its statement and its connection.
class QuerySettings : public QObject
{
    Q_OBJECT
public:
    // Attached as a child of the data set made by TMyQuery.Create, and querySelf finds a query by
    // this child. The statement lines and the parameter list are children of this object in turn.
    explicit QuerySettings(QObject *query)
        : QObject(query), sql(pascal::createStringList(this)), params(new ParamsObject(this))
    {
    }
    QObject *sql;
    ParamsObject *params;
    QPointer<MyConnectionObject> connection;

    // The statement is the SQL lines joined by newlines.
    QString text() const { return pascal::stringsOf(sql).join(u'\n'); }
    // The list as the statement has it now: parameters it no longer names go.
    ParamsObject *current()
    {
        // Deletes parameters whose name the statement no longer contains, ignoring case. If the
        // SQL changes from ":a, :b" to ":a", b goes and a keeps its value.
        const QStringList named = platform::scanNamedParameters(text()).names;
        for (ParamObject *p : params->items())
            if (!named.contains(p->name, Qt::CaseInsensitive))
                delete p;
        return params;
    }
    // The parameter the statement names `name`, made (empty) when the list lacks it; null when
    // the statement has no such parameter.
    ParamObject *param(const QString &name)
    {
        // Looks in the pruned list first. Otherwise it makes an empty parameter spelled as the
        // statement spells it, so a value set now is bound later.
        for (ParamObject *p : current()->items())
            if (p->name.compare(name, Qt::CaseInsensitive) == 0)
                return p;
        const QStringList named = platform::scanNamedParameters(text()).names;
        for (const QString &n : named)
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                auto *p = new ParamObject(params);
                p->name = n;
                return p;
            }
        return nullptr;
    }
    // A value for every parameter the statement names, NULL for one never given.
    platform::BlobParams bound()
    {
        // Makes one binding per distinct name, ignoring case and using the first spelling, so
        // ":id" and ":ID" share one value. Each name comes from the same scan param uses, so param
        // never returns null here. A parameter never given a value binds NULL.
        platform::BlobParams out;
        QStringList done;
        for (const QString &n : platform::scanNamedParameters(text()).names) {
            if (done.contains(n, Qt::CaseInsensitive))
                continue;
            done << n;
            platform::BlobParam b = param(n)->bound();
            b.name = n;
            out << b;
        }
        return out;
    }
};

MyConnectionObject *connectionSelf(Call &c)
{
    return selfAs<MyConnectionObject>(c, "a MySQL connection");
}

QuerySettings *querySelf(Call &c)
{
    // Only a TMyQuery carries QuerySettings, so any other data set raises here, TClientDataSet
    // included.
    auto *q = c.self()->findChild<QuerySettings *>(QString(), Qt::FindDirectChildrenOnly);
    if (!q)
        c.raise(QStringLiteral("The object is not a MySQL query"));
    return q;
}

// The statement of the query runs on its connection (connected first when needed); rows it
// returns become the query's rows.
void runQuery(Call &c)
{
    // The steps run in order: a missing connection raises, the connection opens if needed, and the
    // statement runs with its bound parameters. Only then are the rows loaded. A result without
    // columns passes null to LoadScriptDataSet.
    QuerySettings *q = querySelf(c);
    if (!q->connection)
        c.raise(QStringLiteral("The query has no connection"), databaseError);
    q->connection->connectOrRaise(c);
    platform::MysqlDatabase &db = q->connection->db;
    std::unique_ptr<platform::ResultSet> result = db.query(q->text(), q->bound());
    if (!result)
        c.raise(db.errorText(), databaseError);
    QString error;
    if (!LoadScriptDataSet(c.self(), result->columnCount() > 0 ? result.get() : nullptr, error))
        c.raise(error, databaseError);
}

MemberHandler loginText(const char *name, QString platform::MysqlLogin::*field)
{
    // The member pointer lets one helper serve every text field of the login. Server and Host edit
    // the same field, and so do Username and User.
    return {name, [field](Call &c) { c.setStringResult(connectionSelf(c)->login.*field); },
            [field](Call &c) { connectionSelf(c)->login.*field = c.stringArg(0); }};
}

std::vector<MemberHandler> connectionMembers()
{
    return {
        {"Create",
         [](Call &c) {
             QObject *owner = c.objectArg(0);
             // Without an owner the script owns the new connection.
             c.setCreated(new MyConnectionObject(owner), owner == nullptr);
         }},
        {"Connect", [](Call &c) { connectionSelf(c)->connectOrRaise(c); }},
        {"Disconnect", [](Call &c) { connectionSelf(c)->db.close(); }},
        {"ExecSQL",
         [](Call &c) {
             MyConnectionObject *m = connectionSelf(c);
             m->connectOrRaise(c);
             if (!m->db.exec(c.stringArg(0)))
                 c.raise(m->db.errorText(), databaseError);
         }},
        {"Connected", [](Call &c) { c.setBoolResult(connectionSelf(c)->db.isConnected()); },
         [](Call &c) {
             // True connects as Connect does, raising on failure, and false closes.
             MyConnectionObject *m = connectionSelf(c);
             if (c.boolArg(0))
                 m->connectOrRaise(c);
             else
                 m->db.close();
         }},
        // No login window is ever shown: the script supplies the login.
        {"LoginPromt", [](Call &c) { c.setBoolResult(connectionSelf(c)->loginPrompt); },
         [](Call &c) { connectionSelf(c)->loginPrompt = c.boolArg(0); }},
        loginText("Server", &platform::MysqlLogin::host),
        loginText("Host", &platform::MysqlLogin::host),
        loginText("Username", &platform::MysqlLogin::user),
        loginText("User", &platform::MysqlLogin::user),
        loginText("Password", &platform::MysqlLogin::password),
        loginText("Database", &platform::MysqlLogin::database),
        {"Port", [](Call &c) { c.setIntResult(connectionSelf(c)->login.port); },
         [](Call &c) { connectionSelf(c)->login.port = int(c.intArg(0)); }},
        {"ConnectionTimeout",
         [](Call &c) { c.setIntResult(connectionSelf(c)->login.connectTimeout); },
         [](Call &c) {
             // The value is clamped to 0 through 24 * 3600, so 100000 becomes 86400 and -5 becomes
             // 0.
             connectionSelf(c)->login.connectTimeout =
                 int(std::clamp<qint64>(c.intArg(0), 0, 24 * 3600));
         }},
        {"Options",
         [](Call &c) {
             c.setObjectResult(connectionSelf(c)->options, QStringLiteral("TMyConnectionOptions"));
         }},
    };
}

ConnectionOptions *optionsSelf(Call &c)
{
    return selfAs<ConnectionOptions>(c, "connection options");
}

MyConnectionObject *optionsConnection(Call &c)
{
    // Every options object in this file is made by a connection's constructor with that connection
    // as its parent, which is what makes this static cast hold.
    return static_cast<MyConnectionObject *>(optionsSelf(c)->parent());
}

std::vector<MemberHandler> optionsMembers()
{
    return {
        {"Charset", [](Call &c) { c.setStringResult(optionsSelf(c)->charset); },
         [](Call &c) { optionsSelf(c)->charset = c.stringArg(0); }},
        {"UseUnicode", [](Call &c) { c.setBoolResult(optionsSelf(c)->useUnicode); },
         [](Call &c) { optionsSelf(c)->useUnicode = c.boolArg(0); }},
        // Takes effect at the next connect.
        {"Compress", [](Call &c) { c.setBoolResult(optionsConnection(c)->login.compress); },
         [](Call &c) { optionsConnection(c)->login.compress = c.boolArg(0); }},
    };
}

std::vector<MemberHandler> queryMembers()
{
    return {
        {"Create",
         [](Call &c) {
             QObject *owner = c.objectArg(0);
             // The query is a script data set with a QuerySettings child attached, and querySelf
             // depends on that child.
             QObject *query = NewScriptDataSet(owner);
             new QuerySettings(query);
             c.setCreated(query, owner == nullptr);
         }},
        {"Execute", runQuery},
        {"Open", runQuery},
        {"ExecSQL", runQuery},
        {"SQL", [](Call &c) { c.setObjectResult(querySelf(c)->sql, QStringLiteral("TStrings")); }},
        {"Params",
         [](Call &c) { c.setObjectResult(querySelf(c)->current(), QStringLiteral("TParams")); }},
        {"ParamByName",
         [](Call &c) {
             // A name the statement does not contain raises EDatabaseError. A name it does contain
             // gets its parameter made on demand.
             ParamObject *p = querySelf(c)->param(c.stringArg(0));
             if (!p)
                 c.raise(QStringLiteral("Parameter '%1' not found").arg(c.stringArg(0)),
                         databaseError);
             c.setObjectResult(p, QStringLiteral("TParam"));
         }},
        {"Connection",
         [](Call &c) { c.setObjectResult(querySelf(c)->connection.data(), "TMyConnection"); },
         [](Call &c) {
             // nil clears the connection, and anything other than a TMyConnection raises. The
             // query holds the connection through a guarded pointer, so a destroyed connection
             // reads as nil and runQuery then raises.
             QObject *connection = c.objectArg(0);
             auto *m = qobject_cast<MyConnectionObject *>(connection);
             if (connection && !m)
                 c.raise(QStringLiteral("The connection of a query must be a TMyConnection"));
             querySelf(c)->connection = m;
         }},
    };
}

} // namespace

QStringList registerDataAccess(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    // Scripts catch the failures of these components by the platform's class.
    if (!e.findClass(databaseError).isValid())
        e.addClass(databaseError, QStringLiteral("Exception"));
    errors << registerClassMembers(e, "TMyConnection", connectionMembers(),
                                   &MyConnectionObject::staticMetaObject);
    errors << registerClassMembers(e, "TMyQuery", queryMembers());
    errors << registerClassMembers(e, "TMyConnectionOptions", optionsMembers(),
                                   &ConnectionOptions::staticMetaObject);
    // A data set of its own, filled and read like any other.
    errors << registerClassMembers(
        e, "TClientDataSet", std::vector<MemberHandler>{{"Create", [](Call &c) {
                                                             QObject *owner = c.objectArg(0);
                                                             c.setCreated(NewScriptDataSet(owner),
                                                                          owner == nullptr);
                                                         }}});
    errors << registerClassMembers(e, "TParams", paramsMembers(), &ParamsObject::staticMetaObject);
    errors << registerClassMembers(e, "TParam", paramMembers(), &ParamObject::staticMetaObject);

    // The project's SQLite connection, whatever database the project's forms work on.
    platform::Runtime &rt = host.runtime();
    // One static object serves every call and holds no state of its own. Execute works on the
    // runtime's SQLite database, reached through rt.
    static QObject sqliteConnection;
    sqliteConnection.setObjectName(QStringLiteral("SQLConnection"));
    errors << registerClassMembers(
        e, "TSQLConnection",
        std::vector<MemberHandler>{
            {"Execute", [&rt](Call &c) {
                 // The second argument must be nil or a TParams. Unlike TMyQuery, every parameter
                 // in the list is bound under its own name and in list order, whether or not the
                 // statement names it. The result is the count of changed rows.
                 platform::BlobParams bound;
                 if (auto *params = qobject_cast<ParamsObject *>(c.objectArg(1)))
                     for (ParamObject *p : params->items())
                         bound << p->bound();
                 else if (c.objectArg(1))
                     c.raise(QStringLiteral("Execute needs a TParams or nil"));
                 platform::SqliteDatabase &db = rt.sqlite();
                 if (!db.exec(c.stringArg(0), bound))
                     c.raise(db.errorText(), databaseError);
                 c.setIntResult(db.changedRows());
             }}});
    // Makes the object reachable from scripts by the name SQLConnection.
    e.addObject(QStringLiteral("SQLConnection"), &sqliteConnection,
                QStringLiteral("TSQLConnection"));

    errors << registerClassMembers(
        e, "TList",
        std::vector<MemberHandler>{{"Add2", [](Call &c) {
                                        // appendToList answers -1 when the object is not a list,
                                        // and that raises. Otherwise the new item's index is the
                                        // result.
                                        const int index = pascal::appendToList(c.self(), c.arg(0));
                                        if (index < 0)
                                            c.raise(QStringLiteral("The object is not a list"));
                                        c.setIntResult(index);
                                    }}});
    return errors;
}

} // namespace script

#include "HostDataAccess.moc"
