/*
 * Tests start-up end to end through StartupHarness: creating a new database versus reusing an
 * existing one, a custom database path, a corrupt or unopenable file, a failing schema statement,
 * a missing forms file, the per-user settings folder, locale detection, and refreshing
 * dictionaries. Each test writes project files, calls start(), then checks the StartupResult
 * flags, the recorded messages, the logged lines and the state of the database.
 */
#include "records/TableDefinitions.h"
#include "actions/FillDictionaries.h"
#include "StartupHarness.h"

#include "shell/Bootstrap.h"
#include "shell/Lang.h"
#include "controls/dbComboBox.h"
#include "controls/dbStringGridEx.h"
#include "db/SqliteDatabase.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

using platform::MessageIcon;

namespace {

// Two sections become two tables; the "+client=clients" line becomes an INTEGER column with a
// foreign key, which the first test checks.
const QByteArray TwoTables = "[clients]\n-name=TEXT\n[orders]\n+client=clients\n_total=CURRENCY\n";

int tableCount(platform::Runtime &rt)
{
    // Counts user tables only, leaving out SQLite's internal sqlite_ tables.
    auto rs = rt.db().query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name "
                            "NOT LIKE 'sqlite_%'");
    // Returns -1 when the query fails or gives no row, so a closed connection does not pass for an
    // empty database.
    return rs && rs->next() ? int(rs->integer(0)) : -1;
}

} // namespace

// On a new database the script runs once after the connection opens and before the schema exists;
// each of the two tables logs one "executed: " line.
TEST(Startup, NewDatabaseRunsTheScriptBeforeTheTablesExist)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(true));
    h.write("tables.ini", TwoTables);
    int tablesWhenScriptRan = -1;
    h.script.onRun = [&] { tablesWhenScriptRan = tableCount(h.rt); };

    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.statementFailed);
    EXPECT_EQ(h.script.runs, 1);
    EXPECT_EQ(tablesWhenScriptRan, 0); // connection open, schema not yet there
    EXPECT_EQ(tableCount(h.rt), 2);
    EXPECT_EQ(h.logged("executed: ").size(), 2);
    EXPECT_TRUE(h.rt.flags.DbConnected);
    // The double quote is the SQLite identifier quote, so the SQLite dialect was chosen.
    EXPECT_EQ(h.rt.dialect().identifierQuote(), QChar(u'"'));
    EXPECT_EQ(h.rt.paths.DatabaseFile, h.folder() + "sqlite.db");
    // "Start" is set only because the script is enabled in forms.xml.
    EXPECT_EQ(h.mainForm->dbAction, "Start");
    EXPECT_TRUE(h.ui.messages.isEmpty()) << h.ui.texts().join('|').toStdString();

    // The run-time table definitions are in place.
    EXPECT_TRUE(records::FieldTypeLines(h.rt.schema()).contains("orders=client=INTEGER"));
    // Foreign keys are enforced on the connection.
    EXPECT_FALSE(h.rt.db().exec("INSERT INTO orders (client) VALUES (99)"));
}

// A second harness on the same folder finds sqlite.db already there, so the added [added] section
// is not applied and no statement runs.
TEST(Startup, ExistingDatabaseGetsNoNewTables)
{
    StartupHarness first;
    first.write("forms.xml", formsXml(false));
    first.write("tables.ini", TwoTables);
    ASSERT_TRUE(first.start().completed);

    first.write("tables.ini", TwoTables + "[added]\n-x=TEXT\n");
    StartupHarness second(first.folder());
    const shell::StartupResult r = second.start();
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(second.logged("executed: ").isEmpty());
    EXPECT_EQ(tableCount(second.rt), 2);
    EXPECT_EQ(second.script.runs, 0);
    // With the script disabled, neither the script nor the "Start" action happens.
    EXPECT_TRUE(second.mainForm->dbAction.isEmpty()); // script disabled: no "Start"
}

// A server= path to a file that does not exist ends start-up without a fatal error: one
// information message, the options dialog shown, and no file made at either path.
TEST(Startup, MissingCustomDatabaseFileEndsStartUp)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(true));
    h.write("tables.ini", TwoTables);
    const QString custom = h.folder() + "elsewhere/data.db";
    h.write("settings.ini", "[Options]\nserver=" + custom.toUtf8() + "\n");

    const shell::StartupResult r = h.start();
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.fatal);
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_EQ(h.ui.messages[0].text, "The database file is not found.\r" + custom);
    EXPECT_EQ(h.ui.messages[0].caption, "Error");
    EXPECT_EQ(h.ui.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(h.options->isVisible());
    EXPECT_FALSE(QFile::exists(custom));
    EXPECT_FALSE(QFile::exists(h.folder() + "sqlite.db"));
    EXPECT_FALSE(h.rt.flags.DbConnected);
    EXPECT_EQ(h.script.runs, 0);
    EXPECT_TRUE(h.mainForm->dbAction.isEmpty());
}

