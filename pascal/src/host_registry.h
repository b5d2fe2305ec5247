// Classes, types, objects and routines that a host registered on one engine.
#pragma once

#include "compiler.h"

#include <QObject>
#include <QPointer>
#include <QSet>

namespace pascal
{

class Engine;
struct HostRegistry;

// A script's reference to a host object. The object itself is reached through a weak
// pointer; objects the engine owns are deleted when the script frees them.
struct HostObj : ObjInst {
    QPointer<QObject> obj;
    QObject *key = nullptr; // the object's address in the registry's table
    bool created = false;   // made by a script through a constructor
    bool owned = false;     // deleted by the engine (else by its owner)
    HostRegistry *reg = nullptr;
    ~HostObj() override;
    void onFree() override;
};

struct HostRegistry {
    explicit HostRegistry(Engine *e);
    ~HostRegistry();

    Engine *engine;
    std::shared_ptr<Engine *> alive; // what ScriptProcedure holds weakly
    QObject context; // connections to host objects end with the registry
    Program prog; // types and routines made from declarations
    std::vector<std::unique_ptr<ClassInfo>> classes;
    QHash<QString, Symbol> syms; // the host's scope, between the system and the script
    QHash<const QMetaObject *, ClassInfo *> byMeta;
    QHash<QObject *, HostObj *> wrappers; // one script reference per live object
    std::vector<QPointer<QObject>> owned;
    QStringList errors;
    // Procedures that scripts attached to events: (object, event name) -> procedure name.
    QHash<QPair<QObject *, QString>, QString> attached;
    QSet<QObject *> attachedTo;

    ClassInfo *findClass(const QString &name) const;
    ClassInfo *classOf(QObject *o) const;
    Value wrap(QObject *o, ClassInfo *cls = nullptr);
    ClassInfo *newClass(const QString &name, ClassInfo *parent);
    // Parses a routine header against the types known so far; throws CompileError.
    Routine *parseDeclaration(const QString &text, QString *name, QString *kind);
    Type *typeNamed(const QString &name); // throws CompileError
    void error(const QString &message) { errors << message; }
};

// The QObject behind a script value (nil gives nullptr); raises a script error when the
// object no longer exists.
QObject *hostObject(const Value &v, Pos pos);
Value toValue(const QVariant &v, HostRegistry &reg);
QVariant toVariant(const Value &v, const Type *t = nullptr);
// A host value converted to a declared type, as an assignment converts.
Value hostValue(const QVariant &v, const Type *t, HostRegistry &reg);

} // namespace pascal
