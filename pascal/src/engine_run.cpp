// Running a compiled program and calling its routines from the host.
#include "calls.h"
#include "engine_impl.h"
#include "nodes.h"
#include "stmts.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace pascal
{

namespace
{
// The part of this thread's stack below `here` that recursion may use: all of it but a
// reserve for the library code a script calls at its deepest point.
int64_t usableStackBytes(const char *here)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int64_t reserve = 1024 * 1024; // instrumented code needs far larger frames
#else
    constexpr int64_t reserve = 256 * 1024;
#endif
    // This default is used when the stack bounds cannot be read. The result is then size / 2 -
    // reserve, for example 8 MiB / 2 - 256 KiB = 3840 KiB, and never less than 64 KiB.
    int64_t size = 8 * 1024 * 1024;
    char *low = nullptr;
#if defined(__linux__)
    // A thread's stack stays where it is; asking for it reads /proc/self/maps on the main
    // thread, which would cost more than a whole event call, so it is asked once per thread.
    thread_local char *stackLow = nullptr;
    thread_local int64_t stackSize = 0;
    thread_local bool known = false;
    if (!known) {
        // Set before the query, so a failed pthread query is not retried on this thread; later
        // calls fall back to the default size.
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            size_t sz = 0;
            if (pthread_attr_getstack(&attr, &addr, &sz) == 0) {
                stackLow = static_cast<char *>(addr);
                stackSize = int64_t(sz);
            }
            pthread_attr_destroy(&attr);
        }
    }
    if (stackLow) {
        low = stackLow;
        size = stackSize;
    }
    if (low && here > low) {
        // The main thread's stack grows on demand up to its limit.
        struct rlimit rl;
        // The room between here and the stack's low end is what recursion can still use.
        int64_t avail = here - low;
        // When the process id equals the thread id, this is the main thread, so the soft rlimit
        // also caps the room. For example, with an 8 MiB limit, avail becomes at most 8 MiB - 64
        // KiB before the reserve is subtracted.
        if (getpid() == gettid() && getrlimit(RLIMIT_STACK, &rl) == 0 &&
            rl.rlim_cur != RLIM_INFINITY)
            avail = std::min<int64_t>(avail, int64_t(rl.rlim_cur) - 64 * 1024);
        return std::max<int64_t>(avail - reserve, 64 * 1024);
    }
#endif
    (void)here;
    return std::max<int64_t>(size / 2 - reserve, 64 * 1024);
}

// Makes c current for the scope and puts back the previous context on exit, even when an exception
// unwinds through it.
struct CtxScope {
    Ctx *saved;
    explicit CtxScope(Ctx *c) : saved(currentCtx) { currentCtx = c; }
    ~CtxScope() { currentCtx = saved; }
};

// An argument passed by reference from the host: the cell the routine writes into.
struct CellExpr : Expr {
    // eval hands out a copy, while ref gives the routine the cell's address. Writes to a var
    // parameter therefore land in the cell, and callFunction1 copies them back to the host
    // afterwards.
    Value cell;
    Value eval(Frame &) override { return cell; }
    Value *ref(Frame &, Value &) override { return &cell; }
    bool isLValue() const override { return true; }
};
} // namespace

// Throws away any previous run state, then builds a fresh one. The new state is stored in run only
// after every allocation has succeeded. If startRun throws, run is left null.
void Engine::Impl::startRun()
{
    run.reset();
    auto r = std::make_unique<RunState>();
    Ctx &c = r->ctx;
    c.limits.maxDepth = limits.maxCallDepth;
    c.limits.maxSteps = limits.maxSteps;
    c.limits.maxStringLength = limits.maxStringLength;
    c.limits.maxArrayLength = limits.maxArrayLength;
    // The cell count is 256 per allowed call level, kept between 16384 and 1048576. For example, a
    // depth of 1000 gives 256000 cells, and a depth of 10 gives 2560, which is raised to 16384.
    c.limits.stackCells = std::clamp(c.limits.maxDepth * 256, 1 << 14, 1 << 20);
    c.write = output;
    c.showMessage = showMessage;
    c.fileNames = program->fileNames;
    // Zeroed memory is a run of Unassigned cells; the pages are only touched when used.
    r->stack.reset(static_cast<Value *>(std::calloc(size_t(c.limits.stackCells), sizeof(Value))));
    // Reported as bad_alloc, which execute and callFunction1 turn into an "Out of memory" error.
    if (!r->stack)
        throw std::bad_alloc();
    c.stack = c.sp = r->stack.get();
    c.stackEnd = c.stack + c.limits.stackCells;
    r->globals.reserve(program->globalTypes.size());
    for (Type *t : program->globalTypes) {
        // A static array longer than maxArrayLength is refused before its default value is built,
        // and is treated as running out of memory.
        if (t && t->kind == TK::SArray && staticCells(t) > c.limits.maxArrayLength)
            throw std::bad_alloc();
        r->globals.push_back(t ? defaultValue(t) : Value());
    }
    c.globals = r->globals.data();
    r->globalFrame = Frame{r->globals.data(), nullptr, &c};
    c.globalFrame = &r->globalFrame;
    run = std::move(r);
}

