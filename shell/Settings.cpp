/*
 * Reads and writes the program's persistent choices, split between settings.ini in the runtime's
 * settings folder, handled through IniFile, and a per-user key store reached through
 * runtime.registry(). Per-user keys carry an owner value naming a project folder, and PerUserName
 * gives a differently owned name a suffix derived from the folder. The MySQL login is kept in
 * settings.ini except the password, which is scrambled with a key and kept in the per-user store.
 * Grid column layouts share one section with keys built from form and grid names, and saving them
 * first checks that the settings file can be written.
 */
#include "shell/Settings.h"

#include "shell/MainForm.h"
#include "controls/dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "store/IniFile.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace shell {

using platform::IniFile;
using platform::MessageIcon;
using platform::Runtime;

namespace {

const QString Options = QStringLiteral("Options");
const QString MySql = QStringLiteral("mysql");

// The default scrambling key for the saved password; a project may set its own.
const QString DefaultPasswordKey = QStringLiteral("Qv7Lr2Xm9Tz4Kb8Np3Wd6Hs1J");

// Callers stop on false; the message names the ini's path and the save error, over the main form.
bool saveIni(Runtime &runtime, const IniFile &ini)
{
    QString error;
    if (ini.save(&error))
        return true;
    runtime.ui().messageBox(runtime.mainForm(), ini.path() + u'\n' + error, runtime.Lang.Error,
                            MessageIcon::Error);
    return false;
}

} // namespace

namespace
{

// The per-user value that names the project folder a per-user key belongs to.
const QString OwnerValue = QStringLiteral("ProjectFolder");

// Store path of a per-user name, ending in a backslash so values are addressed inside it.
QString keyOfName(const QString &name)
{
    return QStringLiteral("Software\\QuorlinConfigs\\") + name + u'\\';
}

// Absolute, cleaned project folder, so '/p/app/' and '/p/x/../app' compare equal as owners.
QString projectFolderOf(const Runtime &runtime)
{
    return QDir::cleanPath(QFileInfo(runtime.paths.ProjectFolder).absoluteFilePath());
}

} // namespace

// Returns the plain name when its key has no owner or this folder owns it; otherwise the name, a
// dash and the first 12 hex digits of the SHA-1 of the folder, so a same-named program in another
// folder gets its own key.
QString PerUserName(Runtime &runtime, const QString &name)
{
    const QString folder = projectFolderOf(runtime);
    const auto owner = runtime.registry().readString(keyOfName(name), OwnerValue);
    // A key without an owner is taken as it is: values kept before keys had owners are found.
    if (!owner || *owner == folder)
        return name;
    const QByteArray mark = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1);
    return name + u'-' + QString::fromLatin1(mark.toHex().left(12));
}

bool WritePerUserValue(Runtime &runtime, const QString &name, const QString &value)
{
    platform::RegistryStore &store = runtime.registry();
    const QString key = runtime.registryKey();
    // The owner is written only when absent, so the first writer claims the key and an existing
    // owner is never replaced here.
    if (!store.readString(key, OwnerValue) &&
        !store.writeString(key, OwnerValue, projectFolderOf(runtime)))
        return false;
    return store.writeString(key, name, value);
}

QString PerUserSettingsFolder(const Runtime &runtime)
{
    // The per-user folder lies under the platform's generic config location, ends with the
    // program's file name and a trailing slash.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorlin/Configs/") + runtime.paths.ProgramFileName + u'/';
}

bool SettingsInAppData(Runtime &runtime)
{
    // A missing flag counts as false, meaning settings beside the application.
    return runtime.registry()
        .readBool(runtime.registryKey(), QStringLiteral("SettingsInAppData"))
        .value_or(false);
}

QString ChooseSettingsFolder(Runtime &runtime, const QString &fallback, QWidget *parent)
{
    // The flag is read from the store, so a caller that changes it must write it first.
    if (!SettingsInAppData(runtime))
        return fallback;
    const QString folder = PerUserSettingsFolder(runtime);
    if (QDir().mkpath(folder))
        return folder;
    // When the folder cannot be made, the user is told and settings stay in the fallback folder.
    runtime.ui().messageBox(parent, QStringLiteral("Can't create directory for settings.ini"),
                            QStringLiteral("Error"), MessageIcon::None, platform::Ok);
    return fallback;
}

