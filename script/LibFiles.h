#pragma once

// Script library: files and folders. Paths may be written the Windows way (backslashes,
// drive letters); LibraryContext::localPath says where they lead.

#include "LibraryContext.h"
#include "LibraryHandlers.h"

#include <QString>

#include <vector>

namespace script
{

// The path parts, with "/" and "\" both separating folders and "X:" a drive.
QString extractFilePath(const QString &fileName);  // folder with its trailing separator
QString extractFileDir(const QString &fileName);   // folder without it (a root keeps it)
QString extractFileDrive(const QString &fileName); // "C:" or "\\server\share"
QString extractFileName(const QString &fileName);
QString extractFileExt(const QString &fileName); // with its dot
QString changeFileExt(const QString &fileName, const QString &extension);

// Whether name matches a wildcard pattern ("*", "?"), ignoring case; "*.*" matches every
// name, also one without a dot.
bool matchesWildcard(const QString &name, const QString &pattern);

// Every file below folder (and its subfolders, each followed once even through symbolic
// links) whose name matches pattern, full paths each followed by CR LF. Files of a folder
// come before its subfolders, each group in name order.
QString filesList(const QString &folder, const QString &pattern);
// Every folder below folder whose name matches pattern, before its own subfolders.
QString directoriesList(const QString &folder, const QString &pattern);

std::vector<FunctionHandler> fileFunctions(const LibraryContext &context);

} // namespace script
