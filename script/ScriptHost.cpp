/*
 * Hosts one project's user script. Each runUserScript builds a fresh engine and library context,
 * registers every library and the open forms on it, compiles the Script folder's source (or loads
 * its compiled form) and runs the main block once. Afterwards call and callProcedure carry events,
 * button clicks and database errors into the script; they do nothing until a compile has
 * succeeded. Every uncaught run-time error goes through showRuntimeError, which counts it. The
 * report print hook set in the constructor routes each printed object to the script, and the
 * destructor clears it again.
 */
#include "ScriptHost.h"

#include "DesignerLink.h"
#include "HostApplication.h"
#include "HostComPort.h"
#include "HostDataAccess.h"
#include "HostPictures.h"
#include "HostPrinter.h"
#include "HostRegistry.h"
#include "HostTreeView.h"
#include "HostCharts.h"
#include "HostMail.h"
#include "HostGif.h"
#include "HostWebBrowser.h"
#include "HostLibrary.h"
#include "HostReports.h"
#include "LibNetwork.h"
#include "LibSystem.h"
#include "LibraryHandlers.h"
#include "LibraryRegistration.h"

#include "actions/ReportActions.h"
#include "reports/ReportFunctions.h"
#include "store/AtomicFile.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace script
{

using platform::MessageIcon;

void SplitErrorPosition(const QString &position, int &line, int &column)
{
    // Surrounding spaces are trimmed first; any text that toInt rejects, the empty text among
    // them, turns into -1.
    const auto number = [](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : -1;
    };
    const qsizetype colon = position.indexOf(u':');
    if (colon < 0) {
        line = -1;
        column = number(position);
        return;
    }
    line = number(position.left(colon));
    column = number(position.mid(colon + 1));
}

ScriptHost::ScriptHost(platform::Runtime &runtime, QWidget *mainForm)
    : m_runtime(runtime), m_mainForm(mainForm)
{
    // Reports tell the script about each object before it prints.
    actions::ReportServicesOf(runtime).printHook = [this](reports::ReportComponent *component) {
        // The component is the single argument. A script that does not define the procedure makes
        // call do nothing, so printing goes on as before.
        QVariantList args{QVariant::fromValue<QObject *>(component)};
        call(QStringLiteral("frxReportBeforePrint"), args);
    };
}

ScriptHost::~ScriptHost()
{
    // The hook captures this host, so it is cleared here; otherwise a report printed after the
    // host is gone would call into a destroyed object.
    actions::ReportServicesOf(m_runtime).printHook = nullptr;
}

void ScriptHost::registerEverything()
{
    pascal::Engine &e = *m_engine;
    // Problems are gathered from every library and only logged, so a library that fails to
    // register never stops the script from compiling.
    QStringList errors;
    registerLibraryTypes(e);
    errors << registerHostClasses(*this);
    errors << registerLocalLibrary(e, m_context);
    errors << registerNetworkLibrary(e, m_context);
    errors << registerDatabaseLibrary(*this);
    errors << registerDataAccess(*this);
    errors << registerRegistry(*this);
    errors << registerPictures(*this);
    errors << registerApplicationMembers(*this);
    errors << registerPrinter(*this);
    errors << registerComPort(*this);
    errors << registerTreeView(*this);
    errors << registerCharts(*this);
    errors << registerMail(*this);
    errors << registerGif(*this);
    errors << registerWebBrowser(*this);
    errors << registerHostFunctions(*this);
    errors << registerReportLibrary(*this);
    // The print hook's procedure takes the report object: (Sender: TfrxReportComponent).
    reports::registerReportClasses(e);
    errors << e.registrationErrors();
    for (const QString &error : std::as_const(errors))
        m_runtime.log(QStringLiteral("script library: ") + error);

    // Every open form, in the order they were made, then the options dialog once more (it
    // is also reachable as a member of the main form).
    for (const QPointer<QWidget> &form : m_runtime.forms)
        if (form)
            e.addForm(form.data());
    // The named dialogs count only when they are direct children of the main form; a name that is
    // not found is skipped.
    if (m_mainForm)
        for (const char *name :
             {"frmOptionsOrvane", "frmOrvaneAbout", "frmOrvaneImageViewer", "frmMySQLLogin"})
            if (auto *dialog = m_mainForm->findChild<QWidget *>(QLatin1String(name),
                                                                Qt::FindDirectChildrenOnly))
                e.addForm(dialog);
}

platform::ScriptHooks::ScriptRun ScriptHost::runUserScript()
{
    const QString project = m_runtime.paths.ProjectFolder;
    // Cleared before the engine is replaced, so an event arriving during the new compile does not
    // reach an uncompiled engine.
    m_compiled = false;
    m_engine = std::make_unique<pascal::Engine>();
    // The context is reset and filled before registerEverything, because the local and network
    // libraries are registered with it.
    m_context = LibraryContext();
    m_context.projectFolder = project;
    m_context.settingsFolder = m_runtime.paths.SettingsFolder;
    m_context.ui = &m_runtime.ui();
    m_context.selectDirectory = desktopSelectDirectory;
    m_context.readSettings();
    m_engine->setShowMessageHandler(
        [this](const QString &text) { m_runtime.ui().showMessage(text); });
    m_engine->setOutputHandler([](const QString &text) {
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    });
    registerEverything();

    // Only the project's own Script folder is looked at, so nothing else is ever loaded.
    const QString scriptFolder = QDir(project).filePath(QStringLiteral("Script"));
    const QString source = QDir(scriptFolder).filePath(QStringLiteral("script.pas"));
    const QString compiledFile = QDir(scriptFolder).filePath(QStringLiteral("script.dcu"));
    // Units are looked up only in the Script folder, and only when that folder exists.
    if (QFileInfo(scriptFolder).isDir())
        m_engine->setIncludePaths({scriptFolder + u'/'});
    const bool haveSource = QFileInfo(source).isFile();
    const bool haveCompiled = QFileInfo(compiledFile).isFile();
    // With neither file there is nothing to run, and this is not reported as an error.
    if (!haveSource && !haveCompiled)
        return ScriptRun::NoScript;

    // Debug mode is on only when the very first program argument is exactly /debug.
    const bool debug =
        !m_runtime.paths.Arguments.isEmpty() && m_runtime.paths.Arguments.first() == u"/debug";
    bool ok = false;
    // The source wins whenever it exists; the compiled form is loaded only when there is no
    // source.
    if (haveSource) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            m_runtime.ui().messageBox(m_mainForm, file.errorString() + u' ' + source,
                                      QStringLiteral("Script error"), MessageIcon::Error);
            return ScriptRun::CompileError;
        }
        ok = m_engine->compile(QString::fromUtf8(file.readAll()), source);
    } else {
        QFile file(compiledFile);
        if (file.open(QIODevice::ReadOnly))
            ok = m_engine->loadCompiled(&file);
        // ok also stays false when the compiled file cannot be opened, so an unreadable file is
        // reported as damaged too.
        if (!ok) {
            // A damaged compiled form is never run in part.
            m_runtime.ui().messageBox(
                m_mainForm, QStringLiteral("The compiled script %1 is damaged").arg(compiledFile),
                QStringLiteral("Script error"), MessageIcon::Error);
            m_runtime.log(QStringLiteral("user script: damaged compiled form"));
            return ScriptRun::CompileError;
        }
    }

    // Reached only when compiling the source fails, because the compiled-form branch has already
    // returned.
    if (!ok) {
        const pascal::ErrorInfo &error = m_engine->error();
        // The position is written as line:column and split again, so the designer gets the same
        // numbers that the message shows.
        const QString position = QStringLiteral("%1:%2").arg(error.line).arg(error.column);
        int line = -1, column = -1;
        SplitErrorPosition(position, line, column);
        if (debug && m_designerLink)
            m_designerLink->sendError(error.message, line, column);
        // An error in one of the units names it, or nobody could tell where to look:
        // "otchety.pas 22:3: Undeclared identifier ...".
        const bool inUnit =
            !error.fileName.isEmpty() && QDir::cleanPath(error.fileName) != QDir::cleanPath(source);
        // cleanPath makes "Script//script.pas" and "Script/script.pas" compare equal, so an error
        // in the main file is never taken for one in a unit. An empty file name also counts as the
        // main file.
        const QString text =
            inUnit ? QStringLiteral("%1 %2: %3")
                         .arg(QFileInfo(error.fileName).fileName(), position, error.message)
                   : error.message + QStringLiteral(" at ") + position;
        m_runtime.ui().messageBox(m_mainForm, text, QStringLiteral("Script error"),
                                  MessageIcon::Error);
        m_runtime.log(QStringLiteral("user script: compile error: ") + text);
        return ScriptRun::CompileError;
    }

    // Set before execute, so events raised while the main block runs can already reach the script.
    m_compiled = true;
    // In debug mode a freshly compiled source is saved as the compiled form, written atomically so
    // that a failed write leaves the earlier file. A failure is only logged and the script still
    // runs.
    if (debug && haveSource) {
        QString why;
        if (!platform::writeFileAtomically(
                compiledFile, [&](QIODevice &out) { return m_engine->saveCompiled(&out); }, &why))
            m_runtime.log(QStringLiteral("user script: cannot write ") + compiledFile +
                          QStringLiteral(": ") + why);
    }
    // A run-time error in the main block is shown and counted like any other uncaught error.
    if (!m_engine->execute()) {
        showRuntimeError(m_engine->error());
        m_runtime.log(QStringLiteral("user script: run-time error: ") + m_engine->error().message);
        return ScriptRun::RuntimeError;
    }
    m_runtime.log(QStringLiteral("user script: ran"));
    return ScriptRun::Ran;
}

