#pragma once

#include <QString>

class QWidget;

namespace platform {
class Runtime;
}

namespace shell {

class TfrmMainOrvane;

// What the MySQL login dialog shows, as settings.ini stores it.
struct MySqlLoginFields {
    QString server;
    QString port = QStringLiteral("3306");
    QString user;
    QString password;
    QString database;
    bool savePassword = false;
};

// The settings folder by the per-user rule: the per-user configuration folder when the
// per-user value SettingsInAppData is on and the folder exists or can be made; otherwise
// `fallback`. A folder that cannot be made is reported over `parent`.
QString ChooseSettingsFolder(platform::Runtime &runtime, const QString &fallback,
                             QWidget *parent);
// The name that keys the project's per-user values and settings folder: `name` (the program
// file's or project folder's name), unless the key of that name belongs to another project
// folder; then `name` followed by a mark of this project's folder, so that two projects of
// one name never share their values.
QString PerUserName(platform::Runtime &runtime, const QString &name);
// Writes a value into the project's per-user key and marks the key as this project's.
bool WritePerUserValue(platform::Runtime &runtime, const QString &name, const QString &value);
// The per-user folder for settings.ini.
QString PerUserSettingsFolder(const platform::Runtime &runtime);
// The per-user value SettingsInAppData; off when the key or the value is missing.
bool SettingsInAppData(platform::Runtime &runtime);

// Sets the database kind from settings.ini and, for MySQL, fills `fields` from it.
void ReadDatabaseSettings(platform::Runtime &runtime, MySqlLoginFields &fields);
// Writes the database kind (MySQL only) and the login fields; saves the password when
// asked to. False (after reporting it) when settings.ini cannot be written.
bool SaveMySQLSettings(platform::Runtime &runtime, const MySqlLoginFields &fields);

// The custom SQLite database file, or the empty text; applies the menu visibility keys to
// the main form's menu when one is given.
QString ReadDatabaseLocation(platform::Runtime &runtime, TfrmMainOrvane *mainForm);
// `inAppFolder` removes the custom file; otherwise a non-empty `fileName` is stored. Then
// tells the user to restart.
bool SaveDatabaseLocation(platform::Runtime &runtime, bool inAppFolder, const QString &fileName,
                          QWidget *parent);

enum class PasswordMode { Read, Write };
// Reads and unscrambles, or scrambles and writes, the saved MySQL password. Returns the
// plain password (read) or the scrambled text (write).
QString SavedPassword(platform::Runtime &runtime, PasswordMode mode,
                      const QString &password = QString());
// The scrambling of SavedPassword on its own.
QString ScramblePassword(const QString &text, const QString &key, PasswordMode mode);
// The scrambling key: settings.ini [Options] PasswordKey, or the program's default key.
QString PasswordKey(const platform::Runtime &runtime);

// Whether settings.ini (or, while it does not exist, a file beside it) can be written; the
// file itself is left unchanged. The reason in `error` when not.
bool SettingsFileWritable(const QString &path, QString *error);

// Grid column layout kept in settings.ini.
void LoadGridLayout(platform::Runtime &runtime);
bool SaveGridLayout(platform::Runtime &runtime);

} // namespace shell
