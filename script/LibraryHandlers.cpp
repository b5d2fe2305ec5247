/*
 * Binds tables of script handlers to the engine by name. Every signature, class, ancestor and
 * member kind comes from the declaration tables returned by libraryDeclarations(). Functions are
 * matched by the routine name read out of each declaration text, and class members by that name or
 * by the member's own text. Events are matched only among event members. Each register call
 * collects problems instead of stopping: handlers that no declaration names, plus whatever the
 * engine added to registrationErrors() during the call. registerLibraryTypes supplies the aliases,
 * enumerations, constants and memberless classes that declarations refer to.
 */
#include "LibraryHandlers.h"

#include "LibraryDeclarations.h"

#include "store/AtomicFile.h"

#include <cstring>

namespace script
{

namespace
{

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

bool isIdentifierChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Searches the platform classes, then the classes, then the more classes, comparing names without
// regard to case. The first match wins, so a name in an earlier group hides the same name in a
// later one.
const LibraryClass *findTableClass(const char *name)
{
    const LibraryDeclarations &d = libraryDeclarations();
    for (auto group : {d.platformClasses, d.classes, d.moreClasses})
        for (const LibraryClass &c : group)
            if (QString::compare(text(c.name), text(name), Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

// Constructor and method texts are whole declarations, so their routine name is cut out of them.
// For properties, indexed properties and events the text is the name itself.
QString memberName(const LibraryMember &m)
{
    using Kind = LibraryMember::Kind;
    if (m.kind == Kind::Constructor || m.kind == Kind::Method)
        return routineName(m.text);
    return text(m.text);
}

void addMember(pascal::HostClass &cls, const LibraryMember &m, const MemberHandler &h)
{
    using Kind = LibraryMember::Kind;
    // A member marked read-only gets an empty setter even when its handler supplies one, so
    // scripts cannot assign it.
    const pascal::HostFn setter = m.readOnly ? pascal::HostFn() : h.setter;
    switch (m.kind) {
    case Kind::Constructor:
        cls.addConstructor(text(m.text), h.fn);
        break;
    case Kind::Method:
        cls.addMethod(text(m.text), h.fn);
        break;
    case Kind::Property:
        cls.addProperty(text(m.text), text(m.type), h.fn, setter);
        break;
    case Kind::IndexedProperty:
        if (m.isDefault)
            cls.addDefaultProperty(text(m.text), text(m.indexTypes), text(m.type), h.fn, setter);
        else
            cls.addIndexProperty(text(m.text), text(m.indexTypes), text(m.type), h.fn, setter);
        break;
    case Kind::Event:
        break; // events need a connector, not a handler
    }
}

} // namespace

// Skips leading spaces, the first identifier (the keyword) and the spaces after it, then returns
// the next run of letters, digits and underscores. "procedure  Bar;" gives "Bar". A text with no
// second identifier gives an empty string. Only spaces are skipped, not tabs or line breaks.
QString routineName(const char *declaration)
{
    const char *p = declaration;
    while (*p == ' ')
        ++p;
    while (isIdentifierChar(*p)) // the keyword
        ++p;
    while (*p == ' ')
        ++p;
    const char *start = p;
    while (isIdentifierChar(*p))
        ++p;
    return QString::fromLatin1(start, p - start);
}

const char *functionDeclaration(const QString &name)
{
    // The first function whose routine name matches is returned, so of two declarations with the
    // same name only the earlier is ever used.
    for (const LibraryFunction &f : libraryDeclarations().functions)
        if (routineName(f.text).compare(name, Qt::CaseInsensitive) == 0)
            return f.text;
    return nullptr;
}

QStringList registerFunctions(pascal::Engine &engine, std::span<const FunctionHandler> handlers)
{
    QStringList errors;
    // A handler with no declaration, or one the engine refuses, is reported and the loop goes on,
    // so one bad entry does not stop the rest.
    for (const FunctionHandler &h : handlers) {
        const char *declaration = functionDeclaration(text(h.name));
        if (!declaration) {
            errors << QStringLiteral("%1: no declaration").arg(text(h.name));
            continue;
        }
        if (!engine.addFunction(text(declaration), h.fn))
            errors << QStringLiteral("%1: the engine refused \"%2\"")
                          .arg(text(h.name), text(declaration));
    }
    return errors;
}

namespace
{

// Offers every handler to the members of the class's declarations; attach takes the ones
// that match. A handler no declaration takes, and whatever the engine refused on the way, are
// reported.
template <typename Handler, typename Attach>
QStringList attachToClass(pascal::Engine &engine, const LibraryClass &c, const char *className,
                          std::span<const Handler> handlers, Attach attach)
{
    QStringList errors;
    // The engine's error count is taken first so that only errors added during this call are
    // copied into the result at the end.
    const int before = int(engine.registrationErrors().size());
    for (const Handler &h : handlers) {
        bool found = false;
        for (const LibraryMember &m : c.members)
            found = attach(m, h) || found;
        if (!found)
            errors << QStringLiteral("%1.%2: no declaration").arg(text(className), text(h.name));
    }
    const QStringList all = engine.registrationErrors();
    for (int i = before; i < all.size(); ++i)
        errors << all[i];
    return errors;
}

} // namespace

QStringList registerClassMembers(pascal::Engine &engine, const char *className,
                                 std::span<const MemberHandler> handlers, const QMetaObject *meta)
{
    const LibraryClass *c = findTableClass(className);
    if (!c)
        return {QStringLiteral("%1: no such class in the declarations").arg(text(className))};
    pascal::HostClass cls = engine.findClass(text(c->name));
    // With meta the class is added again even when the engine already knows it, so the QMetaObject
    // is tied to it. Without meta an existing class is reused as it is.
    if (!cls.isValid() || meta)
        cls = engine.addClass(text(c->name), text(c->ancestor), meta);
    if (!cls.isValid())
        return {QStringLiteral("%1: the engine refused the class").arg(text(className))};

    return attachToClass(engine, *c, className, handlers,
                         [&](const LibraryMember &m, const MemberHandler &h) {
                             if (memberName(m).compare(text(h.name), Qt::CaseInsensitive) != 0)
                                 return false;
                             addMember(cls, m, h);
                             return true;
                         });
}

QStringList registerClassEvents(pascal::Engine &engine, const char *className,
                                std::span<const EventHandler> handlers)
{
    const LibraryClass *c = findTableClass(className);
    // A name missing from the tables leaves cls invalid, so the function returns before *c is
    // used. Events attach only to a class an earlier registration created.
    pascal::HostClass cls = c ? engine.findClass(text(c->name)) : pascal::HostClass();
    if (!cls.isValid())
        return {QStringLiteral("%1: no such class registered").arg(text(className))};
    return attachToClass(
        engine, *c, className, handlers, [&](const LibraryMember &m, const EventHandler &h) {
            // Only event members match, by their text compared without regard to case. The
            // member's parameter text goes to the engine together with the connector.
            if (m.kind != LibraryMember::Kind::Event ||
                QString::compare(text(m.text), text(h.name), Qt::CaseInsensitive) != 0)
                return false;
            cls.addEvent(text(m.text), text(m.parameters), h.connect);
            return true;
        });
}

void registerLibraryTypes(pascal::Engine &engine)
{
    const LibraryDeclarations &d = libraryDeclarations();
    // The order is aliases, then enumerations (sets through addEnumSet), then constants with their
    // values widened to qlonglong, then classes.
    for (const LibraryAlias &a : d.platformAliases)
        engine.addType(text(a.name), text(a.type));
    for (auto enums : {d.platformEnums, d.enums})
        for (const LibraryEnum &e : enums) {
            if (e.isSet)
                engine.addEnumSet(text(e.type), text(e.members));
            else
                engine.addEnum(text(e.type), text(e.members));
        }
    for (auto constants : {d.platformConstants, d.windowConstants, d.registryConstants})
        for (const LibraryConst &c : constants)
            engine.addConst(text(c.name), text(c.type), QVariant(qlonglong(c.value)));
    // Classes are created without members, in the order classCreationOrder gives. A class the
    // engine already has is never added again, whether or not it is marked existing.
    for (const LibraryClass *c : classCreationOrder()) {
        if (c->existing && engine.findClass(text(c->name)).isValid())
            continue;
        if (!engine.findClass(text(c->name)).isValid())
            engine.addClass(text(c->name), text(c->ancestor));
    }
}

void writeScriptFile(pascal::Call &c, const QString &path, const QByteArray &data)
{
    // The writer reports success only when write took every byte of data; a short write counts as
    // failure.
    writeScriptFile(c, path, [&](QIODevice &out) { return out.write(data) == data.size(); });
}

void writeScriptFile(pascal::Call &c, const QString &path,
                     const std::function<bool(QIODevice &)> &write)
{
    QString error;
    // On failure the script gets an error of class EFCreateError carrying the text that
    // writeFileAtomically filled in.
    if (!platform::writeFileAtomically(path, write, &error))
        c.raise(error, QStringLiteral("EFCreateError"));
}

} // namespace script