void ScriptHost::showRuntimeError(const pascal::ErrorInfo &error)
{
    // Errors from the main block, from call and from callProcedure all pass through here and are
    // counted.
    ++m_uncaughtErrors;
    QString text = error.message;
    // A line of 0 or less means that no position is known, so none is appended.
    if (error.line > 0)
        text += QStringLiteral(" at %1:%2").arg(error.line).arg(error.column);
    // Without an application name, the box falls back to a fixed title.
    const QString title = QApplication::applicationName().isEmpty()
                              ? QStringLiteral("Orvane")
                              : QApplication::applicationName();
    m_runtime.ui().messageBox(m_mainForm, text, title, MessageIcon::Error);
}

bool ScriptHost::call(const QString &name, QVariantList &args, QVariant *result)
{
    // Before a successful compile, or for an event with no procedure name, the call counts as
    // handled: true is returned and result is left untouched.
    if (!m_compiled || name.isEmpty())
        return true;
    // Projects name procedures declared with more parameters, or other types, than their
    // event passes; those get empty values rather than an error on every event.
    QVariant value = m_engine->callFunction1(name, args, pascal::Engine::ArgumentFit::Lenient);
    // Only a run-time error counts as failure; any other error state left in the engine still
    // gives true.
    if (m_engine->error().kind == pascal::ErrorInfo::Kind::Runtime) {
        showRuntimeError(m_engine->error());
        return false;
    }
    if (result)
        *result = value;
    return true;
}

