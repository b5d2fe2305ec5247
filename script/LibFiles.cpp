/*
 * Implements the script's file and folder library. Path splitting treats both slash kinds and an
 * ASCII "X:" prefix as delimiters. The file also covers wildcard matching, listings and copies
 * that enter each real folder once by its canonical path, and the table of handlers. Handlers pass
 * every path argument through LibraryContext::localPath before touching the file system; the
 * Extract and ChangeFileExt handlers are the exception and work on the text as given. Failures
 * either return false or raise through pascal::Call, and listings come back as one string with CR
 * LF after each path.
 */
#include "LibFiles.h"

#include "Archive.h"
#include "CodePage.h"
#include "LibDates.h"
#include "ui/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

namespace script
{

namespace
{

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool isDriveColon(const QString &s, qsizetype i)
{
    // A drive colon counts only at index 1 after an ASCII letter: "C:x" has one, while "é:" and
    // "ab:" do not. The i == 1 check comes first, so s[1] is in range.
    return i == 1 && s[1] == QLatin1Char(':') && s[0].isLetter() && s[0].unicode() < 128;
}

bool isDelimiterAt(const QString &s, qsizetype i)
{
    return isSeparator(s[i]) || isDriveColon(s, i);
}

// The last folder or drive delimiter (or, with dot, the last dot after it); -1 when none.
qsizetype lastDelimiter(const QString &s, bool dot)
{
    // Scans from the end. For "C:\a\b.txt" it gives the backslash at 4 without dot and the dot at
    // 6 with it; for "C:x" it gives 1.
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isDelimiterAt(s, i) || (dot && s[i] == QLatin1Char('.')))
            return i;
    return -1;
}

QStringList sortedEntries(const QDir &dir, QDir::Filters filters)
{
    // Hidden and system entries are included, and "." and ".." never are.
    QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // The order ignores case, and names equal except for case then fall back to code order, so
        // "A" comes before "a" and the order is fixed.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Walks folder and its subfolders, each real folder once (symbolic links to folders already
// seen, or to one of their parents, are not entered again).
void walk(const QString &folder, QSet<QString> &seen,
          const std::function<void(const QString &folder, const QDir &dir)> &visit)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder yields no
    // visits at all.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || seen.contains(real))
        return;
    // Recorded before the folder's subfolders are walked, so a link back to this folder or a
    // parent stops at the check above.
    seen.insert(real);
    const QDir dir(folder);
    visit(folder, dir);
    // Recursion keeps the path as written, so listed paths show link names and the caller's
    // spelling while seen holds resolved paths.
    for (const QString &name : sortedEntries(dir, QDir::Dirs))
        walk(folder + QLatin1Char('/') + name, seen, visit);
}

QString withoutTrailingSeparator(QString path)
{
    // A lone "/" is kept as the root, and "a//" becomes "a".
    while (path.size() > 1 && isSeparator(path.back()))
        path.chop(1);
    return path;
}

// Whether target is source or lies inside it (where a copy would copy itself without end).
bool isInside(const QString &target, const QString &source)
{
    const QString from = QFileInfo(source).canonicalFilePath();
    // The nearest folder of target that exists, as the file system resolves it.
    QString existing = QFileInfo(target).absoluteFilePath();
    QStringList rest;
    // The size check stops at the root "/" even if it were reported missing.
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        rest.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString to = QFileInfo(existing).canonicalFilePath();
    for (const QString &part : rest)
        to += QLatin1Char('/') + part;
    // Example: source /a with only /a existing and target /a/b/c gives rest [b, c] and to /a/b/c,
    // so the result is true. The added "/" keeps /ab from counting as inside /a. A missing source
    // gives false.
    return !from.isEmpty() && (to == from || to.startsWith(from + QLatin1Char('/')));
}

bool copyTree(const QString &source, const QString &target, QSet<QString> &seen, QString *error)
{
    const QString real = QFileInfo(source).canonicalFilePath();
    // Stops link cycles inside the source, just as walk does.
    if (seen.contains(real))
        return true;
    seen.insert(real);
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(target)) {
        *error = QStringLiteral("Cannot create the folder \"%1\"").arg(target);
        return false;
    }
    const QDir dir(source);
    for (const QString &name : sortedEntries(dir, QDir::Files)) {
        const QString to = target + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite, so an existing target file is removed first.
        QFile::remove(to);
        // The first failure ends the whole copy; files copied before it stay.
        if (!QFile::copy(dir.filePath(name), to)) {
            *error = QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(dir.filePath(name), to);
            return false;
        }
    }
    // Subfolders are copied after the files, in the same sorted order.
    for (const QString &name : sortedEntries(dir, QDir::Dirs))
        if (!copyTree(dir.filePath(name), target + QLatin1Char('/') + name, seen, error))
            return false;
    return true;
}

} // namespace

