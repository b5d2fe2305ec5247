/*
 * Decides where a file linked to a record is copied and how the record names it, and turns such a
 * stored name back into a path of this system. LinkedFileTarget first sorts the copy-to folder
 * into absolute and database-relative forms. It builds the target with forward slashes and the
 * stored path in backslash form for relative folders. It then steps past existing files with
 * AddSuffixBeforeExtension. StoredPathToFile reads the stored forms back, and FileTimeOf reads a
 * file's times.
 */
#include "records/LinkedFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace records
{

namespace
{

// Paths in project settings and in records may come from Windows, where "\" separates
// folders; files on this system are reached with "/".
QString withSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

// The position of the last "/" or "\", or -1 when there is none, so callers that add one start at
// 0.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString fileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

// Two leading backslashes or two leading slashes, as in "\\server\share".
bool isNetworkPath(const QString &path)
{
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//"));
}

// A letter followed by a colon, as in "X:\files"; a path shorter than two characters never counts.
bool isDrivePath(const QString &path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

QString databaseFolder(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absolutePath();
}

} // namespace

QString AddSuffixBeforeExtension(const QString &path, const QString &suffix)
{
    const qsizetype nameStart = lastSeparator(path) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a folder name lies before nameStart and is ignored: "a.b/c" with "(1)" gives
    // "a.b/c(1)", and with no dot at all the suffix is simply appended.
    if (dot < nameStart)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

LinkedFile LinkedFileTarget(const QString &sourceFile, const QString &databaseFile,
                            const QString &copyTo)
{
    const QString name = fileNameOf(sourceFile);
    const bool windowsAbsolute = isNetworkPath(copyTo) || isDrivePath(copyTo);
    // A folder such as "/srv/files" is this system's counterpart of a drive folder; "/" alone
    // keeps its meaning of the database's folder.
    const bool localAbsolute = !windowsAbsolute && copyTo.size() > 1 && copyTo[0] == u'/';

    QString target;
    QString storedFolder;
    if (windowsAbsolute || localAbsolute) {
        QString folder = copyTo;
        if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
            folder += localAbsolute ? u'/' : u'\\';
        // Example: "X:\files" gives folder "X:\files\", target "X:/files/a.pdf" and stored path
        // "X:\files\a.pdf"; a local folder such as "/srv/files" is stored with slashes.
        target = withSlashes(folder) + name;
        storedFolder = localAbsolute ? withSlashes(folder) : folder;
    } else {
        QString relative = withSlashes(copyTo);
        while (relative.startsWith(u'/'))
            relative.remove(0, 1);
        while (relative.endsWith(u'/'))
            relative.chop(1);
        const QString below = relative.isEmpty() ? QString() : relative + u'/';
        target = databaseFolder(databaseFile) + u'/' + below + name;
        // Example: copyTo "docs\sub" and database "/data/db.sqlite" give target
        // "/data/docs/sub/a.pdf" and stored "\docs\sub\a.pdf"; copyTo "/" gives stored "\a.pdf".
        storedFolder = u'\\' + QString(below).replace(u'/', u'\\');
    }

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString first = target;
    // Each try suffixes the first target, so the names go "a(1).pdf", "a(2).pdf" rather than
    // piling suffixes up.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = AddSuffixBeforeExtension(first, u'(' + QString::number(n) + u')');
    // The stored path takes the final target's file name, so it carries any suffix too.
    return LinkedFile{target, storedFolder + fileNameOf(target)};
}

QString StoredPathToFile(const QString &storedPath, const QString &databaseFile)
{
    // One leading backslash: "\docs\a.pdf" becomes the database's folder followed by
    // "/docs/a.pdf"; two leading backslashes are a network path instead.
    if (storedPath.startsWith(u'\\') && !storedPath.startsWith(QStringLiteral("\\\\")))
        return databaseFolder(databaseFile) + withSlashes(storedPath);
    if (isNetworkPath(storedPath) || isDrivePath(storedPath))
        return withSlashes(storedPath);
    return storedPath;
}

FileTime FileTimeOf(const QString &path, int kind)
{
    const QFileInfo info(path);
    // A missing file, an unknown kind or a time the system does not give all return ok false.
    if (!info.exists())
        return {};
    QDateTime time;
    switch (kind) {
    case 1:
        time = info.birthTime();
        if (!time.isValid())
            time = info.metadataChangeTime();
        break;
    case 2:
        time = info.lastModified();
        break;
    case 3:
        time = info.lastRead();
        break;
    default:
        return {};
    }
    if (!time.isValid())
        return {};
    return FileTime{time.toLocalTime(), true};
}

} // namespace records
