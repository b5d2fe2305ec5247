/*
 * Hands out integer handles, keeping each one in a dynamic property on its object and in a static
 * table that maps the handle back to the object.
 */
#include "ObjectHandles.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

namespace script
{

namespace
{

const char *const handleProperty = "_q_scriptHandle";

QHash<int, QPointer<QObject>> &table()
{
    static QHash<int, QPointer<QObject>> handles;
    return handles;
}

} // namespace

int handleOf(QObject *object)
{
    if (!object)
        return 0;
    // A handle already stored on the object is returned unchanged, so repeated calls agree.
    const QVariant known = object->property(handleProperty);
    if (known.isValid())
        return known.toInt();
    static int last = 0x1000; // clear of the window-placement constants (-2..1)
    const int handle = ++last;
    object->setProperty(handleProperty, handle);
    table().insert(handle, object);
    // The table entry is removed when the object is destroyed; until then the QPointer also yields
    // nullptr for a dead object.
    QObject::connect(object, &QObject::destroyed, [handle] { table().remove(handle); });
    return handle;
}

QObject *objectOfHandle(int handle)
{
    const auto it = table().constFind(handle);
    return it == table().cend() ? nullptr : it->data();
}

} // namespace script
