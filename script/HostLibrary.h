#pragma once

// The parts of the script library that work on the running program: its forms and controls,
// the database, the message boxes and the program's own global routines. Each registers on
// the host's engine and returns what went wrong (empty when everything registered).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pascal
{
class Call;
class Engine;
} // namespace pascal

namespace script
{

class ScriptHost;

// TAForm, TfrmMainOrvane, TScreen with Screen, the data-bound controls with their members
// and published properties, and the standard controls scripts create themselves.
QStringList registerHostClasses(ScriptHost &host);
// The members of the data-bound controls that the program gives them (part of the above).
QStringList registerControlMembers(ScriptHost &host);
// The grid's rows, cells and columns as objects, its files and its sorting (part of the
// controls' members).
QStringList registerGridMembers(ScriptHost &host);
// The map control's members (part of the controls' members).
QStringList registerMapMembers(ScriptHost &host);
// TMediaPlayer and the object MediaPlayer.
QStringList registerMediaPlayer(ScriptHost &host);
// The adapters of the events scripts attach to controls and forms themselves.
QStringList registerHostEvents(ScriptHost &host);
// The database routines and TDataSet, TField and TFields.
QStringList registerDatabaseLibrary(ScriptHost &host);
// The program's global routines, the message boxes (ShowMessage, MessageDlg, InputBox...)
// and Application.
QStringList registerHostFunctions(ScriptHost &host);

// An object a script created with an owner: a control sits on the owner (a form's client
// area), a window belongs to it, anything else is its child.
void AdoptScriptOwner(QObject *object, QObject *owner);

// Every property that a class declares for the object system (its own, not its bases'),
// offered to scripts under the same name: text, numbers, booleans and characters.
void addPublishedProperties(pascal::Engine &engine, const QString &className,
                            const QMetaObject *meta, const QMetaObject *stopAt);

} // namespace script
