/*
 * Sets up an engine and compiles scripts into a program. compileFile reads the file and sets the
 * base directory for files the script names, for the length of one compile call. compile resets
 * the last error, the run state and the program. It then either records the tokens it reads or,
 * when a form loaded by loadCompiled is waiting, replays the stored tokens. A successful compile
 * keeps both the program and the recorded form; a failed one leaves both empty and fills error().
 */
#include <pascal/engine.h>

#include "engine_impl.h"
#include "lib.h"
#include "stdlib/standard_classes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace pascal
{

Engine::Engine() : d(std::make_unique<Impl>(this))
{
    // Standard classes are registered in the constructor, after the Impl exists, because
    // registration works through it.
    registerStandardClasses(*this);
}
Engine::~Engine() = default;

void Engine::setIncludePaths(const QStringList &paths)
{
    d->includePaths = paths;
}
void Engine::setOutputHandler(std::function<void(const QString &)> h)
{
    d->output = std::move(h);
}
void Engine::setShowMessageHandler(std::function<void(const QString &)> h)
{
    d->showMessage = std::move(h);
}
void Engine::setLimits(const EngineLimits &limits)
{
    d->limits = limits;
}
const EngineLimits &Engine::limits() const
{
    return d->limits;
}
const ErrorInfo &Engine::error() const
{
    return d->error;
}

int Engine::exitCode() const
{
    return d->exitCode;
}

bool Engine::compileFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a compile error at line and column 0 and returns false.
    if (!f.open(QIODevice::ReadOnly)) {
        d->error = ErrorInfo{ErrorInfo::Kind::Compile,
                             QStringLiteral("File not found: '%1'").arg(path),
                             path,
                             0,
                             0,
                             {}};
        return false;
    }
    // Files named by the script are looked up beside it first.
    d->baseDir = QFileInfo(path).absolutePath();
    // The text is decoded as UTF-8. baseDir is cleared afterwards, so a later compile() of plain
    // source does not search this directory.
    bool ok = compile(QString::fromUtf8(f.readAll()), path);
    d->baseDir.clear();
    return ok;
}

bool Engine::compile(const QString &source, const QString &fileName)
{
    // Every compile starts clean: the old program and run state are discarded even if this compile
    // then fails.
    d->error = ErrorInfo();
    d->run.reset();
    d->program.reset();
    // The tokens are recorded for saveCompiled; a form that loadCompiled read is replayed.
    CompiledForm form;
    // A form in replay mode is moved out for this compile only. d->compiled is emptied either way,
    // so one compile attempt uses up a loaded form, whether or not it succeeds.
    if (d->compiled.tape.replay)
        form = std::move(d->compiled);
    d->compiled = CompiledForm();
    auto prog = std::make_unique<Program>();
    prog->fileNames = form.fileNames;
    try {
        Compiler c(*prog, TapeLoader{&form.tape,
                                     [this](const QString &name, QString *path, QString *text) {
                                         return d->load(name, path, text);
                                     }});
        c.setHostScope(&d->host.syms);
        c.compileProgram(source, fileName);
        const TokenTape &t = form.tape;
        // A replayed tape must be used up exactly. Leftover tokens or units mean the tape does not
        // match the program compiled from it.
        if (t.replay && (t.nextToken != t.tokens.size() || t.nextUnit != t.units.size()))
            throw CompileError{QStringLiteral("The compiled script is damaged: it holds more "
                                              "tokens than its program uses"),
                               Pos{}};
    } catch (const CompileError &e) {
        d->setError(ErrorInfo::Kind::Compile, e.message, e.pos, prog->fileNames);
        return false;
    } catch (const std::exception &e) {
        d->setError(ErrorInfo::Kind::Compile,
                    QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())), Pos{},
                    prog->fileNames);
        return false;
    } catch (...) {
        d->setError(ErrorInfo::Kind::Compile, QStringLiteral("Internal error"), Pos{},
                    prog->fileNames);
        return false;
    }
    // The recorded form is reset to recording state with both read positions at zero, so it can be
    // saved and later replayed from the start.
    form.tape.replay = false;
    form.tape.nextToken = form.tape.nextUnit = 0;
    form.fileNames.clear();
    d->compiled = std::move(form);
    d->program = std::move(prog);
    return true;
}

} // namespace pascal
