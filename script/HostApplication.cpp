// What scripts reach of the program as a whole beyond its global routines: the help members of
// Application and the main menu.
//
// A compiled help file has no viewer of its own here: every help request opens the file named
// by HelpFile with the desktop's program for it (a relative name is taken from the project
// folder), and requests fail when HelpFile names no file.

#include "HostApplication.h"

#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace script
{

namespace
{

using pascal::Call;

// The settings live on the application object, so that they outlast a script run.
QVariant setting(Call &c, const char *name, const QVariant &fallback)
{
    const QVariant v = c.self()->property(name);
    return v.isValid() ? v : fallback;
}

} // namespace

QStringList registerApplicationMembers(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    platform::Runtime &rt = host.runtime();
    // Opens the help file; false when there is none or the desktop could not open it.
    const auto openHelp = [&rt](Call &c) {
        const QString name = c.self()->property("scriptHelpFile").toString();
        if (name.isEmpty())
            return false;
        const QString path = QFileInfo(name).isAbsolute()
                                 ? name
                                 : QDir(rt.paths.ProjectFolder).absoluteFilePath(name);
        return QFileInfo(path).isFile() && rt.ui().shellOpen(path);
    };
    const auto opened = [openHelp](Call &c) { c.setBoolResult(openHelp(c)); };
    // The platform answers with the help window's handle: 1 stands for it here, 0 for none.
    const auto openedHandle = [openHelp](Call &c) { c.setIntResult(openHelp(c) ? 1 : 0); };
    const auto intSetting = [](const char *name, int fallback) {
        return MemberHandler{
            name, [name, fallback](Call &c) { c.setIntResult(setting(c, name, fallback).toInt()); },
            [name](Call &c) { c.self()->setProperty(name, int(c.intArg(0))); }};
    };
    QStringList errors = registerClassMembers(
        e, "TApplication",
        std::vector<MemberHandler>{
            {"HelpContext", opened},
            {"HelpKeyword", opened},
            {"HelpContents", openedHandle},
            {"HelpSearch", openedHandle},
            {"HelpIndex", openedHandle},
            intSetting("HintPause", 500),
            intSetting("HintHidePause", 2500),
            {"HelpFile",
             [](Call &c) { c.setStringResult(c.self()->property("scriptHelpFile").toString()); },
             [](Call &c) { c.self()->setProperty("scriptHelpFile", c.stringArg(0)); }},
        });

    // A main menu has no action of its own; clicking it clicks nothing.
    errors << registerClassMembers(e, "TMainMenu",
                                   std::vector<MemberHandler>{{"Click", [](Call &) {}}},
                                   &QMenuBar::staticMetaObject);
    return errors;
}

} // namespace script