bool Engine::Impl::guarded(const std::function<void(Frame &)> &body)
{
    RunState &r = *run;
    Ctx &c = r.ctx;
    // The frame address, not a local's: a sanitizer may keep locals off the real stack.
    const char *base = static_cast<const char *>(__builtin_frame_address(0));
    // Only the outermost entry resets the stack base, stack budget, step count, deadline and exit
    // code. Calls that re-enter while a routine is already running share the outer call's limits.
    if (r.active == 0) {
        c.stackBase = base;
        c.limits.maxStackBytes = usableStackBytes(base);
        c.budget = 0;
        c.stepsLeft = limits.maxSteps > 0 ? limits.maxSteps : INT64_MAX;
        c.deadlineMs = limits.timeoutMs > 0 ? steadyMs() + limits.timeoutMs : 0;
        exitCode = 0;
    }
    CtxScope scope(&c);
    ++r.active;
    // Decrements active on every exit path, so a thrown error cannot leave the engine looking
    // busy.
    struct Leave {
        RunState &r;
        ~Leave() { --r.active; }
    } leave{r};
    const QStringList &files = program->fileNames;
    try {
        body(r.globalFrame);
        return true;
    } catch (ScriptError &e) {
        // Uses the position carried by the error when it has one, otherwise the last position the
        // interpreter recorded.
        setError(ErrorInfo::Kind::Runtime, exceptionMessage(e.exc), e.pos.valid() ? e.pos : c.pos,
                 files);
        // When the raised value is an object, the name of its class is also reported.
        if (e.exc.tag == Tag::Obj && e.exc.h)
            error.exceptionClass = objOf(e.exc)->cls->name;
    } catch (const HaltRequest &h) {
        // Halt is a normal end: guarded returns true and exitCode holds the requested code.
        exitCode = h.code;
        return true;
    } catch (const HardStop &h) {
        setError(ErrorInfo::Kind::Runtime, h.message, c.pos, files);
    } catch (const std::bad_alloc &) {
        setError(ErrorInfo::Kind::Runtime, QStringLiteral("Out of memory"), c.pos, files);
    } catch (const std::exception &e) {
        setError(ErrorInfo::Kind::Runtime,
                 QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())), c.pos,
                 files);
    } catch (...) {
        setError(ErrorInfo::Kind::Runtime, QStringLiteral("Internal error"), c.pos, files);
    }
    return false;
}

bool Engine::execute()
{
    // Clears the previous error, so an error shown afterwards comes from this call.
    d->error = ErrorInfo();
    Program *p = d->program.get();
    if (!p) {
        d->error.kind = ErrorInfo::Kind::Runtime;
        d->error.message = QStringLiteral("No program compiled");
        return false;
    }
    // Refuses to restart while a host call into the script is running, because startRun would free
    // the stack and globals that call is using.
    if (d->run && d->run->active) {
        d->error.kind = ErrorInfo::Kind::Runtime;
        d->error.message = QStringLiteral("The script is already running");
        return false;
    }
    try {
        d->startRun();
    } catch (const std::bad_alloc &) {
        d->error.kind = ErrorInfo::Kind::Runtime;
        d->error.message = QStringLiteral("Out of memory");
        return false;
    }
    // Runs the initialisation statements first, then the main block, all in the global frame.
    return d->guarded([p](Frame &gf) {
        for (Stmt *s : p->init)
            s->exec(gf);
        if (p->main) {
            gf.ctx->pos = p->main->pos;
            p->main->exec(gf);
        }
    });
}

