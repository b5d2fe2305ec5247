// Files, folders and dates, through the functions and through scripts.
#include "Archive.h"
#include "LibDates.h"
#include "LibFiles.h"
#include "LibraryScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace script;
using script::test::LibraryScript;

namespace
{

// Creates missing parent folders first. ASSERT_TRUE inside a void helper returns only from the
// helper, so the calling test continues.
void writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file yields the text "(missing)", so the comparison shows that the file was absent
    // rather than empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(LibraryFiles, PathParts)
{
    struct Case {
        const char *name, *path, *dir, *drive, *file, *ext, *changed;
    };
    // Worked rows. In "C:x.y" there is no separator after the drive, so path and dir are both
    // "C:". In "a.tar.gz" only the last extension is replaced, giving "a.tar.bak". The dot in
    // "dir.d" is not taken as an extension. A UNC name's drive is "\\server\share". An empty name
    // changes to ".bak".
    const Case cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "C:\\dir", "C:", "file.txt", ".txt",
         "C:\\dir\\file.bak"},
        {"C:\\file", "C:\\", "C:\\", "C:", "file", "", "C:\\file.bak"},
        {"C:x.y", "C:", "C:", "C:", "x.y", ".y", "C:x.bak"},
        {"/home/u/a.tar.gz", "/home/u/", "/home/u", "", "a.tar.gz", ".gz", "/home/u/a.tar.bak"},
        {"dir.d/noext", "dir.d/", "dir.d", "", "noext", "", "dir.d/noext.bak"},
        {"\\\\server\\share\\x.doc", "\\\\server\\share\\", "\\\\server\\share",
         "\\\\server\\share", "x.doc", ".doc", "\\\\server\\share\\x.bak"},
        {"/", "/", "/", "", "", "", "/.bak"},
        {"", "", "", "", "", "", ".bak"},
    };
    for (const Case &c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(extractFilePath(n), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(extractFileDir(n), QString::fromUtf8(c.dir)) << c.name;
        EXPECT_EQ(extractFileDrive(n), QString::fromUtf8(c.drive)) << c.name;
        EXPECT_EQ(extractFileName(n), QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(extractFileExt(n), QString::fromUtf8(c.ext)) << c.name;
        EXPECT_EQ(changeFileExt(n, QStringLiteral(".bak")), QString::fromUtf8(c.changed)) << c.name;
    }
    // Wildcards: "*.*" matches a name with no dot, matching ignores case, and "?" is one
    // character. The whole name must match, so "a.txt.bak" fails "*.txt". Parentheses are literal
    // text, not groups.
    EXPECT_TRUE(matchesWildcard(QStringLiteral("README"), QStringLiteral("*.*")));
    EXPECT_TRUE(matchesWildcard(QStringLiteral("A.TXT"), QStringLiteral("*.txt")));
    EXPECT_TRUE(matchesWildcard(QStringLiteral("ab.c"), QStringLiteral("a?.c")));
    EXPECT_FALSE(matchesWildcard(QStringLiteral("a.txt.bak"), QStringLiteral("*.txt")));
    EXPECT_FALSE(matchesWildcard(QStringLiteral("(a).c"), QStringLiteral("a*")));
}

TEST(LibraryFiles, ListsWalkEveryFolderOnceInNameOrder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    // The files are spread over nested folders, and only some of them match "*.txt".
    for (const char *f : {"b.txt", "A.TXT", "c.doc", "sub/d.txt", "sub/deeper/e.txt", "zz/f.txt"})
        writeFile(d + QLatin1Char('/') + QString::fromUtf8(f));
    // A link back to the top folder must not be walked into again.
    ASSERT_TRUE(QFile::link(d, d + QStringLiteral("/sub/loop")));

    // A folder's own files come before the contents of its subfolders, names are sorted, and each
    // line ends in CRLF, including the last one. A.TXT matches "*.txt" because matching ignores
    // case.
    const QString expected = d + "/A.TXT\r\n" + d + "/b.txt\r\n" + d + "/sub/d.txt\r\n" + d +
                             "/sub/deeper/e.txt\r\n" + d + "/zz/f.txt\r\n";
    EXPECT_EQ(filesList(d, QStringLiteral("*.txt")), expected);
    // A trailing backslash on the folder gives the same result as none.
    EXPECT_EQ(filesList(d + QLatin1Char('\\'), QStringLiteral("*.txt")), expected);
    // No match gives an empty string, not a lone line break.
    EXPECT_EQ(filesList(d, QStringLiteral("*.none")), QString());
    // The loop link is not listed. The "d*" mask applies to the folder name only, while the result
    // carries the full path.
    EXPECT_EQ(directoriesList(d, QStringLiteral("*")),
              d + "/sub\r\n" + d + "/sub/deeper\r\n" + d + "/zz\r\n");
    EXPECT_EQ(directoriesList(d, QStringLiteral("d*")), d + "/sub/deeper\r\n");

    LibraryScript s;
    s.context.projectFolder = d;
    s.add(fileFunctions(s.context));
    // A script path may use backslashes. GetFilesList with one argument lists e.txt, the only file
    // in that folder.
    EXPECT_EQ(s.run(QStringLiteral("Write(GetFilesList('%1\\', '*.doc'))").arg(d)),
              d + "/c.doc\r\n");
    // Relative paths lead into the project folder.
    EXPECT_EQ(s.run(QStringLiteral("Write(GetFilesList('sub\\deeper'))")),
              d + "/sub/deeper/e.txt\r\n");
}

TEST(LibraryFiles, ScriptsWorkOnFilesAndFolders)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    LibraryScript s;
    s.context.projectFolder = d;
    s.add(fileFunctions(s.context));
    // The cases below share this folder and run in order. Each one depends on what the previous
    // ones left behind: b.txt is copied in, then renamed into sub, then deleted.
    writeFile(d + QStringLiteral("/a.txt"), "12345");

    const struct {
        const char *statements;
        const char *expected;
    } cases[] = {
        {"Write(FileExists('a.txt'), DirectoryExists('a.txt'), GetFileSize('a.txt'), "
         "GetFileSize('none'))",
         "TRUEFALSE5-1"},
        {"Write(CopyFile('a.txt', 'b.txt'), CopyFile('a.txt', 'b.txt', True), "
         "CopyFile('a.txt', 'b.txt'), CopyFile('none', 'c.txt'))",
         "TRUEFALSETRUEFALSE"},
        {"Write(RenameFile('b.txt', 'sub\\c.txt'), ForceDirectories('sub\\x\\y'), "
         "RenameFile('b.txt', 'sub\\c.txt'))",
         "FALSETRUETRUE"},
        {"Write(DeleteFile('sub\\c.txt'), DeleteFile('sub\\c.txt'), DeleteFile('sub'))",
         "TRUEFALSEFALSE"},
        {"Write(CreateDir('one'), CreateDir('one'), CreateDir('two\\three'), RemoveDir('one'), "
         "RemoveDir('sub'))",
         "TRUEFALSEFALSETRUEFALSE"},
        {"WriteLnToFile('log.txt', 'first'); WriteLnToFile('log.txt', 'Ж'); Write('ok')", "ok"},
        {"DirectoryCopy('sub', 'copy'); Write(DirectoryExists('copy\\x\\y'), "
         "DirectoryExists('sub'))",
         "TRUETRUE"},
        {"DirectoryMove('copy', 'moved'); Write(DirectoryExists('moved\\x\\y'), "
         "DirectoryExists('copy'))",
         "TRUEFALSE"},
        {"DirectoryCopy('none', 'x')", "ERROR: The folder \"none\" does not exist"},
        {"DirectoryCopy('sub', 'sub\\x\\copy')",
         "ERROR: The folder \"sub\" cannot be copied into itself"},
        {"DirectoryMove('sub', 'sub\\new')",
         "ERROR: The folder \"sub\" cannot be moved into itself"},
        {"WriteLnToFile('sub\\x\\f.txt', 'q'); CompressDirectory('sub', 'sub.z'); "
         "DecompressFiles('sub.z', 'out'); "
         "CompressFile('a.txt', 'a.z'); DecompressFiles('a.z', 'out\\one'); "
         "Write(FileExists('out\\one\\a.txt'), GetFileSize('out\\one\\a.txt'), "
         "FileExists('out\\x\\f.txt'))",
         "TRUE5TRUE"},
        {"DecompressFiles('none.z', 'out')", "ERROR: "},
        {"if ModifiedFileTime('a.txt', T) then Write(Abs(Now - T) < 1); "
         "Write(AccessedFileTime('none', T))",
         "TRUEFALSE"},
    };
    for (const auto &c : cases) {
        // The declarations give every case the T variable that the file-time case needs.
        const QString out =
            s.run(QString::fromUtf8(c.statements), QStringLiteral("var T: TDateTime;"));
        // A prefix match lets error rows give only the start of the message, and "ERROR: " alone
        // checks only that extraction failed.
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.expected)))
            << c.statements << "\n  gave: " << out.toStdString();
    }
    // WriteLnToFile appends with LF endings, unlike the CRLF lists, and the non-ASCII line comes
    // back as the same bytes as the source literal.
    EXPECT_EQ(readFile(d + QStringLiteral("/log.txt")), QByteArray("first\nЖ\n"));

    // The folder dialog: cancelled without one, and the chosen folder written back.
    EXPECT_EQ(s.run(QStringLiteral("Dir := 'x'; Write(SelectDirectory('Pick', 'C:\\', Dir), Dir)"),
                    QStringLiteral("var Dir: string;")),
              QStringLiteral("FALSEx"));
    QString asked;
    // The callback records its arguments. The script's root 'C:\' arrives mapped to "/". True
    // becomes newFolder 1 while showFiles stays 0. The chosen folder is written back through the
    // var parameter.
    s.context.selectDirectory = [&asked](const QString &caption, const QString &root,
                                         QString &directory, bool newFolder, bool showFiles) {
        asked = QStringList{caption, root, directory, QString::number(newFolder),
                            QString::number(showFiles)}
                    .join(QLatin1Char('|'));
        directory = QStringLiteral("/chosen");
        return true;
    };
    EXPECT_EQ(
        s.run(QStringLiteral("Dir := 'x'; Write(SelectDirectory('Pick', 'C:\\', Dir, True), Dir)"),
              QStringLiteral("var Dir: string;")),
        QStringLiteral("TRUE/chosen"));
    EXPECT_EQ(asked, QStringLiteral("Pick|/|x|1|0"));

    const QString temp = s.run(QStringLiteral("Write(GetTempFileName)"));
    // GetTempFileName creates an empty file whose group and other permissions are all cleared. The
    // file is removed by hand because it is not inside tmp.
    ASSERT_TRUE(QFileInfo(temp).isFile()) << temp.toStdString();
    EXPECT_EQ(QFileInfo(temp).size(), 0);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(temp) & others, QFile::Permissions());
    QFile::remove(temp);
}

