#pragma once

// Script library: the desktop, windows of this program and facts about the machine.

#include "LibraryContext.h"
#include "LibraryHandlers.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace script
{

struct NetworkAdapter {
    QString mac; // "00-1A-2B-3C-4D-5E"; empty without a physical address
    QString friendlyName;
    QString description;
    QString type; // "Ethernet Network Adapter", "Wireless Network Adapter", ...
};

// The Ethernet, wireless and FireWire interfaces of the machine.
QList<NetworkAdapter> networkAdapters();

// A serial number of the file system holding path, as an unsigned decimal number: the
// volume serial or the first 32 bits of the file-system UUID, or else the file-system id.
// Empty when none can be read.
QString fileSystemSerial(const QString &path);

// The desktop's folder dialog, as LibraryContext::selectDirectory wants it (for a host
// with a QApplication).
bool desktopSelectDirectory(const QString &caption, const QString &root, QString &directory,
                            bool newFolder, bool showFiles);

std::vector<FunctionHandler> systemFunctions(const LibraryContext &context);

} // namespace script
