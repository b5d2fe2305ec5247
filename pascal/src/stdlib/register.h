// Helpers shared by the registrations of the standard classes.
#pragma once

#include "std_object.h"

#include <pascal/engine.h>

namespace pascal
{

// Raises err as a script exception (of class Exception when err's class is unknown).
[[noreturn]] void raiseStd(Call &c, const StdError &err);

// A host function that turns StdError into a script exception.
template <class F> HostFn guarded(F f)
{
    return [f](Call &c) {
        try {
            f(c);
        } catch (const StdError &e) {
            raiseStd(c, e);
        }
    };
}

// The object a member is called on, as T; a foreign object raises EInvalidCast.
template <class T> T *selfAs(Call &c)
{
    QObject *o = c.self();
    auto *t = dynamic_cast<T *>(o);
    if (!t)
        c.raise(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return t;
}

// Argument i as T: nil gives nullptr, another class raises EInvalidCast.
template <class T> T *argAs(Call &c, int i)
{
    QObject *o = c.objectArg(i);
    if (!o)
        return nullptr;
    auto *t = dynamic_cast<T *>(o);
    if (!t)
        c.raise(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return t;
}

// Argument i as T, never nil: nil raises "Access violation"-like Exception.
template <class T> T &needArg(Call &c, int i)
{
    T *t = argAs<T>(c, i);
    if (!t)
        c.raise(QStringLiteral("Object reference is nil"), QStringLiteral("EAccessViolation"));
    return *t;
}

// An object result (a QObject pointer in v, or nil) shown as its script class; other
// values are returned as they are.
void setValueResult(Call &c, const QVariant &v);
void setObjectResult(Call &c, QObject *o);
// Objects the script has freed whose deletion is still pending.
ObjectFilter freedByScript(Call &c);
// Raises EFOpenError when the engine may not open files (EngineLimits::fileAccess).
void requireFileAccess(Call &c);
// A Char result and argument.
void setCharResult(Call &c, QChar ch);
QChar charArg(Call &c, int i);

void registerComponentClasses(Engine &e); // TPersistent, TComponent, TList
void registerStreamClasses(Engine &e);    // TStream, TMemoryStream, TStringStream, TFileStream
void registerStringsClasses(Engine &e);   // TStrings, TStringList
void registerIniClasses(Engine &e);       // TCustomIniFile, TIniFile, TMemIniFile

} // namespace pascal