void ReadDatabaseSettings(Runtime &runtime, MySqlLoginFields &fields)
{
    const IniFile ini(runtime.paths.settingsFile());
    // Any DBMS value other than exactly 'mysql', including a missing key, selects SQLite; the
    // dialect is set before the early return, so it is known after every call.
    const bool mysql = ini.value(Options, QStringLiteral("DBMS"), QStringLiteral("sqlite")) ==
                       QLatin1String("mysql");
    runtime.setDatabaseKind(mysql ? platform::Dialect::MySql : platform::Dialect::Sqlite);
    if (!mysql)
        return;
    fields.server = ini.value(MySql, QStringLiteral("host"));
    // A missing port entry shows as 3306.
    fields.port = QString::number(ini.intValue(MySql, QStringLiteral("port"), 3306));
    fields.user = ini.value(MySql, QStringLiteral("username"));
    fields.database = ini.value(MySql, QStringLiteral("database"));
    fields.savePassword = ini.boolValue(MySql, QStringLiteral("savepassword"), false);
    // The password is read from the per-user store only when the ini says it was saved.
    if (fields.savePassword)
        fields.password = SavedPassword(runtime, PasswordMode::Read);
}

bool SaveMySQLSettings(Runtime &runtime, const MySqlLoginFields &fields)
{
    IniFile ini(runtime.paths.settingsFile());
    // DBMS is written only for MySQL projects, so saving login fields never switches an SQLite
    // project's choice.
    if (runtime.dialect().kind() == platform::Dialect::MySql)
        ini.setValue(Options, QStringLiteral("DBMS"), QStringLiteral("mysql"));
    bool ok = false;
    // A port that does not parse after trimming, such as '' or '33a06', is stored as 3306; ' 3307
    // ' is stored as 3307.
    int port = fields.port.trimmed().toInt(&ok);
    if (!ok)
        port = 3306;
    ini.setValue(MySql, QStringLiteral("host"), fields.server);
    ini.setValue(MySql, QStringLiteral("port"), QString::number(port));
    ini.setValue(MySql, QStringLiteral("username"), fields.user);
    ini.setValue(MySql, QStringLiteral("database"), fields.database);
    ini.setValue(MySql, QStringLiteral("savepassword"),
                 fields.savePassword ? QStringLiteral("1") : QStringLiteral("0"));
    if (!saveIni(runtime, ini))
        return false;
    // The password is written only after the ini saved and only when saving it was asked for.
    if (fields.savePassword)
        SavedPassword(runtime, PasswordMode::Write, fields.password);
    return true;
}

QString ReadDatabaseLocation(Runtime &runtime, TfrmMainOrvane *mainForm)
{
    const IniFile ini(runtime.paths.settingsFile());
    // An empty value means the database lies in the application folder.
    const QString location = ini.value(Options, QStringLiteral("server"));
    // Each visibility key changes its menu item only when present; an absent key leaves the item
    // as built.
    if (mainForm) {
        const struct {
            const char *key;
            QAction *item;
        } menus[] = {{"VisibleOptions", mainForm->mniOptions()},
                     {"VisibleReport", mainForm->mniReportDesigner()},
                     {"VisibleDBLocation", mainForm->mniSettings()}};
        for (const auto &m : menus)
            if (ini.contains(Options, QLatin1String(m.key)))
                m.item->setVisible(ini.boolValue(Options, QLatin1String(m.key), false));
    }
    return location;
}

bool SaveDatabaseLocation(Runtime &runtime, bool inAppFolder, const QString &fileName,
                          QWidget *parent)
{
    IniFile ini(runtime.paths.settingsFile());
    bool changed = false;
    // The application-folder choice removes the key, an explicit choice with an empty name writes
    // nothing, and the restart notice appears whenever the ini save did not fail.
    if (inAppFolder) {
        ini.removeKey(Options, QStringLiteral("server"));
        changed = true;
    } else if (!fileName.isEmpty()) {
        ini.setValue(Options, QStringLiteral("server"), fileName);
        changed = true;
    }
    if (changed && !saveIni(runtime, ini))
        return false;
    runtime.ui().messageBox(parent, runtime.Lang.Restart_the_program_to_apply_the_settings,
                            runtime.Lang.Info, MessageIcon::Information);
    return true;
}

QString PasswordKey(const Runtime &runtime)
{
    const IniFile ini(runtime.paths.settingsFile());
    return ini.contains(Options, QStringLiteral("PasswordKey"))
               ? ini.value(Options, QStringLiteral("PasswordKey"))
               : DefaultPasswordKey;
}

