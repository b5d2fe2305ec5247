/*
 * Lets host code inspect and change script TStrings and TStream objects through a plain QObject
 * pointer. Each function finds the object with dynamic_cast and reports a wrong class through
 * false, -1 or an empty list instead of raising. A StdError thrown by the object is caught and
 * turned into the same failure value. createStringsView wraps a host StringsBackend in a
 * StringsObject subclass, so scripts can use host data as a TStrings.
 */
#include <pascal/stdaccess.h>

#include "streams.h"
#include "strings_object.h"

namespace pascal
{

namespace
{

StringsObject *asStrings(const QObject *object)
{
    // The const_cast lets the read-only query functions and the modifying ones share one cast.
    return dynamic_cast<StringsObject *>(const_cast<QObject *>(object));
}

StreamObject *asStream(const QObject *object)
{
    return dynamic_cast<StreamObject *>(const_cast<QObject *>(object));
}

} // namespace

bool isStrings(const QObject *object)
{
    return asStrings(object) != nullptr;
}

QStringList stringsOf(const QObject *object)
{
    const StringsObject *s = asStrings(object);
    return s ? s->strings() : QStringList();
}

bool setStrings(QObject *object, const QStringList &lines)
{
    StringsObject *s = asStrings(object);
    if (!s)
        return false;
    try {
        s->setStrings(lines);
    } catch (const StdError &) { // duplicates refused by a sorted list
        return false;
    }
    return true;
}

bool appendString(QObject *object, const QString &line)
{
    StringsObject *s = asStrings(object);
    // A non-strings object and a refused add both return false.
    if (!s)
        return false;
    try {
        s->add(line);
    } catch (const StdError &) {
        return false;
    }
    return true;
}

namespace
{

// Sends storage to the backend: count, get, insert and remove are called without a check, while
// put and clear fall back to StringsObject when their callbacks are empty.
class StringsView : public StringsObject
{
public:
    StringsView(QObject *parent, StringsBackend backend)
        : StringsObject(parent), b_(std::move(backend))
    {
    }
    int count() const override { return b_.count(); }
    QString get(int index) const override { return b_.get(index); }
    void put(int index, const QString &s) override
    {
        if (b_.put)
            b_.put(index, s);
        else
            StringsObject::put(index, s);
    }
    // The object argument is dropped, so an object passed with InsertObject or AddObject is not
    // kept by the view.
    void insertItem(int index, const QString &s, const QVariant &) override { b_.insert(index, s); }
    void deleteItem(int index) override { b_.remove(index); }
    void clear() override
    {
        if (b_.clear)
            b_.clear();
        else
            StringsObject::clear();
    }

private:
    StringsBackend b_;
};

} // namespace

QObject *createStringList(QObject *parent)
{
    return new StringListObject(parent);
}

QObject *createStringsView(QObject *parent, StringsBackend backend)
{
    return new StringsView(parent, std::move(backend));
}

bool isStream(const QObject *object)
{
    return asStream(object) != nullptr;
}

qint64 streamSize(const QObject *object)
{
    const StreamObject *s = asStream(object);
    // -1 marks a non-stream and cannot be confused with the 0 of an empty stream.
    return s ? s->size() : -1;
}

qint64 streamPosition(const QObject *object)
{
    const StreamObject *s = asStream(object);
    return s ? s->position() : -1;
}

bool setStreamPosition(QObject *object, qint64 position)
{
    StreamObject *s = asStream(object);
    if (!s)
        return false;
    try {
        s->setPosition(position);
    } catch (const StdError &) {
        return false;
    }
    return true;
}

qint64 streamRead(QObject *object, char *buffer, qint64 count)
{
    // -1 covers both a non-stream and a StdError raised by read; otherwise read's own count is
    // returned.
    StreamObject *s = asStream(object);
    if (!s)
        return -1;
    try {
        return s->read(buffer, count);
    } catch (const StdError &) {
        return -1;
    }
}

qint64 streamWrite(QObject *object, const char *data, qint64 count)
{
    StreamObject *s = asStream(object);
    if (!s)
        return -1;
    try {
        return s->write(data, count);
    } catch (const StdError &) {
        return -1;
    }
}

} // namespace pascal