// An empty file is enough to count as an existing database; VisibleDBLocation=0 hides the settings
// menu item but not the report designer.
TEST(Startup, ExistingCustomDatabaseFileIsUsed)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    const QString custom = h.folder() + "data/custom.db";
    h.write("data/custom.db", "");
    h.write("settings.ini", "[Options]\nserver=" + custom.toUtf8() + "\nVisibleDBLocation=0\n");
    EXPECT_TRUE(h.start().completed);
    EXPECT_EQ(h.rt.paths.DatabaseFile, custom);
    EXPECT_FALSE(QFile::exists(h.folder() + "sqlite.db"));
    EXPECT_FALSE(h.mainForm->mniSettings()->isVisible());
    EXPECT_TRUE(h.mainForm->mniReportDesigner()->isVisible());
}

// A file exists, so it is treated as an existing database; the probe fails on its content, and
// start-up still completes, but without a connection.
TEST(Startup, FailedProbeLeavesTheDatabaseDisconnected)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    h.write("sqlite.db", QByteArray(4096, 'x')); // not a database
    const shell::StartupResult r = h.start();
    ASSERT_EQ(h.ui.messages.size(), 1);
    const auto &m = h.ui.messages[0];
    // This message has "\r" after the prefix; the schema failure below does not.
    EXPECT_TRUE(m.text.startsWith("Exception raised with message: \r")) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("not a database")) << m.text.toStdString();
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_FALSE(h.rt.flags.DbConnected);
    EXPECT_TRUE(r.completed);
}

// Only the first of three statements runs, because the second has an invalid type; the failed
// start is not counted as completed.
TEST(Startup, FailingSchemaStatementStopsTheRest)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    h.write("tables.ini", "[a]\n-x=TEXT\n[b]\n-y=NOT A TYPE(\n[c]\n-z=TEXT\n");
    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.statementFailed);
    EXPECT_EQ(h.logged("executed: ").size(), 1);
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_TRUE(h.ui.messages[0].text.startsWith("Exception raised with message: "));
    EXPECT_FALSE(h.ui.messages[0].text.startsWith("Exception raised with message: \r"));
    // A half-made new database is not kept: the next start creates it whole.
    EXPECT_FALSE(QFileInfo::exists(h.rt.paths.DatabaseFile));
    EXPECT_FALSE(h.rt.flags.DbConnected);
    EXPECT_FALSE(r.completed);
    // Nothing later in this run (the script, a button) makes the file again: an empty one
    // would pass for a complete database at the next start.
    EXPECT_FALSE(h.rt.db().exec("CREATE TABLE a (x TEXT)"));
    // The connection refuses both statements and queries after the failure.
    EXPECT_FALSE(h.rt.db().query("SELECT 1"));
    EXPECT_FALSE(QFileInfo::exists(h.rt.paths.DatabaseFile));

    // The folder still holds forms.xml from the first run; with the database file gone, this start
    // creates all three tables.
    StartupHarness again(h.folder());
    again.write("tables.ini", "[a]\n-x=TEXT\n[b]\n-y=TEXT\n[c]\n-z=TEXT\n");
    const shell::StartupResult second = again.start();
    EXPECT_FALSE(second.statementFailed);
    EXPECT_EQ(tableCount(again.rt), 3);
}

TEST(Startup, DatabaseThatCannotBeOpenedIsFatal)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    // Opening a folder as the database fails, and that is fatal rather than a message to the user.
    QDir().mkpath(h.folder() + "sqlite.db"); // a folder where the file should be
    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.fatal);
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_EQ(h.ui.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(h.rt.flags.DbConnected);
}

TEST(Startup, MissingFormsFileIsFatal)
{
    StartupHarness h;
    // Nothing is written, so forms.xml is missing; no database file is made, because start-up
    // stops at the forms file before reaching the database.
    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.fatal);
    EXPECT_TRUE(r.error.contains("forms.xml"));
    EXPECT_FALSE(QFile::exists(h.folder() + "sqlite.db"));
}

TEST(Startup, SettingsFolderFollowsThePerUserValue)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    // The value goes into the harness's registry file before start() reads it.
    ASSERT_TRUE(h.rt.registry().writeBool("Software\\QuorlinConfigs\\crm.exe\\",
                                          "SettingsInAppData", true));
    h.start();
    // The folder lies under the .config folder that the harness sets as XDG_CONFIG_HOME.
    EXPECT_EQ(h.rt.paths.SettingsFolder, h.folder() + ".config/Quorlin/Configs/crm.exe/");
    EXPECT_TRUE(QDir(h.rt.paths.SettingsFolder).exists());
}

