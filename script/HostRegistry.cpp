// TRegistry on the program's per-user store. Keys of HKEY_CURRENT_USER are the store's
// sections under their own paths, so that a script reads and writes the very values the
// program keeps; keys of the other roots get the root's name in front. Every value is kept
// as text its reader parses, and a reader that finds text of another type fails as the
// platform's registry does.

#include "HostRegistry.h"

#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "store/RegistryStore.h"

#include <pascal/engine.h>

#include <QDateTime>

#include <cmath>

namespace script
{

namespace
{

using pascal::Call;

const QString registryError = QStringLiteral("ERegistryException");
constexpr quint32 currentUser = 0x80000001u;

class RegistryObject : public QObject
{
    Q_OBJECT
public:
    RegistryObject(platform::RegistryStore &store) : store(store) {}
    platform::RegistryStore &store;
    quint32 root = currentUser;
    qint64 access = 983103; // KEY_ALL_ACCESS
    QString currentKey;     // relative to the root, without slashes at either end

    QString rootName() const
    {
        static const char *const names[] = {
            "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
        const quint32 i = root - 0x80000000u;
        return i < 7 ? QLatin1String(names[i]) : QStringLiteral("HKEY_%1").arg(root, 8, 16);
    }

    // The key a script names: from the root when it begins with a backslash, else below the
    // open key.
    QString resolve(const QString &key) const
    {
        QString path = key;
        path.replace(u'/', u'\\');
        const bool absolute = path.startsWith(u'\\');
        QStringList parts;
        if (!absolute && !currentKey.isEmpty())
            parts << currentKey;
        for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts))
            parts << part;
        return parts.join(u'\\');
    }

