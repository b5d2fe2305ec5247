/*
 * Checks the linked-file helpers: how a suffix goes into a file name, where a file copied next to
 * the database lands and how its path is recorded, and which file time is read. The fixture writes
 * a source file in "in" and an empty database file in "db" of a temporary folder. LinkedFileTarget
 * gets both paths and a copy-to folder, and returns the real target together with the form kept in
 * the record. StoredPathToFile turns that stored form back into the target.
 */
#include "records/LinkedFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace records;

TEST(LinkedFiles, AddSuffixBeforeExtension)
{
    // The suffix goes before the last dot of the file name only: "a.tar.gz" becomes "a.tar(1).gz",
    // dots in folder names such as "v1.2" are ignored, backslashes count as separators, and a name
    // without a dot gets the suffix at its end.
    const struct {
        const char *path, *result;
    } cases[] = {
        {"/db/docs/a.pdf", "/db/docs/a(1).pdf"},   {"/db/docs/a.tar.gz", "/db/docs/a.tar(1).gz"},
        {"/db/docs/readme", "/db/docs/readme(1)"}, {"/db/v1.2/readme", "/db/v1.2/readme(1)"},
        {"\\docs\\a.pdf", "\\docs\\a(1).pdf"},     {"a.pdf", "a(1).pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddSuffixBeforeExtension(c.path, "(1)"), c.result) << c.path;
}

class LinkedFileTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = dir.filePath("in/a.pdf");
        testsupport::writeFile(dir.filePath("in"), "a.pdf", "pdf");
        database = dir.filePath("db/sqlite.db");
        testsupport::writeFile(dir.filePath("db"), "sqlite.db", "");
    }
    // Joins without a separator, so rest must start with "/", as in db("/docs/a.pdf").
    QString db(const QString &rest) const { return dir.filePath("db") + rest; }

    QTemporaryDir dir;
    QString source;
    QString database;
};

TEST_F(LinkedFileTargetTest, FoldersBelowTheDatabaseAreStoredRelative)
{
    // Relative folders, with or without leading or trailing slashes of either kind, land under the
    // database's folder; the record keeps them with backslashes and one leading backslash, and "\"
    // or "/" alone means the database folder itself.
    const struct {
        const char *copyTo, *target, *stored;
    } cases[] = {
        {"docs", "/docs/a.pdf", "\\docs\\a.pdf"},
        {"docs\\", "/docs/a.pdf", "\\docs\\a.pdf"},
        {"\\docs", "/docs/a.pdf", "\\docs\\a.pdf"},
        {"docs/sub", "/docs/sub/a.pdf", "\\docs\\sub\\a.pdf"},
        {"docs\\sub\\", "/docs/sub/a.pdf", "\\docs\\sub\\a.pdf"},
        {"\\", "/a.pdf", "\\a.pdf"},
        {"/", "/a.pdf", "\\a.pdf"},
    };
    for (const auto &c : cases) {
        const LinkedFile f = LinkedFileTarget(source, database, c.copyTo);
        EXPECT_EQ(f.target, db(c.target)) << c.copyTo;
        EXPECT_EQ(f.stored, c.stored) << c.copyTo;
        // Choosing the target also creates its folder.
        EXPECT_TRUE(QDir(QFileInfo(f.target).absolutePath()).exists()) << c.copyTo;
        EXPECT_EQ(StoredPathToFile(f.stored, database), f.target) << c.copyTo;
    }
}

TEST_F(LinkedFileTargetTest, ExistingTargetsGetTheFirstFreeNumber)
{
    // With a.pdf taken the first pick is a(1).pdf; once a(1).pdf exists too, the next call skips
    // to a(2).pdf.
    testsupport::writeFile(db("/docs"), "a.pdf", "old");
    LinkedFile f = LinkedFileTarget(source, database, "docs");
    EXPECT_EQ(f.target, db("/docs/a(1).pdf"));
    EXPECT_EQ(f.stored, "\\docs\\a(1).pdf");

    testsupport::writeFile(db("/docs"), "a(1).pdf", "old");
    f = LinkedFileTarget(source, database, "\\docs");
    EXPECT_EQ(f.target, db("/docs/a(2).pdf"));
    EXPECT_EQ(f.stored, "\\docs\\a(2).pdf");
    EXPECT_FALSE(QFile::exists(f.target)); // choosing does not copy
}

TEST_F(LinkedFileTargetTest, AbsoluteFoldersAreUsedAsTheyAre)
{
    const QString absolute = dir.filePath("elsewhere");
    LinkedFile f = LinkedFileTarget(source, database, absolute);
    EXPECT_EQ(f.target, absolute + "/a.pdf");
    EXPECT_EQ(f.stored, absolute + "/a.pdf");
    EXPECT_TRUE(QDir(absolute).exists());
    testsupport::writeFile(absolute, "a.pdf", "old");
    // A trailing slash on the absolute folder yields no doubled separator in the result.
    f = LinkedFileTarget(source, database, absolute + "/");
    EXPECT_EQ(f.stored, absolute + "/a(1).pdf");
    EXPECT_EQ(StoredPathToFile(f.stored, database), f.target);

    // Windows folders keep their form in the record.
    f = LinkedFileTarget(source, database, "\\\\server\\share");
    // The record keeps the UNC form with backslashes while the target uses forward slashes; a
    // drive path read back also turns its backslashes into slashes.
    EXPECT_EQ(f.stored, "\\\\server\\share\\a.pdf");
    EXPECT_EQ(f.target, "//server/share/a.pdf");
    EXPECT_EQ(StoredPathToFile("Q:\\files\\a.pdf", database), "Q:/files/a.pdf");
}

TEST(LinkedFiles, FileTimeOf)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.path(), "f.txt", "x");
    const QString path = dir.filePath("f.txt");
    QFile file(path);
    // setFileTime needs an open file, so both times are set before close.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime written(QDate(2021, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    const QDateTime read(QDate(2022, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(file.setFileTime(read, QFileDevice::FileAccessTime));
    file.close();

    // The creation time cannot be set, so it is only checked to lie within a minute of now and in
    // local time; kinds 2 and 3 must read back the modification and access times set above.
    const FileTime created = FileTimeOf(path, 1);
    EXPECT_TRUE(created.ok);
    EXPECT_LE(qAbs(created.time.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(created.time.timeSpec(), Qt::LocalTime);
    const FileTime modified = FileTimeOf(path, 2);
    EXPECT_TRUE(modified.ok);
    EXPECT_EQ(modified.time, written);
    const FileTime accessed = FileTimeOf(path, 3);
    EXPECT_TRUE(accessed.ok);
    EXPECT_EQ(accessed.time, read);

    // Kinds outside 1 to 3 and a missing file give ok false, the missing file also with an invalid
    // time.
    EXPECT_FALSE(FileTimeOf(path, 4).ok);
    EXPECT_FALSE(FileTimeOf(path, 0).ok);
    const FileTime missing = FileTimeOf(dir.filePath("missing"), 2);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.time.isValid());
}
