#pragma once

// Small integer handles for objects that scripts see as numbers (ObjectToInt, the Handle of
// a window, SetParent and SetWindowPos). A handle stays the same for the object's life and
// is never reused for another object; a handle whose object is gone finds nothing.

#include <QObject>

namespace script
{

int handleOf(QObject *object); // 0 for nullptr
QObject *objectOfHandle(int handle);

} // namespace script