// Shifts each UTF-16 unit by a key unit, adding on Write and subtracting on Read with 16-bit
// wrap-around, so Read undoes Write for the same key. The key index is (p + 1) mod its length:
// with a 4-unit key, position 0 uses key[1] and position 3 uses key[0]. E.g. c = 97 and k = 3 give
// 100 on Write and 97 again on Read. Empty text or key returns the text unchanged.
QString ScramblePassword(const QString &text, const QString &key, PasswordMode mode)
{
    if (key.isEmpty() || text.isEmpty())
        return text;
    QString s = text;
    const qsizetype n = key.size();
    for (qsizetype p = 0; p < s.size(); ++p) {
        const char16_t k = key[(p + 1) % n].unicode();
        const char16_t c = s[p].unicode();
        s[p] = QChar(char16_t(mode == PasswordMode::Write ? c + k : c - k));
    }
    return s;
}

QString SavedPassword(Runtime &runtime, PasswordMode mode, const QString &password)
{
    const QString value = QStringLiteral("fordata");
    QString s = password;
    // On Read the argument is ignored and the scrambled text comes from the store; on Write the
    // argument is scrambled and stored. The result is the plain password on Read and the scrambled
    // one on Write.
    if (mode == PasswordMode::Read)
        s = runtime.registry().readString(runtime.registryKey(), value).value_or(QString());
    s = ScramblePassword(s, PasswordKey(runtime), mode);
    if (mode == PasswordMode::Write)
        WritePerUserValue(runtime, value, s);
    return s;
}

namespace
{

const QString GridsSection = QStringLiteral("Grids");

// Every record grid of every form, with the key prefix its layout is kept under.
template <typename F> void forEachGrid(Runtime &runtime, F f)
{
    for (const QPointer<QWidget> &form : runtime.forms) {
        // Destroyed forms leave null pointers in the list and are skipped.
        if (!form)
            continue;
        // The prefix is form name, grid name and a dot, e.g. 'frmMain.grid1.', giving keys
        // 'frmMain.grid1.ColCount' and 'frmMain.grid1.0'.
        for (controls::TdbStringGridEx *grid : platform::LiveChildren<controls::TdbStringGridEx>(*form))
            f(*grid, form->objectName() + u'.' + grid->objectName() + u'.');
    }
}

} // namespace

void LoadGridLayout(Runtime &runtime)
{
    const IniFile ini(runtime.paths.settingsFile());
    forEachGrid(runtime, [&](controls::TdbStringGridEx &grid, const QString &prefix) {
        const QString count = prefix + QStringLiteral("ColCount");
        // The grid gets the saved number of columns; its designed captions stay.
        if (ini.contains(GridsSection, count))
            grid.addLayoutColumns(ini.intValue(GridsSection, count, 0) - grid.columnCount());
        for (int i = 0; i < grid.columnCount(); ++i) {
            const QString key = prefix + QString::number(i);
            // Widths apply only to visible columns with a saved entry; a saved 0 comes from a
            // column hidden when it was saved.
            if (ini.contains(GridsSection, key) && !grid.isColumnHidden(i))
                grid.setColumnWidth(i, ini.intValue(GridsSection, key, 100));
        }
    });
}

bool SettingsFileWritable(const QString &path, QString *error)
{
    // Proves the right to write without touching a byte: the file is replaced by a new one
    // written beside it, so the folder must take a new file, and a file the user made
    // read-only stays so.
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    // The XXXXXX becomes a unique suffix, and QTemporaryFile removes the probe when it goes out of
    // scope.
    QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.settings-XXXXXX"));
    if (probe.open())
        return true;
    *error = probe.errorString();
    return false;
}

bool SaveGridLayout(Runtime &runtime)
{
    QString error;
    // The check runs before any grid is read, so an unwritable settings file is reported once and
    // nothing is written.
    if (!SettingsFileWritable(runtime.paths.settingsFile(), &error)) {
        runtime.ui().messageBox(runtime.mainForm(), QStringLiteral("EWriteError\n") + error,
                                QStringLiteral("Error"), MessageIcon::Error);
        return false;
    }
    IniFile ini(runtime.paths.settingsFile());
    bool changed = false;
    forEachGrid(runtime, [&](controls::TdbStringGridEx &grid, const QString &prefix) {
        // Only grids marked as used are written; if none are, the ini is not saved at all.
        if (!grid.FIsUsed)
            return;
        ini.setValue(GridsSection, prefix + QStringLiteral("ColCount"),
                     QString::number(grid.columnCount()));
        for (int i = 0; i < grid.columnCount(); ++i)
            ini.setValue(GridsSection, prefix + QString::number(i),
                         QString::number(grid.isColumnHidden(i) ? 0 : grid.columnWidth(i)));
        changed = true;
    });
    if (changed && !ini.save(&error)) {
        runtime.ui().messageBox(runtime.mainForm(), QStringLiteral("EWriteError\n") + error,
                                QStringLiteral("Error"), MessageIcon::Error);
        return false;
    }
    return true;
}

} // namespace shell
