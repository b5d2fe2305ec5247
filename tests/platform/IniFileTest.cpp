#include "store/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::IniFile;

TEST(IniFile, LooksUpIgnoringCaseAndKeepsFileOrder)
{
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
    EXPECT_EQ(ini.sections(), QStringList({"Orders", "clients"}));
    EXPECT_EQ(ini.value("orders", "-NUMBER"), "TEXT"); // the first occurrence wins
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

    IniFile unwritable(dir.filePath("no/such/folder/settings.ini"));
    QString error;
    EXPECT_FALSE(unwritable.save(&error));
    EXPECT_FALSE(error.isEmpty());
}