QString extractFilePath(const QString &fileName)
{
    // "C:\a\b.txt" gives "C:\a\". Without any delimiter i is -1, so the result is empty.
    return fileName.left(lastDelimiter(fileName, false) + 1);
}

QString extractFileDir(const QString &fileName)
{
    const qsizetype i = lastDelimiter(fileName, false);
    qsizetype length = i + 1;
    // The separator is dropped only when it follows a normal character. "C:\a\b" gives "C:\a", but
    // "C:\b" keeps "C:\" because the character before the separator is the drive colon, and "\b"
    // keeps "\" because i is 0.
    if (i > 0 && isSeparator(fileName[i]) && !isDelimiterAt(fileName, i - 1))
        length = i;
    return fileName.left(length);
}

QString extractFileDrive(const QString &fileName)
{
    if (fileName.size() >= 2 && isDriveColon(fileName, 1))
        return fileName.left(2);
    // "\\server\share\dir" counts separators from index 2 and stops at the second, so the result
    // is "\\server\share". Without a second separator the whole string is returned.
    if (fileName.size() >= 2 && isSeparator(fileName[0]) && isSeparator(fileName[1])) {
        // \\server\share: up to the separator after the share name
        int separators = 0;
        qsizetype i = 2;
        for (; i < fileName.size(); ++i)
            if (isSeparator(fileName[i]) && ++separators == 2)
                break;
        return fileName.left(i);
    }
    // Relative paths and "/"-rooted paths have no drive.
    return QString();
}

QString extractFileName(const QString &fileName)
{
    // The whole string when there is no delimiter.
    return fileName.mid(lastDelimiter(fileName, false) + 1);
}

QString extractFileExt(const QString &fileName)
{
    const qsizetype i = lastDelimiter(fileName, true);
    // When the last delimiter is a separator, the dot lies in a folder name and there is no
    // extension: "a.b\c" gives "". "file." gives "." and ".bashrc" gives ".bashrc".
    return i >= 0 && fileName[i] == QLatin1Char('.') ? fileName.mid(i) : QString();
}

QString changeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype i = lastDelimiter(fileName, true);
    // Only the last extension is replaced, and a name without one gets extension appended:
    // "x.tar.gz" becomes "x.tar" plus extension, and "a\b" becomes "a\b" plus extension.
    const qsizetype keep = i >= 0 && fileName[i] == QLatin1Char('.') ? i : fileName.size();
    return fileName.left(keep) + extension;
}

