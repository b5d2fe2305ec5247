#pragma once

#include <QDateTime>
#include <QString>

namespace records
{

// Where a linked file is copied to and the path the record keeps for it.
struct LinkedFile {
    QString target; // the file to write, a path of this system
    QString stored; // the path the record keeps
};

// Chooses the copy of `sourceFile` in the copy-to folder `copyTo` (at least two characters,
// or one of "/" and "\"):
// - a network folder ("\\server\share") or a drive folder ("X:\files") is used as it is,
//   and so is an absolute folder of this system ("/srv/files"); the stored path is then the
//   target itself;
// - "/" and "\" stand for the folder of `databaseFile`, and any other folder ("docs",
//   "\docs", "docs\sub") lies below it; the stored path is then relative to that folder and
//   written the way databases made on any system hold it, with backslashes and a leading
//   backslash ("\docs\a.pdf"), so that the database and its files can move together.
// The target's folder is created when missing; while the target exists, "(1)", "(2)", ... is
// put before its extension.
LinkedFile LinkedFileTarget(const QString &sourceFile, const QString &databaseFile,
                            const QString &copyTo);
// The file a stored path names: a path beginning with one backslash is relative to the
// database's folder; network and drive paths have their backslashes read as folder
// separators; any other path is taken as it is.
QString StoredPathToFile(const QString &storedPath, const QString &databaseFile);

// The path with `suffix` put between the file's base name and its extension
// ("a/b.pdf", "(1)" gives "a/b(1).pdf"); "/" and "\" both separate folders.
QString AddSuffixBeforeExtension(const QString &path, const QString &suffix);

struct FileTime {
    QDateTime time; // local time; invalid when `ok` is false
    bool ok = false;
};
// Kind 1: when the file was created; 2: last written; 3: last read. File systems that do not
// record creation give the time of the last change of the file's metadata instead.
FileTime FileTimeOf(const QString &path, int kind);

} // namespace records
