#include "shell/Settings.h"
#include "StartupHarness.h"
#include "TestSupport.h"

#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "store/IniFile.h"
#include "store/RegistryStore.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;

TEST(Settings, DatabaseKindAndLoginFields)
{
    struct Case {
        const char *ini;
        bool mysql;
        const char *port;
    };
    const Case cases[] = {
        {"[Options]\nDBMS=mysql\n[mysql]\nport=3307\n", true, "3307"},
        {"[options]\ndbms=mysql\n[MYSQL]\nPORT=abc\n", true, "3306"},
        {"[Options]\nDBMS=MySQL\n", false, "3306"}, // only the exact text selects MySQL
        {"", false, "3306"},
    };
    for (const Case &c : cases) {
        StartupHarness h;
        h.write("settings.ini", c.ini);
        h.rt.paths.SettingsFolder = h.folder();
        MySqlLoginFields f;
        ReadDatabaseSettings(h.rt, f);
        EXPECT_EQ(h.rt.dialect().kind() == platform::Dialect::MySql, c.mysql) << c.ini;
        EXPECT_EQ(f.port, c.port) << c.ini;
    }
}

TEST(Settings, SavedPasswordRoundTripAndKeyPositions)
{
    StartupHarness h;
    h.rt.paths.SettingsFolder = h.folder();
    const QString password = "abcdefghijklmnopqrstuvwxyz0123"; // 30 characters
    const QString scrambled = SavedPassword(h.rt, PasswordMode::Write, password);
    EXPECT_NE(scrambled, password);
    EXPECT_EQ(SavedPassword(h.rt, PasswordMode::Read), password);

    // The first character pairs with the second key character, the 25th with the first,
    // and the 26th with the second again.
    const QString key = PasswordKey(h.rt);
    ASSERT_EQ(key.size(), 25);
    EXPECT_EQ(scrambled[0].unicode(), char16_t(password[0].unicode() + key[1].unicode()));
    EXPECT_EQ(scrambled[24].unicode(), char16_t(password[24].unicode() + key[0].unicode()));
    EXPECT_EQ(scrambled[25].unicode(), char16_t(password[25].unicode() + key[1].unicode()));

    // Units wrap around 65536 and survive the store.
    const QString wide = QString(QChar(char16_t(0xFFF0))) + QChar(char16_t(0xFFFF));
    SavedPassword(h.rt, PasswordMode::Write, wide);
    EXPECT_EQ(SavedPassword(h.rt, PasswordMode::Read), wide);
    EXPECT_EQ(ScramblePassword("abc", "", PasswordMode::Write), "abc");
}

TEST(Settings, LoginIsSavedAndReadBack)
{
    StartupHarness h;
    h.rt.paths.SettingsFolder = h.folder();
    h.rt.setDatabaseKind(platform::Dialect::MySql);
    MySqlLoginFields f;
    f.server = "db.example";
    f.port = "x1";
    f.user = "ann";
    f.password = "secret";
    f.database = "crm";
    f.savePassword = true;
    ASSERT_TRUE(SaveMySQLSettings(h.rt, f));
    const platform::IniFile ini(h.folder() + "settings.ini");
    EXPECT_EQ(ini.value("Options", "DBMS"), "mysql");
    EXPECT_EQ(ini.value("mysql", "port"), "3306");
    EXPECT_EQ(ini.value("mysql", "savepassword"), "1");
    EXPECT_FALSE(testsupport::readFile(h.folder() + "settings.ini").contains("secret"));

    MySqlLoginFields back;
    ReadDatabaseSettings(h.rt, back);
    EXPECT_EQ(back.server, "db.example");
    EXPECT_EQ(back.password, "secret");
    EXPECT_TRUE(back.savePassword);

    // Unticking keeps the stored password but no longer reads it.
    f.savePassword = false;
    f.password = "other";
    ASSERT_TRUE(SaveMySQLSettings(h.rt, f));
    ReadDatabaseSettings(h.rt, back = MySqlLoginFields());
    EXPECT_TRUE(back.password.isEmpty());
    EXPECT_EQ(SavedPassword(h.rt, PasswordMode::Read), "secret");
}

TEST(Settings, DatabaseLocationChoices)
{
    StartupHarness h;
    h.rt.paths.SettingsFolder = h.folder();
    h.write("settings.ini", "[Options]\nserver=/data/a.db\n");

    ASSERT_TRUE(SaveDatabaseLocation(h.rt, false, "", nullptr)); // empty name: unchanged
    EXPECT_EQ(ReadDatabaseLocation(h.rt, nullptr), "/data/a.db");
    ASSERT_TRUE(SaveDatabaseLocation(h.rt, false, "/data/b.db", nullptr));
    EXPECT_EQ(ReadDatabaseLocation(h.rt, nullptr), "/data/b.db");
    ASSERT_TRUE(SaveDatabaseLocation(h.rt, true, "/data/ignored.db", nullptr));
    EXPECT_TRUE(ReadDatabaseLocation(h.rt, nullptr).isEmpty());

    ASSERT_EQ(h.ui.messages.size(), 3);
    EXPECT_EQ(h.ui.messages[0].text, "Restart the program to apply the settings.");
    EXPECT_EQ(h.ui.messages[0].caption, "Information");
    EXPECT_EQ(h.ui.messages[0].icon, platform::MessageIcon::Information);
}