namespace
{

// The wildcard pattern as an expression; an invalid one (every name) for "*" and "*.*".
QRegularExpression wildcardExpression(const QString &pattern)
{
    // An empty pattern also means every name.
    if (pattern.isEmpty() || pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        return QRegularExpression();
    QString rx;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern match the whole name, so "*.txt" becomes ".*\.txt" and does not
    // match "a.txt.bak". DotMatchesEverything lets "*" and "?" match line breaks in names too.
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool matches(const QRegularExpression &wildcard, const QString &name)
{
    // The default expression from wildcardExpression has an empty pattern and stands for every
    // name.
    return wildcard.pattern().isEmpty() || wildcard.match(name).hasMatch();
}

} // namespace

bool matchesWildcard(const QString &name, const QString &pattern)
{
    return matches(wildcardExpression(pattern), name);
}

QString filesList(const QString &folder, const QString &pattern)
{
    QString out;
    QSet<QString> seen;
    const QRegularExpression wildcard = wildcardExpression(pattern);
    // A folder's files are added when it is visited, before walk enters its subfolders, so each
    // folder's files precede those of its subfolders.
    walk(withoutTrailingSeparator(folder), seen, [&](const QString &path, const QDir &dir) {
        for (const QString &name : sortedEntries(dir, QDir::Files))
            if (matches(wildcard, name))
                out += path + QLatin1Char('/') + name + QStringLiteral("\r\n");
    });
    return out;
}

QString directoriesList(const QString &folder, const QString &pattern)
{
    QString out;
    QSet<QString> seen;
    const QString top = withoutTrailingSeparator(folder);
    const QRegularExpression wildcard = wildcardExpression(pattern);
    walk(top, seen, [&](const QString &path, const QDir &) {
        // The starting folder itself is never listed, and the pattern is matched against the last
        // name of each path only.
        if (path != top && matches(wildcard, QFileInfo(path).fileName()))
            out += path + QStringLiteral("\r\n");
    });
    return out;
}

std::vector<FunctionHandler> fileFunctions(const LibraryContext &context)
{
    // The handlers keep a pointer to context, so it must outlive the returned handlers.
    const LibraryContext *ctx = &context;
    auto path = [ctx](pascal::Call &c, int i) { return ctx->localPath(c.stringArg(i)); };
    auto fileTime = [path](QFileDevice::FileTime which) {
        return [path, which](pascal::Call &c) {
            const QFileInfo info(path(c, 0));
            // A missing file, or a time the file system does not keep, gives false and leaves the
            // var argument unchanged; known times are converted to local time first.
            const QDateTime t = info.exists() ? info.fileTime(which) : QDateTime();
            if (t.isValid())
                c.setVar(1, toDateTimeValue(t.toLocalTime()));
            c.setBoolResult(t.isValid());
        };
    };
    // A new Archive is made per call, so it uses the code page the context has at that moment.
    auto archive = [ctx]() { return Archive(CodePage(ctx->codePage)); };

    return {
        {"FileExists",
         [path](pascal::Call &c) { c.setBoolResult(QFileInfo(path(c, 0)).isFile()); }},
        {"DirectoryExists",
         [path](pascal::Call &c) { c.setBoolResult(QFileInfo(path(c, 0)).isDir()); }},
        {"GetFilesList",
         [path](pascal::Call &c) { c.setStringResult(filesList(path(c, 0), c.stringArg(1))); }},
        {"GetDirectories",
         [path](pascal::Call &c) {
             c.setStringResult(directoriesList(path(c, 0), c.stringArg(1)));
         }},
        {"RemoveDir",
         [path](pascal::Call &c) {
             const QString dir = path(c, 0);
             // QDir::rmdir removes only an empty folder.
             c.setBoolResult(!dir.isEmpty() && QDir().rmdir(dir));
         }},
        {"CopyFile",
         [path](pascal::Call &c) {
             const QString from = path(c, 0), to = path(c, 1);
             // Argument 2 means fail if the target exists. When overwriting, the target must be a
             // file and must not be the same file as the source, or removing it would delete the
             // source before the copy.
             bool ok = QFileInfo(from).isFile() && !from.isEmpty() && !to.isEmpty();
             if (ok && QFileInfo::exists(to)) {
                 ok = !c.boolArg(2) && QFileInfo(to).isFile() &&
                      QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath() &&
                      QFile::remove(to);
             }
             c.setBoolResult(ok && QFile::copy(from, to));
         }},
        {"DeleteFile",
         [path](pascal::Call &c) {
             const QString file = path(c, 0);
             c.setBoolResult(QFileInfo(file).isFile() && QFile::remove(file));
         }},
        {"RenameFile",
         [path](pascal::Call &c) {
             const QString from = path(c, 0), to = path(c, 1);
             c.setBoolResult(!from.isEmpty() && !to.isEmpty() && QFile::rename(from, to));
         }},
        {"ExtractFilePath",
         [](pascal::Call &c) { c.setStringResult(extractFilePath(c.stringArg(0))); }},
        {"ExtractFileDir",
         [](pascal::Call &c) { c.setStringResult(extractFileDir(c.stringArg(0))); }},
        {"ExtractFileDrive",
         [](pascal::Call &c) { c.setStringResult(extractFileDrive(c.stringArg(0))); }},
        {"ExtractFileName",
         [](pascal::Call &c) { c.setStringResult(extractFileName(c.stringArg(0))); }},
        {"ExtractFileExt",
         [](pascal::Call &c) { c.setStringResult(extractFileExt(c.stringArg(0))); }},
        {"ChangeFileExt",
         [](pascal::Call &c) { c.setStringResult(changeFileExt(c.stringArg(0), c.stringArg(1))); }},
        {"SelectDirectory",
         [ctx, path](pascal::Call &c) {
             QString directory = c.stringArg(2);
             const bool chosen =
                 ctx->selectDirectory && ctx->selectDirectory(c.stringArg(0), path(c, 1), directory,
                                                              c.boolArg(3), c.boolArg(4));
             if (chosen)
                 c.setVar(2, directory);
             c.setBoolResult(chosen);
         }},
        {"WriteLnToFile",
         [path](pascal::Call &c) {
             QFile file(path(c, 0));
             // Opens the file for appending, creating it if missing, and adds the text as UTF-8
             // with a single LF.
             if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
                 file.write((c.stringArg(1) + QLatin1Char('\n')).toUtf8()) < 0)
                 c.raise(QStringLiteral("Cannot write to the file \"%1\": %2")
                             .arg(c.stringArg(0), file.errorString()),
                         QStringLiteral("EInOutError"));
         }},
        {"GetTempFileName",
         [](pascal::Call &c) {
             // Created empty and readable by its owner only; it stays after the run.
             QTemporaryFile file(QDir::temp().filePath(QStringLiteral("scriptXXXXXX.tmp")));
             // Without this, destroying the QTemporaryFile would delete the file it created.
             file.setAutoRemove(false);
             if (!file.open())
                 c.raise(
                     QStringLiteral("Cannot create a temporary file: %1").arg(file.errorString()),
                     QStringLiteral("EInOutError"));
             c.setStringResult(file.fileName());
         }},
        {"CreatedFileTime", fileTime(QFileDevice::FileBirthTime)},
        {"ModifiedFileTime", fileTime(QFileDevice::FileModificationTime)},
        {"AccessedFileTime", fileTime(QFileDevice::FileAccessTime)},
        {"DirectoryCopy",
         [path](pascal::Call &c) {
             const QString from = path(c, 0), to = path(c, 1);
             if (!QFileInfo(from).isDir())
                 c.raise(QStringLiteral("The folder \"%1\" does not exist").arg(c.stringArg(0)));
             // Checked before any folder is created, so a refused copy leaves nothing behind.
             if (isInside(to, from))
                 c.raise(QStringLiteral("The folder \"%1\" cannot be copied into itself")
                             .arg(c.stringArg(0)));
             QSet<QString> seen;
             QString error;
             if (!copyTree(from, to, seen, &error))
                 c.raise(error);
         }},
        {"DirectoryMove",
         [path](pascal::Call &c) {
             const QString from = path(c, 0), to = path(c, 1);
             if (!QFileInfo(from).isDir())
                 c.raise(QStringLiteral("The folder \"%1\" does not exist").arg(c.stringArg(0)));
             // The target must not exist at all, so a move never merges into an existing folder.
             if (QFileInfo::exists(to))
                 c.raise(QStringLiteral("The folder \"%1\" already exists").arg(c.stringArg(1)));
             if (isInside(to, from))
                 c.raise(QStringLiteral("The folder \"%1\" cannot be moved into itself")
                             .arg(c.stringArg(0)));
             // A rename is tried first; the copy below runs only when the rename fails.
             if (QDir().rename(from, to))
                 return;
             // Across file systems: copy, then remove the source.
             QSet<QString> seen;
             QString error;
             if (!copyTree(from, to, seen, &error))
                 c.raise(error);
             // The source is removed only after the whole copy succeeded.
             if (!QDir(from).removeRecursively())
                 c.raise(QStringLiteral("The folder \"%1\" was copied but could not be removed")
                             .arg(c.stringArg(0)));
         }},
        {"CreateDir",
         [path](pascal::Call &c) {
             const QString dir = path(c, 0);
             // mkdir creates one level only and fails when the folder exists; ForceDirectories
             // below uses mkpath, which creates parents and succeeds on an existing folder.
             c.setBoolResult(!dir.isEmpty() && QDir().mkdir(dir));
         }},
        {"ForceDirectories",
         [path](pascal::Call &c) {
             const QString dir = path(c, 0);
             c.setBoolResult(!dir.isEmpty() && QDir().mkpath(dir));
         }},
        {"GetFileSize",
         [path](pascal::Call &c) {
             const QFileInfo info(path(c, 0));
             // -1 marks a missing path.
             c.setIntResult(info.exists() ? info.size() : -1);
         }},
        {"OpenFile",
         [ctx, path](pascal::Call &c) {
             const QString file = path(c, 0), with = c.stringArg(1);
             bool ok = false;
             // With a program named in argument 1, that program is started detached with the file
             // as its only argument; otherwise the UI service opens the file, and without a UI the
             // result is false.
             if (!with.isEmpty())
                 ok = QProcess::startDetached(ctx->localPath(with), {file});
             else if (ctx->ui)
                 ok = ctx->ui->shellOpen(file);
             c.setBoolResult(ok);
         }},
        {"CompressDirectory",
         [path, archive](pascal::Call &c) {
             QString error;
             if (!archive().compressDirectory(path(c, 0), path(c, 1), &error))
                 c.raise(error);
         }},
        {"CompressFile",
         [path, archive](pascal::Call &c) {
             QString error;
             if (!archive().compressFile(path(c, 0), path(c, 1), &error))
                 c.raise(error);
         }},
        {"DecompressFiles",
         [path, archive](pascal::Call &c) {
             QString error;
             // The archive refuses entries that would land outside the destination.
             if (!archive().extract(path(c, 0), path(c, 1), &error))
                 c.raise(error);
         }},
    };
}

} // namespace script
