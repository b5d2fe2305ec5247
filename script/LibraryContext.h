#pragma once

// What the library routines offered to scripts need from the running program. The script
// host fills one of these for a run and keeps it alive as long as the engine it registered
// the routines on; handlers refer to it and never to the program's wider state.

#include <QMap>
#include <QString>

#include <functional>

namespace platform
{
class UiServices;
}

namespace script
{

struct LibraryContext {
    // Folder of the open project (where relative paths and drive letters of scripts lead).
    QString projectFolder;
    // Folder holding settings.ini.
    QString settingsFolder;
    // The single-byte code page of the project (script/CodePage.h names), used for archive
    // entry names, HTTPEncode and RC5 keys. codePageNumber is the same as a number.
    QString codePage = QStringLiteral("CP1252");
    int codePageNumber = 1252;
    // Beeps, messages, clipboard and opening files or addresses. May be null: routines that
    // need it then do nothing (or answer false).
    platform::UiServices *ui = nullptr;

    // settings.ini, [Options] SmtpAllowUnverified=1: mail may go to a server whose
    // certificate does not verify (a company server with a self-signed certificate).
    bool smtpAllowUnverified = false;
    // settings.ini, [Services]: key -> value (service host addresses), keys as written.
    QMap<QString, QString> services;

    // The desktop's folder dialog (caption, starting folder, chosen folder in and out, offer a
    // new-folder button, show files too); false when cancelled. Unset: always cancelled.
    std::function<bool(const QString &caption, const QString &root, QString &directory,
                       bool newFolder, bool showFiles)>
        selectDirectory;

    // A path as a script wrote it, as a local path: backslashes separate folders, a drive
    // prefix ("C:") stands for the root of the file system, and a relative path is taken
    // from the project folder (when one is set).
    QString localPath(const QString &path) const;

    // The [Services] value for key (compared without regard to case), or fallback.
    QString service(const QString &key, const QString &fallback = QString()) const;

    // Fills the settings-based members from settingsFolder/settings.ini ([Options]
    // ArchiveCodePage and SmtpAllowUnverified, [Services]); a missing file leaves the
    // defaults.
    void readSettings();
};

} // namespace script
