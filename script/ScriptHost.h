#pragma once

// The user script of a project: one engine for the whole run, the library and the project's
// forms registered on it, the script compiled from the project's Script folder and its main
// block run once. Events, button clicks and database errors reach the script through here.

#include "LibraryContext.h"

#include "runtime/Runtime.h"

#include <pascal/engine.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

class QWidget;

namespace script
{

class DesignerLink;

// A compile error position as the engine writes it ("12:5"), split at its first colon; a
// part that is not a number gives -1. Without a colon the whole text is the column.
void SplitErrorPosition(const QString &position, int &line, int &column);

class ScriptHost : public platform::ScriptHooks
{
public:
    ScriptHost(platform::Runtime &runtime, QWidget *mainForm);
    ~ScriptHost() override;

    // Compiles and runs the project's script (the host's RunScript).
    ScriptRun runUserScript() override;
    bool onButtonClick(QObject *button) override;
    void onButtonAfterClick(QObject *button) override;
    bool onSQLException(QObject *control, const QString &message, const QString &sql) override;

    // Calls a procedure or function of the script with the arguments by position; var
    // parameters come back in args. An empty name, or one the script does not define, does
    // nothing. A run-time error goes to the default error display and gives false.
    bool call(const QString &name, QVariantList &args, QVariant *result = nullptr);

    // Calls a procedure the script attached to an event; a run-time error goes to the
    // default error display and gives false.
    bool callProcedure(const pascal::ScriptProcedure &procedure, QVariantList &args);

    // Whether a compiled script is in place (calls can reach it).
    bool compiled() const { return m_compiled; }
    // Script errors that no script code caught (main block and events together).
    int uncaughtErrors() const { return m_uncaughtErrors; }

    // Compile errors are handed to the designer when the program runs in debug mode.
    void setDesignerLink(DesignerLink *link) { m_designerLink = link; }

    pascal::Engine *engine() const { return m_engine.get(); }
    platform::Runtime &runtime() const { return m_runtime; }
    QWidget *mainForm() const { return m_mainForm; }
    // Keeps objects that host functions hand to the script and the script may never free
    // (result sets, transactions): the main form, or the host itself when there is none.
    QObject *objectKeeper() { return m_mainForm ? static_cast<QObject *>(m_mainForm) : &m_keeper; }
    LibraryContext &context() { return m_context; }

    // Shows a script run-time error the way uncaught errors are shown.
    void showRuntimeError(const pascal::ErrorInfo &error);

private:
    void registerEverything();

    platform::Runtime &m_runtime;
    QPointer<QWidget> m_mainForm;
    QObject m_keeper; // outlives the engine, which may still point at what it keeps
    std::unique_ptr<pascal::Engine> m_engine;
    LibraryContext m_context;
    DesignerLink *m_designerLink = nullptr;
    bool m_compiled = false;
    int m_uncaughtErrors = 0;
};

} // namespace script
