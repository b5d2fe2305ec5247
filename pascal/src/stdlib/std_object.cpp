/*
 * Shared helpers for the standard classes: index errors for lists, a value holder that keeps
 * QObjects weakly and other values by copy, and component lookup through the QObject child tree.
 * findComponent reads the tree one level at a time through ownedComponents, so the "qt_" exclusion
 * and the gone filter apply at every depth.
 */
#include "std_object.h"

namespace pascal
{

void throwListIndex(qint64 index)
{
    throwStd(QStringLiteral("List index out of bounds (%1)").arg(index),
             QStringLiteral("EListError"));
}

void throwStringListIndex(qint64 index)
{
    throwStd(QStringLiteral("List index out of bounds (%1)").arg(index),
             QStringLiteral("EStringListError"));
}

HeldValue::HeldValue(const QVariant &v)
{
    // Invalid and null variants count as objects too, so they become a null QPointer; value() then
    // gives back a null QObject pointer, and sameAs matches it against any other null or destroyed
    // object.
    isObject_ = !v.isValid() || v.isNull() || (v.metaType().flags() & QMetaType::PointerToQObject);
    if (isObject_)
        obj_ = objectOf(v);
    else
        value_ = v;
}

QVariant HeldValue::value() const
{
    return isObject_ ? QVariant::fromValue(obj_.data()) : value_;
}

bool HeldValue::sameAs(const HeldValue &other) const
{
    if (isObject_ || other.isObject_)
        return isObject_ == other.isObject_ && obj_ == other.obj_;
    return value_ == other.value_;
}

QObject *objectOf(const QVariant &v)
{
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return v.value<QObject *>();
    return nullptr;
}

QString scriptClassOf(const QObject *o)
{
    // dynamic_cast yields null both for objects outside StdObject and for a null o, and both give
    // the empty name.
    auto *s = dynamic_cast<const StdObject *>(o);
    return s ? s->scriptClass() : QString();
}

namespace
{

bool isInternal(const QObject *o)
{
    return o->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

QList<QObject *> ownedComponents(QObject *owner, const ObjectFilter &gone)
{
    QList<QObject *> out;
    if (!owner)
        return out;
    for (QObject *c : owner->children())
        if (!isInternal(c) && !(gone && gone(c)))
            out << c;
    return out;
}

QObject *findComponent(QObject *owner, const QString &name, const ObjectFilter &gone)
{
    if (!owner || name.isEmpty())
        return nullptr;
    QList<QObject *> level = ownedComponents(owner, gone);
    while (!level.isEmpty()) {
        // A whole level is checked before any of its children's children. With an "edit1" directly
        // under owner and an "Edit1" inside a panel, the direct one wins.
        for (QObject *c : level)
            if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        QList<QObject *> next;
        for (QObject *c : level)
            next += ownedComponents(c, gone);
        level = next;
    }
    return nullptr;
}

bool isValidComponentName(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        QChar c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        // Digits pass only after the first character, so "_a1" is valid and "1a" is not. Letters
        // outside ASCII are rejected.
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

} // namespace pascal
