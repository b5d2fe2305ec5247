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
const ErrorInfo &Engine::error() const
{
    return d->error;
}

bool Engine::compileFile(const QString &path)
{
    QFile f(path);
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
    bool ok = compile(QString::fromUtf8(f.readAll()), path);
    d->baseDir.clear();
    return ok;
}

bool Engine::compile(const QString &source, const QString &fileName)
{
    d->error = ErrorInfo();
    d->program.reset();
    // The tokens are recorded for saveCompiled; a form that loadCompiled read is replayed.
    CompiledForm form;
    if (d->compiled.tape.replay)
        form = std::move(d->compiled);
    d->compiled = CompiledForm();
    auto prog = std::make_unique<Program>();
    prog->fileNames = form.fileNames;
    try {
        Compiler c(*prog, TapeLoader{&form.tape, [this](const QString &name, QString *path,
                                                        QString *text) {
                                         return d->load(name, path, text);
                                     }});
        c.setHostScope(&d->host.syms);
        c.compileProgram(source, fileName);
        const TokenTape &t = form.tape;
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
    form.tape.replay = false;
    form.tape.nextToken = form.tape.nextUnit = 0;
    form.fileNames.clear();
    d->compiled = std::move(form);
    d->program = std::move(prog);
    return true;
}

namespace
{
struct CtxScope {
    Ctx *saved;
    explicit CtxScope(Ctx *c) : saved(currentCtx) { currentCtx = c; }
    ~CtxScope() { currentCtx = saved; }
};
} // namespace

bool Engine::execute()
{
    d->error = ErrorInfo();
    Program *p = d->program.get();
    if (!p) {
        d->error.kind = ErrorInfo::Kind::Runtime;
        d->error.message = QStringLiteral("No program compiled");
        return false;
    }
    Ctx c;
    c.limits.maxDepth = d->limits.maxCallDepth;
    c.limits.maxSteps = d->limits.maxSteps;
    c.limits.maxStringLength = d->limits.maxStringLength;
    c.limits.maxArrayLength = d->limits.maxArrayLength;
    c.limits.stackCells = std::clamp(c.limits.maxDepth * 256, 1 << 14, 1 << 20);
    c.budget = d->limits.maxSteps > 0 ? d->limits.maxSteps : INT64_MAX;
    c.write = d->output;
    c.showMessage = d->showMessage;
    c.fileNames = p->fileNames;
    const char base = 0;
    c.stackBase = &base;
    CtxScope scope(&c);
    try {
        // Zeroed memory is a run of Unassigned cells; the pages are only touched when used.
        struct Free {
            void operator()(Value *p) const { std::free(p); }
        };
        std::unique_ptr<Value, Free> stack(
            static_cast<Value *>(std::calloc(size_t(c.limits.stackCells), sizeof(Value))));
        if (!stack)
            throw std::bad_alloc();
        c.stack = c.sp = stack.get();
        c.stackEnd = c.stack + c.limits.stackCells;
        std::vector<Value> globals;
        globals.reserve(p->globalTypes.size());
        for (Type *t : p->globalTypes) {
            if (t && t->kind == TK::SArray && staticCells(t) > c.limits.maxArrayLength)
                throw std::bad_alloc();
            globals.push_back(t ? defaultValue(t) : Value());
        }
        c.globals = globals.data();
        Frame gf{globals.data(), nullptr, &c};
        c.globalFrame = &gf;
        try {
            for (Stmt *s : p->init)
                s->exec(gf);
            if (p->main) {
                c.pos = p->main->pos;
                p->main->exec(gf);
            }
        } catch (ScriptError &e) {
            d->setError(ErrorInfo::Kind::Runtime, exceptionMessage(e.exc),
                        e.pos.valid() ? e.pos : c.pos, p->fileNames);
            if (e.exc.tag == Tag::Obj && e.exc.h)
                d->error.exceptionClass = objOf(e.exc)->cls->name;
            return false;
        }
    } catch (const HardStop &h) {
        d->setError(ErrorInfo::Kind::Runtime, h.message, c.pos, p->fileNames);
        return false;
    } catch (const std::bad_alloc &) {
        d->setError(ErrorInfo::Kind::Runtime, QStringLiteral("Out of memory"), c.pos, p->fileNames);
        return false;
    } catch (const std::exception &e) {
        d->setError(ErrorInfo::Kind::Runtime,
                    QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())), c.pos,
                    p->fileNames);
        return false;
    } catch (...) {
        d->setError(ErrorInfo::Kind::Runtime, QStringLiteral("Internal error"), c.pos,
                    p->fileNames);
        return false;
    }
    return true;
}

} // namespace pascal
