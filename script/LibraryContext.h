#pragma once

// What the library routines offered to scripts need from the running program. The script
// host fills one of these for a run and keeps it alive as long as the engine it registered
// the routines on; handlers refer to it and never to the program's wider state.

#include <QMap>
#include <QString>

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

    // The [Services] value for key (compared without regard to case), or fallback.
    QString service(const QString &key, const QString &fallback = QString()) const;

    // Fills the settings-based members from settingsFolder/settings.ini; a missing file
    // leaves the defaults.
    void readSettings();
};

} // namespace script
