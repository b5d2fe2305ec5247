/*
 * Tests the settings file reader and writer: lookups by section and key ignoring case, typed reads
 * with defaults, saving and reloading, and saves that rewrite only the lines an edit touched. Text
 * is parsed from a string by fromText or from a file by the constructor. setValue, removeKey and
 * removeSection change the content in memory, and save writes it to the path.
 */
#include "store/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using platform::IniFile;

TEST(IniFile, LooksUpIgnoringCaseAndKeepsFileOrder)
{
    // The input has two spellings of the orders section, a CRLF line, a blank line and ; comment
    // lines.
    const IniFile ini = IniFile::fromText("; comment\n"
                                          "[Orders]\r\n"
                                          "-Number=TEXT\n"
                                          "\n"
                                          "_total=CURRENCY\n"
                                          "[clients]\n"
                                          "-name=TEXT\n"
                                          "[ORDERS]\n"
                                          "_late=DATE\n"
                                          "-number=INTEGER\n");
    // Sections are merged ignoring case and listed once, in the spelling first seen.
    EXPECT_EQ(ini.sections(), QStringList({"Orders", "clients"}));
    EXPECT_EQ(ini.value("orders", "-NUMBER"), "TEXT"); // the first occurrence wins
    // entries walks both parts of the merged section in file order. The later -number duplicates
    // -Number and is not listed, which gives 3.
    const auto entries = ini.entries("orders");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].key, "-Number");
    EXPECT_EQ(entries[1].key, "_total");
    EXPECT_EQ(entries[2].key, "_late");
    EXPECT_FALSE(ini.contains("orders", "missing"));
    EXPECT_EQ(ini.value("nosection", "k", "dflt"), "dflt");
}

TEST(IniFile, NumbersAndBooleansFallBackToTheirDefaults)
{
    const IniFile ini = IniFile::fromText("[mysql]\nport=abc\nn=12\nflag=0\nyes=7\n");
    // Text that is not a number gives the default, while flag=0 reads as false and yes=7 as true.
    EXPECT_EQ(ini.intValue("mysql", "port", 3306), 3306);
    EXPECT_EQ(ini.intValue("mysql", "n", 0), 12);
    EXPECT_EQ(ini.intValue("mysql", "absent", 5), 5);
    EXPECT_FALSE(ini.boolValue("mysql", "flag", true));
    EXPECT_TRUE(ini.boolValue("mysql", "yes", false));
    EXPECT_TRUE(ini.boolValue("mysql", "port", true));
}

TEST(IniFile, WritesAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    IniFile ini(path); // missing file reads as empty
    EXPECT_TRUE(ini.sections().isEmpty());
    // Options and options are the same section, so both keys land in one, and the later removals
    // also ignore case.
    ini.setValue("Options", "DBMS", "mysql");
    ini.setValue("options", "server", "/data/x.db");
    ini.setValue("check", "check", "check");
    ini.removeSection("CHECK");
    ini.removeKey("OPTIONS", "Server");
    ASSERT_TRUE(ini.save());
    const IniFile back(path);
    EXPECT_EQ(back.sections(), QStringList({"Options"}));
    EXPECT_EQ(back.value("options", "dbms"), "mysql");
    EXPECT_FALSE(back.contains("options", "server"));

    // The folder does not exist, so save fails and fills the error text.
    IniFile unwritable(dir.filePath("no/such/folder/settings.ini"));
    QString error;
    EXPECT_FALSE(unwritable.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

// Saving keeps the file as it was except the lines of keys whose values changed, removed
// keys and sections (every line of them) and new keys (after the last key of their section)
// and sections (at the end).
TEST(IniFile, EditsChangeOnlyTheirOwnLines)
{
    // Each case writes before to disk, applies edit, saves and compares the raw bytes with after.
    struct Case {
        const char *what;
        QByteArray before;
        std::function<void(IniFile &)> edit;
        QByteArray after;
    };
    // A rewritten value keeps the spacing around = and the CRLF ending. A new key goes before the
    // comment that precedes the next section, and a last line without a newline gets one. A new
    // section is preceded by a blank line. A comment between [a] and [b] belongs to [a] and goes
    // with it.
    const Case cases[] = {
        {"nothing changed", "; c\n[a]\nx = 1 \n\n;y=2\n", [](IniFile &) {},
         "; c\n[a]\nx = 1 \n\n;y=2\n"},
        {"same value written", "[a]\nx = 1\n", [](IniFile &i) { i.setValue("A", "X", "1"); },
         "[a]\nx = 1\n"},
        {"value changed", "[a]\r\nx = 1\r\n;x=0\r\n", [](IniFile &i) { i.setValue("a", "x", "2"); },
         "[a]\r\nx = 2\r\n;x=0\r\n"},
        {"key added after the last key", "[a]\nx=1\n; about b\n[b]\ny=2",
         [](IniFile &i) {
             i.setValue("a", "z", "3");
             i.setValue("b", "w", "4");
         },
         "[a]\nx=1\nz=3\n; about b\n[b]\ny=2\nw=4\n"},
        {"key removed with its later copies", "[a]\nx=1\ny=2\nx=3\n",
         [](IniFile &i) { i.removeKey("a", "x"); }, "[a]\ny=2\n"},
        {"section removed, both parts", "; top\n[a]\nx=1\n[b]\ny=2\n[A]\nz=3\n",
         [](IniFile &i) { i.removeSection("a"); }, "; top\n[b]\ny=2\n"},
        {"section added at the end", "[a]\nx=1\n", [](IniFile &i) { i.setValue("n", "k", "v"); },
         "[a]\nx=1\n\n[n]\nk=v\n"},
        {"section removed and made again", "[a]\nx=1\n; note\n[b]\ny=2\n",
         [](IniFile &i) {
             i.removeSection("a");
             i.setValue("a", "x", "9");
         },
         "[b]\ny=2\n\n[a]\nx=9\n"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath("t.ini");
        QFile file(path);
        // Truncate clears what the previous case wrote.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.before);
        file.close();
        IniFile ini(path);
        c.edit(ini);
        ASSERT_TRUE(ini.save()) << c.what;
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.after) << c.what;
    }
}