// The script's own top-level routines, by name.
static Routine *findRoutine(const Program *p, const QString &name)
{
    // Returns the first routine whose name matches without regard to case. It must be at level 1,
    // have a body and not be native.
    if (!p)
        return nullptr;
    for (const auto &r : p->routines)
        if (r->level == 1 && r->body && !r->native &&
            r->name.compare(name, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}

bool Engine::hasFunction(const QString &name) const
{
    return findRoutine(d->program.get(), name) != nullptr;
}

QVariant Engine::callFunction(const QString &name, const QVariantList &args, ArgumentFit fit)
{
    // Works on a copy, so values written back to var parameters never reach the caller's list.
    QVariantList copy = args;
    return callFunction1(name, copy, fit);
}

QVariant Engine::callFunction1(const QString &name, QVariantList &args, ArgumentFit fit)
{
    d->error = ErrorInfo();
    Routine *r = findRoutine(d->program.get(), name);
    if (!r)
        return QVariant();
    // On the first call before execute, only the initialisation statements run; the main block
    // does not.
    if (!d->run) {
        // Called before the main block ran: the variables start from their initial values.
        try {
            d->startRun();
        } catch (const std::bad_alloc &) {
            d->error.kind = ErrorInfo::Kind::Runtime;
            d->error.message = QStringLiteral("Out of memory");
            return QVariant();
        }
        Program *p = d->program.get();
        if (!d->guarded([p](Frame &gf) {
                for (Stmt *s : p->init)
                    s->exec(gf);
            }))
            return QVariant();
    }
    const size_t n = r->params.size();
    std::vector<std::unique_ptr<Expr>> nodes;
    CallExpr call;
    call.r = r;
    // A routine without a return type is invoked as void, and the call then yields an empty
    // QVariant.
    call.type = r->ret ? r->ret : const_cast<Type *>(&builtins().tVoid);
    Value result;
    bool ok = d->guarded([&](Frame &gf) {
        // Raised inside guarded, so this becomes the engine's error instead of escaping to the
        // host.
        if (size_t(args.size()) > n)
            raiseError(QStringLiteral("Too many actual parameters for '%1'").arg(r->name));
        for (size_t i = 0; i < n; ++i) {
            const Param &p = r->params[i];
            Value v;
            // In lenient mode, an argument that fails to convert becomes the parameter type's
            // default value. A missing argument takes the declared default if there is one, then
            // the type's default. Strict mode raises an error instead.
            if (i < size_t(args.size()) && fit == ArgumentFit::Lenient) {
                try {
                    v = hostValue(args[qsizetype(i)], p.type, d->host);
                } catch (const ScriptError &) {
                    v = defaultValue(p.type);
                }
            } else if (i < size_t(args.size())) {
                v = hostValue(args[qsizetype(i)], p.type, d->host);
            } else if (p.hasDefault) {
                v = p.defaultValue;
            } else if (fit == ArgumentFit::Lenient) {
                v = defaultValue(p.type);
            } else {
                raiseError(QStringLiteral("Not enough actual parameters for '%1'").arg(r->name));
            }
            // A var parameter gets its own cell. nodes owns every argument node until the call
            // ends, because call.args holds only raw pointers.
            if (p.byRef()) {
                auto cell = std::make_unique<CellExpr>();
                cell->type = p.type;
                cell->cell = std::move(v);
                call.args.push_back(cell.get());
                nodes.push_back(std::move(cell));
                call.stores.push_back(CallExpr::ByRef);
            } else {
                nodes.push_back(std::make_unique<ConstExpr>(p.type, std::move(v)));
                call.args.push_back(nodes.back().get());
                call.stores.push_back(uint8_t(storeKind(p.type)));
            }
        }
        result = call.invoke(gf);
    });
    // Write-back also happens after a failed call, but only for positions the host supplied and
    // only for cells passed by reference.
    for (size_t i = 0; i < call.args.size() && i < size_t(args.size()); ++i)
        if (auto *cell = dynamic_cast<CellExpr *>(call.args[i]))
            args[qsizetype(i)] = toVariant(cell->cell, r->params[i].type);
    // An empty QVariant is returned when the call failed or when the routine returns nothing.
    if (!ok || !r->ret)
        return QVariant();
    return toVariant(result, r->ret);
}

} // namespace pascal
