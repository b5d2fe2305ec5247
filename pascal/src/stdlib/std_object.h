// Common ground of the standard classes: the error they report and the root of their
// QObjects.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace pascal
{

// A failed operation of a standard class; the script sees an exception of class cls.
struct StdError {
    QString message;
    QString cls = QStringLiteral("Exception");
};

[[noreturn]] inline void throwStd(const QString &message,
                                  const QString &cls = QStringLiteral("Exception"))
{
    throw StdError{message, cls};
}

// "List index out of bounds (N)" as EListError.
[[noreturn]] void throwListIndex(qint64 index);
[[noreturn]] void throwStringListIndex(qint64 index); // TStrings: EStringListError

// Root of the engine's own host objects. It names the script class an object is shown as
// when the script meets it for the first time (Owner, Components[], ...).
class StdObject : public QObject
{
public:
    using QObject::QObject;
    virtual QString scriptClass() const = 0;
};

// A value kept by a container (a list item, a string's object). Objects are held weakly:
// once destroyed, the value reads as a null object.
class HeldValue
{
public:
    HeldValue() = default;
    explicit HeldValue(const QVariant &v);
    QVariant value() const;
    bool isObject() const { return isObject_; }
    QObject *object() const { return obj_.data(); }
    bool sameAs(const HeldValue &other) const;

private:
    QPointer<QObject> obj_;
    bool isObject_ = false;
    QVariant value_;
};

// The QObject inside a value, or nullptr.
QObject *objectOf(const QVariant &v);
// The script class our objects are shown as; empty for other objects (the engine then
// looks the class up by the object's QMetaObject).
QString scriptClassOf(const QObject *o);

// TPersistent: Assign copies another object's content into this one.
class PersistentObject : public StdObject
{
public:
    using StdObject::StdObject;
    QString scriptClass() const override { return QStringLiteral("TPersistent"); }
    // False when source is not something this class can take over.
    virtual bool assign(QObject *source)
    {
        Q_UNUSED(source);
        return false;
    }
};

// TComponent: the owner is the QObject parent and the name its objectName.
class ComponentObject : public PersistentObject
{
public:
    using PersistentObject::PersistentObject;
    QString scriptClass() const override { return QStringLiteral("TComponent"); }
};

// Tells which objects no longer count (freed by the script, waiting to be deleted).
using ObjectFilter = std::function<bool(const QObject *)>;

// The components an object owns: its direct children (Qt's own helpers, named "qt_...",
// and those gone passes left out), in creation order.
QList<QObject *> ownedComponents(QObject *owner, const ObjectFilter &gone = {});
// An owned component by name, case-insensitively: direct children first, then deeper
// descendants (a form's controls sit inside panels). Empty name: nullptr.
QObject *findComponent(QObject *owner, const QString &name, const ObjectFilter &gone = {});
// Whether a name is a valid identifier (letters, digits, underscores, not starting with a
// digit); the empty name is accepted too.
bool isValidComponentName(const QString &name);

} // namespace pascal
