// What a host may do with the engine's own string lists and streams when scripts hand them
// over (a TStrings argument, a TStream argument) or when the host hands one to a script.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pascal
{

// Whether the object is one of the engine's TStrings (TStringList, or a control's lines
// built on the same class).
bool isStrings(const QObject *object);
// The lines of a TStrings; empty for other objects.
QStringList stringsOf(const QObject *object);
// Replaces the lines (false for other objects).
bool setStrings(QObject *object, const QStringList &lines);
// Adds a line at the end (where a sorted list keeps it); false for other objects.
bool appendString(QObject *object, const QString &line);
// A new empty TStringList owned by parent (the host keeps it; scripts see it as TStringList).
QObject *createStringList(QObject *parent);

// Appends a value (an object, usually) to one of the engine's TList objects; its index, or
// -1 for other objects.
int appendToList(QObject *list, const QVariant &item);

// The lines of a host collection (a combo box's items, a memo's lines) as a TStrings whose
// every member reads and changes the collection itself. count, get, insert (at 0..count) and
// remove are needed; put and clear default to remove and insert.
struct StringsBackend {
    std::function<int()> count;
    std::function<QString(int index)> get;
    std::function<void(int index, const QString &line)> insert;
    std::function<void(int index)> remove;
    std::function<void(int index, const QString &line)> put;
    std::function<void()> clear;
};
// Owned by parent; scripts see it as TStrings.
QObject *createStringsView(QObject *parent, StringsBackend backend);

// The engine's TStream objects, byte by byte from the position. Functions answer -1 (or
// false) for objects that are not streams.
bool isStream(const QObject *object);
qint64 streamSize(const QObject *object);
qint64 streamPosition(const QObject *object);
bool setStreamPosition(QObject *object, qint64 position);
// The number of bytes read or written (fewer than asked at the end or on failure).
qint64 streamRead(QObject *object, char *buffer, qint64 count);
qint64 streamWrite(QObject *object, const char *data, qint64 count);

} // namespace pascal