TEST(Settings, GridLayoutWriteTestReportsAnUnwritableFile)
{
    StartupHarness h;
    h.rt.paths.SettingsFolder = h.folder() + "missing/folder/";
    EXPECT_FALSE(SaveGridLayout(h.rt));
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_EQ(h.ui.messages[0].caption, "Error");
    h.rt.paths.SettingsFolder = h.folder();
    EXPECT_TRUE(SaveGridLayout(h.rt));
    EXPECT_FALSE(testsupport::readFile(h.folder() + "settings.ini").contains("check"));
}

// Closing the main form tests that settings.ini can be written; the test leaves the user's
// file byte for byte as it was, comments and keys the program does not know included.
TEST(Settings, TheWriteTestLeavesTheFileAsItWas)
{
    StartupHarness h;
    const QByteArray text = "; my notes\n[Options]\nDBMS = sqlite\n\n# also kept\nCustom=1\n"
                            "Custom=2\n[Grids]\nMain.g.ColCount=3\n";
    h.write("settings.ini", text);
    h.rt.paths.SettingsFolder = h.folder();
    EXPECT_TRUE(SaveGridLayout(h.rt));
    EXPECT_EQ(testsupport::readFile(h.folder() + "settings.ini"), text);
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

// Saving the login and the database location changes only the lines whose values changed and
// adds new keys to their sections; the user's comments, commented-out keys, blank lines, line
// ends and byte order mark stay as they were.
TEST(Settings, SavingChangesOnlyTheLinesWhoseValuesChanged)
{
    StartupHarness h;
    const QByteArray head = "\xEF\xBB\xBF; my notes\r\n[Options]\r\nDBMS = sqlite\r\n";
    const QByteArray options = ";server=/old/x.db\r\n\r\n[mysql]\r\nhost=db.local\r\n";
    const QByteArray tail = "# keep\r\n[Grids]\r\nMain.g.ColCount=3\r\n";
    h.write("settings.ini", head + options + "port = 3306\r\nusername=ann\r\n" + tail);
    h.rt.paths.SettingsFolder = h.folder();

    MySqlLoginFields fields;
    fields.server = "db.local";
    fields.port = "3307";
    fields.user = "ann";
    fields.database = "crm";
    ASSERT_TRUE(SaveMySQLSettings(h.rt, fields));
    ASSERT_TRUE(SaveDatabaseLocation(h.rt, false, "/data/b.db", nullptr));
    EXPECT_EQ(testsupport::readFile(h.folder() + "settings.ini"),
              head + "server=/data/b.db\r\n" + options +
                  "port = 3307\r\nusername=ann\r\ndatabase=crm\r\nsavepassword=0\r\n" + tail);

    ASSERT_TRUE(SaveDatabaseLocation(h.rt, true, QString(), nullptr));
    EXPECT_EQ(testsupport::readFile(h.folder() + "settings.ini"),
              head + options + "port = 3307\r\nusername=ann\r\ndatabase=crm\r\nsavepassword=0\r\n" +
                  tail);
}

// Two projects whose folders have one name never share their per-user values: the key
// belongs to the first project that wrote into it, and the other gets a name of its own. A
// key written before keys had owners is still found; any character of a folder name works.
TEST(Settings, ProjectsOfOneNameKeepTheirOwnPerUserValues)
{
    QTemporaryDir shared;
    const QString store = shared.filePath("registry.ini");
    const auto project = [&](StartupHarness &h, const QString &name) {
        h.rt.setRegistryFile(store);
        h.rt.paths.ProgramFileName = name;
        h.write("forms.xml", formsXml(false));
        EXPECT_TRUE(h.start().completed);
    };
    {
        // Values kept before keys had owners.
        platform::RegistryStore legacy(store);
        ASSERT_TRUE(legacy.writeString("Software\\QuorlinConfigs\\shop\\", "fordata", "old"));
    }
    StartupHarness a;
    project(a, "shop");
    EXPECT_EQ(a.rt.registryKey(), "Software\\QuorlinConfigs\\shop\\");
    EXPECT_EQ(SavedPassword(a.rt, PasswordMode::Read),
              ScramblePassword("old", PasswordKey(a.rt), PasswordMode::Read));
    ASSERT_TRUE(WritePerUserValue(a.rt, "SettingsInAppData", "1"));

    StartupHarness b; // another folder of the same name
    project(b, "shop");
    EXPECT_NE(b.rt.registryKey(), a.rt.registryKey());
    EXPECT_FALSE(PerUserSettingsFolder(b.rt).endsWith("/shop/"));
    EXPECT_FALSE(SettingsInAppData(b.rt));
    SavedPassword(b.rt, PasswordMode::Write, "b's");
    EXPECT_EQ(SavedPassword(b.rt, PasswordMode::Read), "b's");

    StartupHarness again(a.folder()); // the first project, started again
    project(again, "shop");
    EXPECT_EQ(again.rt.registryKey(), a.rt.registryKey());
    EXPECT_TRUE(SettingsInAppData(again.rt));
    EXPECT_EQ(again.rt.paths.SettingsFolder, PerUserSettingsFolder(again.rt));

    StartupHarness odd;
    project(odd, "sh]op [1]");
    ASSERT_TRUE(WritePerUserValue(odd.rt, "SettingsInAppData", "1"));
    EXPECT_TRUE(SettingsInAppData(odd.rt));
}

// OK that picks a database file and moves the settings to the per-user folder in one go
// saves the file where the settings are read at the next start.
TEST(Settings, OptionsSaveTheLocationIntoTheFolderOfTheNextStart)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    ASSERT_TRUE(h.start().completed);
    ASSERT_EQ(h.rt.paths.SettingsFolder, h.folder());
    h.options->rbDBFilename->setChecked(true);
    h.options->edFileName->setText("/data/crm.db");
    h.options->rbSettingsIniAppData->setChecked(true);
    h.options->bOKClick();
    EXPECT_EQ(h.rt.paths.SettingsFolder, PerUserSettingsFolder(h.rt));
    EXPECT_EQ(ChooseSettingsFolder(h.rt, h.folder(), nullptr), PerUserSettingsFolder(h.rt));
    EXPECT_EQ(ReadDatabaseLocation(h.rt, nullptr), "/data/crm.db");
}

