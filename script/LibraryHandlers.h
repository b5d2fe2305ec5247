#pragma once

// The one way library routines are attached to an engine. Each domain file hands out a table
// of handlers by routine name; the declaration text a routine is registered under always
// comes from the declaration tables (LibraryDeclarations.h), never from the domain file.

#include <pascal/engine.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

class QIODevice;
class QMetaObject;

namespace script
{

// The object a member was called on, as T; a script error ("The object is not " + what) when
// it is of another class.
template <typename T> T *selfAs(pascal::Call &c, const char *what)
{
    auto *object = qobject_cast<T *>(c.self());
    if (!object)
        c.raise(QStringLiteral("The object is not %1").arg(QLatin1String(what)));
    return object;
}

// The same, naming the expected class in the error ("The object is not a TdbMemo").
template <typename T> T *self(pascal::Call &c)
{
    auto *object = qobject_cast<T *>(c.self());
    if (!object)
        c.raise(QStringLiteral("The object is not a %1")
                    .arg(QLatin1String(T::staticMetaObject.className())));
    return object;
}

struct FunctionHandler {
    const char *name; // the routine's name as the declaration tables spell it
    pascal::HostFn fn;
};

// A member of a class of the declaration tables: a constructor, method, property or indexed
// property, found by name. Properties take the getter as fn and, when writable, a setter.
struct MemberHandler {
    const char *name;
    pascal::HostFn fn;
    pascal::HostFn setter = {};
};

// An event of a class of the declaration tables: the connector attaches a script procedure to
// an object's native event (or detaches it when the procedure is nil).
struct EventHandler {
    const char *name;
    pascal::EventConnector connect;
};

// The declaration text of the global routine `name` (compared without regard to case), or
// nullptr when the tables have none.
const char *functionDeclaration(const QString &name);
// The routine name a declaration text declares ("function Foo(...)" -> "Foo").
QString routineName(const char *declaration);

// Registers each handler under its declaration text. Returns what went wrong: names without
// a declaration and declarations the engine refused (also in Engine::registrationErrors()).
QStringList registerFunctions(pascal::Engine &engine, std::span<const FunctionHandler> handlers);

// Registers the members of the tables' class `className` that have a handler, creating the
// class first when the engine does not know it yet (with meta, QObjects of that QMetaObject
// are seen as this class). Returns what went wrong, as registerFunctions does.
QStringList registerClassMembers(pascal::Engine &engine, const char *className,
                                 std::span<const MemberHandler> handlers,
                                 const QMetaObject *meta = nullptr);

// Writes a whole file for a script (beside its final name, put in place when complete); a
// script error (EFCreateError, naming the file and the reason) when it cannot be written,
// the file it was to replace unchanged.
void writeScriptFile(pascal::Call &c, const QString &path, const QByteArray &data);
// The same for a writer that writes into the device it is given (false when it fails).
void writeScriptFile(pascal::Call &c, const QString &path,
                     const std::function<bool(QIODevice &)> &write);

// Registers the events of the tables' class `className` that have a connector, each with the
// parameter list its adapter passes. The class must be registered already.
QStringList registerClassEvents(pascal::Engine &engine, const char *className,
                                std::span<const EventHandler> handlers);

// The types the library's declarations use: the aliases, enumerations and constants of the
// tables, and every class of the tables created without members (so that declarations naming
// them parse). For a host or a test that registers only some routines.
void registerLibraryTypes(pascal::Engine &engine);

} // namespace script