TEST(LibraryFiles, DecompressFilesKeepsEntriesInsideTheDestination)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    writeFile(d + QStringLiteral("/payload.txt"), "evil");
    QString error;
    // Archive::write takes source paths and entry names separately, so the entry can be named
    // "..\escaped.txt" and point above the extraction folder.
    ASSERT_TRUE(Archive().write(d + QStringLiteral("/bad.z"), {d + QStringLiteral("/payload.txt")},
                                {QStringLiteral("..\\escaped.txt")}, &error))
        << error.toStdString();
    QDir().mkpath(d + QStringLiteral("/out"));

    LibraryScript s;
    s.context.projectFolder = d;
    s.add(fileFunctions(s.context));
    EXPECT_TRUE(s.run(QStringLiteral("DecompressFiles('bad.z', 'out')"))
                    .startsWith(QStringLiteral("ERROR: ")));
    // Extraction must report an error and leave nothing outside 'out'.
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/escaped.txt")));
}

TEST(LibraryDates, WeeksSpansMonthsAndDatabaseTexts)
{
    auto at = [](int y, int m, int d, int h = 0, int mi = 0) {
        return toDateTimeValue(QDateTime(QDate(y, m, d), QTime(h, mi)));
    };
    int year = 0;
    // ISO weeks: a Friday 1 January belongs to the last week of the previous year (53 of 2020). A
    // Monday 30 December belongs to week 1 of the following year.
    EXPECT_EQ(isoWeek(at(2021, 1, 1), &year), 53);
    EXPECT_EQ(year, 2020);
    EXPECT_EQ(isoWeek(at(2024, 12, 30), &year), 1);
    EXPECT_EQ(year, 2025);

    struct Span {
        double now, then;
        DateUnit unit;
        qint64 expected;
    };
    // Spans count whole units regardless of argument order (the reversed row is still 1). Partial
    // units are dropped: two months minus a day is 1 month, and a day and a half is 1 day. The
    // last row checks the same arithmetic for dates before 1900.
    const Span spans[] = {
        {at(2020, 1, 1), at(2021, 1, 1), DateUnit::Years, 1},
        {at(2021, 1, 1), at(2020, 1, 1), DateUnit::Years, 1},
        {at(2021, 1, 1), at(2021, 3, 1), DateUnit::Months, 1},
        {at(2021, 1, 1), at(2021, 1, 15), DateUnit::Weeks, 2},
        {at(2021, 1, 2, 12), at(2021, 1, 1), DateUnit::Days, 1},
        {at(2021, 1, 1), at(2021, 1, 2, 12), DateUnit::Hours, 36},
        {at(2021, 1, 1, 0, 1), at(2021, 1, 1), DateUnit::Seconds, 60},
        {at(2021, 1, 1, 0, 1), at(2021, 1, 1), DateUnit::MilliSeconds, 60000},
        {at(1899, 12, 29, 6), at(1899, 12, 30, 6), DateUnit::Hours, 24},
    };
    for (const Span &s : spans)
        EXPECT_EQ(unitsBetween(s.now, s.then, s.unit), s.expected) << int(s.unit);

    // The day is clamped to the end of a shorter month: 31 January plus one month is 28 February,
    // and the time of day is kept. Minus 14 months crosses a year boundary backwards.
    EXPECT_EQ(fromDateTimeValue(incMonth(at(2021, 1, 31, 10), 1)),
              QDateTime(QDate(2021, 2, 28), QTime(10, 0)));
    EXPECT_EQ(fromDateTimeValue(incMonth(at(2021, 3, 15), -14)),
              QDateTime(QDate(2020, 1, 15), QTime(0, 0)));

    // The fraction ".089" is read as 89 milliseconds. A date alone gives midnight. The invalid
    // texts give an empty optional: an empty string, an impossible day, another field order, and
    // hour 25.
    EXPECT_EQ(fromDateTimeValue(*sqlDateTime(QStringLiteral("2021-03-04 05:06:07.089"))),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89)));
    EXPECT_EQ(fromDateTimeValue(*sqlDateTime(QStringLiteral("2021-03-04"))),
              QDateTime(QDate(2021, 3, 4), QTime(0, 0)));
    for (const char *bad : {"", "2021-02-30", "04.03.2021", "2021-03-04 25:00"})
        EXPECT_FALSE(sqlDateTime(QString::fromUtf8(bad)).has_value()) << bad;

    LibraryScript s;
    s.add(dateFunctions());
    // WeekOfTheYear2 returns the ISO year through Y. IncMonth with 1.7 moves one month, 31 days
    // from 1 January, and HoursBetween of D and D - 1 is 24.
    EXPECT_EQ(
        s.run(QStringLiteral(
                  "D := SQLDateTimeToDateTime('2021-01-01 12:00:00'); W := WeekOfTheYear2(D, Y); "
                  "Write(W, ' ', Y, ' ', WeekOfTheYear(D), ' ', DaysBetween(D, IncMonth(D, 1.7)), "
                  "' ', HoursBetween(D, D - 1))"),
              QStringLiteral("var D: TDateTime; W, Y: Word;")),
        QStringLiteral("53 2020 53 31 24"));
    // Inside a script, invalid text raises a run-time error that quotes the input.
    EXPECT_TRUE(s.run(QStringLiteral("Write(SQLDateTimeToDateTime('yesterday'))"))
                    .startsWith(QStringLiteral("ERROR: 'yesterday' is not a valid date and time")));
}

} // namespace