// The Options dialog names folders the way this system writes them: the per-user folder of
// this project under the home folder, and a mounted share as the network example.
TEST(Settings, OptionsShowThisSystemsFolders)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QDir(h.folder()).absolutePath().toUtf8());
    ASSERT_TRUE(h.start().completed);
    for (bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        if (russian)
            h.options->useRussianCaptions();
        h.options->show();
        const QString perUser = h.options->rbSettingsIniAppData->text();
        const QString network = h.options->lbPath->text();
        EXPECT_TRUE(perUser.endsWith("\n~/.config/Quorlin/Configs/crm.exe"))
            << perUser.toStdString();
        EXPECT_TRUE(network.contains("/mnt/share/Folder/sqlite.db")) << network.toStdString();
        for (const QString &text : {perUser, network}) {
            EXPECT_FALSE(text.contains(u'\\')) << text.toStdString();
            EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
        }
        h.options->hide();
    }
    qputenv("HOME", savedHome);
}

// Column counts and widths of the grids, by form and grid name.
TEST(Settings, GridLayoutRoundTrip)
{
    StartupHarness h;
    h.write("settings.ini", "[Grids]\nfrmMain.gA.ColCount=3\nfrmMain.gA.0=55\nfrmMain.gA.1=abc\n"
                            "frmMain.gA.7=10\nfrmMain.gB.0=66\nfrmMain.gUnused.ColCount=9\n");
    h.rt.paths.SettingsFolder = h.folder();
    auto *form = new project::TAForm(h.rt);
    form->setObjectName("frmMain");
    h.rt.addForm(form);
    auto *a = new controls::TdbStringGridEx(form->client());
    a->setObjectName("gA");
    auto *b = new controls::TdbStringGridEx(form->client());
    b->setObjectName("gB");
    auto *unused = new controls::TdbStringGridEx(form->client());
    unused->setObjectName("gUnused");
    unused->setTextColumns({"One"});
    LoadGridLayout(h.rt);
    EXPECT_EQ(a->columnCount(), 3);
    EXPECT_EQ(a->columnWidth(0), 55);
    EXPECT_EQ(a->columnWidth(1), 100); // not a number
    EXPECT_EQ(b->columnCount(), 0);    // no count of its own
    a->setColumnWidth(2, 77);
    a->FIsUsed = true;
    unused->setColumnWidth(0, 33);
    ASSERT_TRUE(SaveGridLayout(h.rt));
    const platform::IniFile ini(h.folder() + "settings.ini");
    EXPECT_EQ(ini.value("Grids", "frmMain.gA.ColCount"), "3");
    EXPECT_EQ(ini.value("Grids", "frmMain.gA.2"), "77");
    EXPECT_EQ(ini.value("Grids", "frmMain.gUnused.ColCount"), "9"); // not filled: kept
    EXPECT_FALSE(ini.contains("Grids", "frmMain.gUnused.0"));
    delete form;
}