TEST(Startup, RussianLocalesAreRecognised)
{
    struct Case {
        const char *locale;
        bool russian;
    };
    // Plain "az" counts as not Russian, while its Cyrillic forms ("@cyrillic", "-Cyrl-") do; "C",
    // empty and "rus" do not count.
    const Case cases[] = {
        {"ru_RU.UTF-8", true},     {"uk_UA.UTF-8", true},   {"be_BY", true},
        {"kk_KZ.UTF-8", true},     {"hy_AM", true},         {"ky_KG", true},
        {"tg_TJ", true},           {"az_AZ@cyrillic", true}, {"az-Cyrl-AZ", true},
        {"az_AZ.UTF-8", false},    {"en_US.UTF-8", false},  {"de_DE", false},
        {"C", false},              {"", false},             {"rus", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::IsRussianTextLocale(c.locale), c.russian) << c.locale;
}

TEST(Startup, UkrainianDesktopGetsRussianTexts)
{
    // LC_ALL is set before the harness and restored right after start(), before the checks, so
    // later tests see the original value.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "uk_UA.UTF-8");
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    h.start();
    // A null value means the variable was unset before, so it is unset again rather than set to
    // empty.
    if (saved.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
    EXPECT_EQ(h.rt.Lang.Are_you_sure_you_want_to_delete_the_record,
              QString::fromUtf8("Вы действительно желаете удалить запись?"));
    EXPECT_EQ(h.mainForm->fileMenu()->title(), QString::fromUtf8("Файл"));
    EXPECT_EQ(h.options->windowTitle(), QString::fromUtf8("Настройка"));
}

TEST(Startup, LocaleVariablesInOrderOfPrecedence)
{
    struct Case {
        const char *lcAll, *lcMessages, *lang, *language;
        bool russian;
    };
    // Empty values are skipped: the first case falls through to LANG. "C" in LANG gives way to
    // LANGUAGE "kk", but "de_DE" decides before LANGUAGE "ru". In "be:en" the first entry counts.
    const Case cases[] = {
        {"", "", "ru_RU.UTF-8", "", true},
        {"en_US.UTF-8", "", "ru_RU.UTF-8", "", false}, // LC_ALL first
        {"", "uk_UA.UTF-8", "en_GB.UTF-8", "", true},   // LC_MESSAGES before LANG
        {"", "", "", "be:en", true},                    // LANGUAGE last
        {"", "", "C", "kk", true},
        {"", "", "de_DE", "ru", false},
    };
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = qgetenv(names[i]);
    for (const Case &c : cases) {
        const char *values[] = {c.lcAll, c.lcMessages, c.lang, c.language};
        // All four variables are set in every case, with empty strings rather than unset, so no
        // case carries over values from the one before.
        for (int i = 0; i < 4; ++i)
            qputenv(names[i], values[i]);
        EXPECT_EQ(shell::UsesRussianTexts(), c.russian)
            << c.lcAll << "|" << c.lcMessages << "|" << c.lang << "|" << c.language;
    }
    // Puts back the values saved before the loop; a null saved value means the variable is unset
    // again.
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

TEST(Startup, FillDictionariesRefreshesMatchingListsAndVisibleGrids)
{
    StartupHarness h;
    h.write("forms.xml",
            "<main><frmMain>"
            "<TdbComboBox Name=\"cbCustomer\" dbForeignKey=\"orders.id_customers2\" dbField=\"name\"/>"
            "<TdbComboBox Name=\"cbOther\" dbForeignKey=\"orders.id_items\" dbField=\"name\"/>"
            "<TdbComboBox Name=\"cbChild\" dbForeignKey=\"orders.id_customers\" dbField=\"name\" "
            "dbParentCombo=\"cbOther\"/>"
            "<TdbComboBox Name=\"cbLookup\" dbForeignKey=\"Customers.id\" dbField=\"name\"/>"
            "</frmMain><frmHidden>"
            "<TdbStringGrid Name=\"gridHidden\" dbGeneralTable=\"customers\" dbAutoExecute=\"True\"/>"
            "</frmHidden></main>");
    ASSERT_TRUE(h.start().completed);
    // Searches every form; -1 means no combo by that name exists.
    auto count = [&](const char *name) {
        for (const QPointer<QWidget> &f : h.rt.forms)
            if (auto *c = f->findChild<controls::TdbComboBox *>(name))
                return c->UpdateCount;
        return -1;
    };
    // Start-up filled every list without a parent once.
    EXPECT_EQ(count("cbCustomer"), 1);
    // cbChild depends on cbOther as its parent, so start-up does not fill it on its own.
    EXPECT_EQ(count("cbChild"), 0);
    actions::FillDictionaries(h.rt, "Customers");
    EXPECT_EQ(count("cbCustomer"), 2);
    EXPECT_EQ(count("cbLookup"), 2);
    // cbOther points at items and cbChild has a parent, so neither is refreshed for Customers.
    EXPECT_EQ(count("cbOther"), 1);
    EXPECT_EQ(count("cbChild"), 0);
    // forms[1] is frmHidden, the second form in forms.xml.
    auto *grid = h.rt.forms[1]->findChild<controls::TdbStringGridEx *>("gridHidden");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->ExecuteCount, 0); // its form is hidden
    h.rt.forms[1]->show();
    // Lower-case "customers" reaches the grid whose dbGeneralTable is "customers" once its form is
    // visible.
    actions::FillDictionaries(h.rt, "customers");
    EXPECT_EQ(grid->ExecuteCount, 1);
}
