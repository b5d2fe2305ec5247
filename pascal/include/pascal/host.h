// What a host program uses to offer its own objects, classes and routines to scripts.
//
// Host objects are QObjects. The engine refers to them weakly: a script that uses an object
// the host has destroyed gets a script error. Objects created by a script through a host
// constructor belong to the engine until the script frees them (Free/Destroy); whatever is
// left is deleted with the engine.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace pascal
{

class Engine;
struct NativeCall;
struct ClassInfo;
struct ObjInst;

// A script object that is not a host object (a plain TObject, an Exception), carried inside a
// QVariant so that host code can keep it (in a list, say) and hand it back unchanged.
class ScriptObject
{
public:
    ScriptObject() = default;
    explicit ScriptObject(ObjInst *obj);
    ScriptObject(const ScriptObject &other);
    ScriptObject &operator=(const ScriptObject &other);
    ~ScriptObject();
    bool isNull() const { return !obj_; }
    QString className() const;
    ObjInst *get() const { return obj_; }
    bool operator==(const ScriptObject &other) const { return obj_ == other.obj_; }

private:
    ObjInst *obj_ = nullptr;
};

// One call from a script into the host: a function, method, constructor, property getter or
// setter. Arguments arrive converted to the declared parameter types. Values that are
// objects travel as QObject pointers inside QVariants.
class Call
{
public:
    Call(NativeCall &call, Engine &engine) : c_(call), engine_(engine) {}

    int count() const;
    QVariant arg(int i) const;
    qint64 intArg(int i) const;
    double realArg(int i) const;
    QString stringArg(int i) const;
    bool boolArg(int i) const;
    // nil gives nullptr; an object that no longer exists raises a script error.
    QObject *objectArg(int i) const;
    // Methods and properties: the object the call is made on (never null: an object that no
    // longer exists raises a script error).
    QObject *self() const;

    // Writes a var parameter.
    void setVar(int i, const QVariant &value);
    void setResult(const QVariant &value);
    void setIntResult(qint64 value);
    void setRealResult(double value);
    void setStringResult(const QString &value);
    void setBoolResult(bool value);
    // The script sees the object as an instance of className, or of the class registered for
    // its QMetaObject (see Engine::addClass) when className is empty.
    void setObjectResult(QObject *object, const QString &className = QString());
    // Constructors: the object just created. The engine owns it until the script frees it.
    // With owned false the host keeps it (for example a component with an owner).
    void setCreated(QObject *object, bool owned = true);

    // Raises a script exception of the given class (Exception or one of its descendants).
    [[noreturn]] void raise(const QString &message,
                            const QString &exceptionClass = QStringLiteral("Exception")) const;
    Engine &engine() const { return engine_; }
    NativeCall &native() const { return c_; }

private:
    NativeCall &c_;
    Engine &engine_;
};

using HostFn = std::function<void(Call &)>;

// A script procedure attached to a native event by the script. Calling it runs the procedure
// with the arguments by position, fitted leniently (Engine::ArgumentFit); the final values
// of var parameters are written back into the list.
// It refers to the engine weakly: once the engine is gone it is no longer assigned.
class ScriptProcedure
{
public:
    ScriptProcedure() = default;
    ScriptProcedure(Engine *engine, const QString &name);
    bool isAssigned() const { return !engine_.expired() && !name_.isEmpty(); }
    const QString &name() const { return name_; }
    // False when the procedure raised a run-time error (Engine::error() tells which).
    bool call(QVariantList &args) const;

private:
    std::weak_ptr<Engine *> engine_;
    QString name_;
};

// Called when a script assigns a procedure (or nil) to an event of an object: the host
// attaches the native event of target to proc, or detaches it when proc is not assigned.
using EventConnector = std::function<void(QObject *target, const ScriptProcedure &proc)>;

// A class registered on an engine, to which members are added. Declarations are Pascal
// headers such as "function IndexOf(const S: string): Integer"; a declaration that does not
// parse is not added and is listed in Engine::registrationErrors().
class HostClass
{
public:
    HostClass() = default;
    bool isValid() const { return cls_ != nullptr; }
    QString name() const;

    HostClass &addConstructor(const QString &declaration, HostFn fn);
    HostClass &addMethod(const QString &declaration, HostFn fn);
    // A class function, called on the class (TMyClass.Make).
    HostClass &addClassMethod(const QString &declaration, HostFn fn);
    // The getter receives the object as self; the setter also the new value as argument 0.
    HostClass &addProperty(const QString &name, const QString &typeName, HostFn getter,
                           HostFn setter = {});
    // indexTypes is a comma-separated list ("Integer, Integer"); the index values come first
    // among the arguments, the new value last for the setter.
    HostClass &addIndexProperty(const QString &name, const QString &indexTypes,
                                const QString &typeName, HostFn getter, HostFn setter = {});
    // Like addIndexProperty, and obj[i] means obj.Name[i].
    HostClass &addDefaultProperty(const QString &name, const QString &indexTypes,
                                  const QString &typeName, HostFn getter, HostFn setter = {});
    // parameters: the procedure's parameter list, e.g. "(Sender: TObject; var Key: Word)".
    HostClass &addEvent(const QString &name, const QString &parameters, EventConnector connect);

    ClassInfo *info() const { return cls_; }

private:
    friend class Engine;
    HostClass(Engine *engine, ClassInfo *cls) : engine_(engine), cls_(cls) {}
    Engine *engine_ = nullptr;
    ClassInfo *cls_ = nullptr;
};

} // namespace pascal

Q_DECLARE_METATYPE(pascal::ScriptObject)