bool ScriptHost::callProcedure(const pascal::ScriptProcedure &procedure, QVariantList &args)
{
    // The engine is asked for details only when it exists, since it is null before the first
    // runUserScript.
    if (procedure.call(args))
        return true;
    if (m_engine && m_engine->error().kind == pascal::ErrorInfo::Kind::Runtime)
        showRuntimeError(m_engine->error());
    return false;
}

bool ScriptHost::onButtonClick(QObject *button)
{
    // The second argument starts false and is the var parameter the procedure may set; its final
    // value decides whether the click is stopped.
    QVariantList args{QVariant::fromValue<QObject *>(button), false};
    const QString name = button->property("dbOnClick").toString();
    if (!call(name, args))
        return true; // an error in the procedure stops the click like a cancel
    // Example: a procedure that sets it to True makes this return true and stops the click; a
    // button with no procedure keeps the false.
    return args.value(1).toBool();
}

void ScriptHost::onButtonAfterClick(QObject *button)
{
    QVariantList args{QVariant::fromValue<QObject *>(button)};
    call(button->property("dbOnAfterClick").toString(), args);
}

bool ScriptHost::onSQLException(QObject *control, const QString &message, const QString &sql)
{
    QVariantList args{QVariant::fromValue<QObject *>(control), message, sql};
    QVariant result;
    // Without a compiled script, call returns true but leaves result invalid, so the answer is
    // false. Only a function that returns a non-null value converting to true gives true.
    if (!call(QStringLiteral("OnSQLException"), args, &result))
        return false;
    return result.isValid() && !result.isNull() && result.toBool();
}

} // namespace script