    // The store's section of a key path relative to the root.
    QString section(const QString &relative) const
    {
        if (root == currentUser && !relative.isEmpty())
            return relative;
        return relative.isEmpty() ? rootName() : rootName() + u'\\' + relative;
    }
    QString openSection() const { return section(currentKey); }
};

// A key exists when it holds values or has keys below it, as in the platform's registry,
// where a key's parents always exist.
bool keyExists(const platform::RegistryStore &store, const QString &section)
{
    return store.keyExists(section) || store.hasKeysBelow(section);
}

RegistryObject *registrySelf(Call &c)
{
    return selfAs<RegistryObject>(c, "a registry");
}

// The stored text of a value for a typed reader; an absent value is an error.
QString storedText(Call &c, RegistryObject *r, const QString &name)
{
    const auto text = r->store.readString(r->openSection(), name);
    if (!text)
        c.raise(QStringLiteral("Failed to get data for '%1'").arg(name), registryError);
    return *text;
}

[[noreturn]] void wrongType(Call &c, const QString &name)
{
    c.raise(QStringLiteral("Invalid data type for '%1'").arg(name), registryError);
}

void writeValue(Call &c, const QString &text)
{
    RegistryObject *r = registrySelf(c);
    const QString name = c.stringArg(0);
    if (!r->store.writeString(r->openSection(), name, text))
        c.raise(QStringLiteral("Failed to set data for '%1'").arg(name), registryError);
}

const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
const QDate dayZero(1899, 12, 30);

// A date, a time or both, whichever the value was written as.
QDateTime readMoment(Call &c)
{
    RegistryObject *r = registrySelf(c);
    const QString name = c.stringArg(0);
    const QString text = storedText(c, r, name);
    if (const QDateTime dt = QDateTime::fromString(text, dateTimeFormat); dt.isValid())
        return dt;
    if (const QDate d = QDate::fromString(text, dateFormat); d.isValid())
        return QDateTime(d, QTime(0, 0));
    if (const QTime t = QTime::fromString(text, timeFormat); t.isValid())
        return QDateTime(dayZero, t);
    wrongType(c, name);
}

double readNumber(Call &c)
{
    RegistryObject *r = registrySelf(c);
    const QString name = c.stringArg(0);
    bool ok = false;
    const double v = storedText(c, r, name).toDouble(&ok);
    if (!ok)
        wrongType(c, name);
    return v;
}

qint64 readWhole(Call &c)
{
    RegistryObject *r = registrySelf(c);
    const QString name = c.stringArg(0);
    bool ok = false;
    const qint64 v = storedText(c, r, name).toLongLong(&ok);
    if (!ok)
        wrongType(c, name);
    return v;
}

std::vector<MemberHandler> registryMembers(platform::RegistryStore &store)
{
    return {
        {"Create", [&store](Call &c) { c.setCreated(new RegistryObject(store)); }},
        {"OpenKey",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             const QString key = r->resolve(c.stringArg(0));
             const QString section = r->section(key);
             const bool ok =
                 keyExists(r->store, section) || (c.boolArg(1) && r->store.createKey(section));
             if (ok)
                 r->currentKey = key;
             c.setBoolResult(ok);
         }},
        {"CloseKey", [](Call &c) { registrySelf(c)->currentKey.clear(); }},
        {"DeleteKey",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             const QString key = r->resolve(c.stringArg(0));
             c.setBoolResult(!key.isEmpty() && r->store.removeKey(r->section(key)));
         }},
        {"DeleteValue",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             c.setBoolResult(r->store.removeValue(r->openSection(), c.stringArg(0)));
         }},
        {"KeyExists",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             c.setBoolResult(keyExists(r->store, r->section(r->resolve(c.stringArg(0)))));
         }},
        {"ValueExists",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             c.setBoolResult(r->store.readString(r->openSection(), c.stringArg(0)).has_value());
         }},
        {"RenameValue",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             const QString from = c.stringArg(0), to = c.stringArg(1);
             const auto text = r->store.readString(r->openSection(), from);
             // Like the platform: nothing happens when the old value is missing or the new
             // name is taken.
             if (!text || from.compare(to, Qt::CaseInsensitive) == 0 ||
                 r->store.readString(r->openSection(), to))
                 return;
             if (!r->store.writeString(r->openSection(), to, *text) ||
                 !r->store.removeValue(r->openSection(), from))
                 c.raise(QStringLiteral("Failed to set data for '%1'").arg(to), registryError);
         }},
        {"ReadString",
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             c.setStringResult(
                 r->store.readString(r->openSection(), c.stringArg(0)).value_or(QString()));
         }},
        {"ReadInteger", [](Call &c) { c.setIntResult(qint32(readWhole(c))); }},
        {"ReadBool", [](Call &c) { c.setBoolResult(readWhole(c) != 0); }},
        {"ReadFloat", [](Call &c) { c.setRealResult(readNumber(c)); }},
        {"ReadCurrency", [](Call &c) { c.setRealResult(readNumber(c)); }},
        {"ReadDateTime", [](Call &c) { c.setResult(readMoment(c)); }},
        {"ReadDate", [](Call &c) { c.setResult(QDateTime(readMoment(c).date(), QTime(0, 0))); }},
        {"ReadTime", [](Call &c) { c.setResult(QDateTime(dayZero, readMoment(c).time())); }},
        {"WriteString", [](Call &c) { writeValue(c, c.stringArg(1)); }},
        {"WriteInteger", [](Call &c) { writeValue(c, QString::number(qint32(c.intArg(1)))); }},
        {"WriteBool",
         [](Call &c) { writeValue(c, c.boolArg(1) ? QStringLiteral("1") : QStringLiteral("0")); }},
        {"WriteFloat", [](Call &c) { writeValue(c, QString::number(c.realArg(1), 'g', 17)); }},
        // Currency keeps four decimals.
        {"WriteCurrency",
         [](Call &c) {
             writeValue(c, QString::number(std::round(c.realArg(1) * 10000.0) / 10000.0, 'f', 4));
         }},
        {"WriteDate",
         [](Call &c) { writeValue(c, c.arg(1).toDateTime().date().toString(dateFormat)); }},
        {"WriteTime",
         [](Call &c) { writeValue(c, c.arg(1).toDateTime().time().toString(timeFormat)); }},
        {"WriteDateTime",
         [](Call &c) { writeValue(c, c.arg(1).toDateTime().toString(dateTimeFormat)); }},
        {"RootKey", [](Call &c) { c.setIntResult(registrySelf(c)->root); },
         [](Call &c) {
             RegistryObject *r = registrySelf(c);
             r->root = quint32(c.intArg(0));
             r->currentKey.clear();
         }},
        // The store is the user's own file: there are no access rights to ask for.
        {"Access", [](Call &c) { c.setIntResult(registrySelf(c)->access); },
         [](Call &c) { registrySelf(c)->access = c.intArg(0); }},
    };
}

} // namespace

QStringList registerRegistry(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    if (!e.findClass(registryError).isValid())
        e.addClass(registryError, QStringLiteral("Exception"));
    return registerClassMembers(e, "TRegistry", registryMembers(host.runtime().registry()),
                                &RegistryObject::staticMetaObject);
}

} // namespace script

#include "HostRegistry.moc"
