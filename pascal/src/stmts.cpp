// Run-time behaviour of the statements that are too large for the header.
#include "stmts.h"
#include "convert.h"

namespace pascal
{

// Bool, Char and Enum share Ord because their value is stored unchanged, while Int goes through
// wrapInt for its kind; every type not listed (sets, classes, dynamic arrays, variants and so on)
// falls to Gen, which moves the whole Value.
Store storeKind(const Type *t)
{
    switch (t->kind) {
    case TK::Int:
        return Store::Int;
    case TK::Bool:
    case TK::Char:
    case TK::Enum:
        return Store::Ord;
    case TK::Real:
        return Store::Real;
    case TK::Str:
        return Store::Str;
    case TK::SArray:
        return Store::Static;
    default:
        return Store::Gen;
    }
}

Flow AppendStr::exec(Frame &f)
{
    // Reported at this statement, also when it is a loop's single statement.
    PosScope at(*f.ctx, pos);
    QString tail;
    // A single part is taken as it is; with several, the length is checked after each one, so a
    // long concatenation stops as soon as it passes the limit rather than after it is fully built.
    if (parts.size() == 1) {
        tail = parts[0]->evalStr(f);
    } else {
        for (Expr *e : parts) {
            tail += e->evalStr(f);
            checkStringLength(*f.ctx, tail.size());
        }
    }
    Value keep;
    // The cell is fetched only after every part is evaluated, as storeInto does, so a call inside
    // a part cannot leave the pointer dangling.
    Value *cell = dst->ref(f, keep);
    // The combined length is checked before the append, so an over-long result raises EOutOfMemory
    // and leaves the target unchanged.
    checkStringLength(*f.ctx, int64_t(strRef(*cell).size()) + tail.size());
    mutableStr(*cell) += tail;
    strEdited(*cell);
    return Flow::Normal;
}

Flow StrCharAssign::exec(Frame &f)
{
    int64_t c = ch->evalInt(f);
    int64_t i = idx->evalInt(f);
    Value keep;
    Value *cell = dst->ref(f, keep);
    // Indexes are 1-based: for a string of length 3, indexes 1 to 3 are accepted, and 0 or 4
    // raises ERangeError at the index expression's position.
    if (i < 1 || i > strRef(*cell).size())
        raiseAt(idx->pos, QStringLiteral("Index out of range (%1)").arg(i), "ERangeError");
    // The character code is cut to 16 bits by the char16_t cast.
    mutableStr(*cell)[qsizetype(i - 1)] = QChar(char16_t(c));
    return Flow::Normal;
}

// The loop proper, one copy per kind of body so that each keeps its own registers.
template <class Run>
static Flow forLoop(Ctx &c, Value *cell, int64_t a, int64_t b, bool down, Run run)
{
    // The bound is compared before stepping, so a loop up to INT64_MAX ends without overflowing.
    // For example, 1 to 3 runs with v = 1, 2, 3 and then stops, leaving the variable at 3. Break
    // ends the loop with Normal, and Exit is passed up.
    for (int64_t v = a;;) {
        cell->i = v;
        c.step();
        Flow r = run();
        if (r == Flow::Break)
            break;
        if (r == Flow::Exit)
            return r;
        if (v == b)
            break;
        v = down ? v - 1 : v + 1;
    }
    return Flow::Normal;
}

Flow ForStmt::exec(Frame &f)
{
    Ctx &c = *f.ctx;
    int64_t a = from->evalInt(f), b = to->evalInt(f);
    // An empty range such as 5 to 1 runs nothing and leaves the variable untouched.
    if (down ? a < b : a > b)
        return Flow::Normal;
    Value keep;
    // A local is addressed directly in the frame, skipping the virtual ref call.
    Value *cell = localSlot >= 0 ? &f.s[localSlot] : var->ref(f, keep);
    if (Block *bl = block)
        return forLoop(c, cell, a, b, down, [&] { return bl->Block::exec(f); });
    if (Stmt *st = body)
        return forLoop(c, cell, a, b, down, [&] { return st->exec(f); });
    return forLoop(c, cell, a, b, down, [] { return Flow::Normal; });
}

static Flow runArm(Frame &f, Stmt *body)
{
    // An arm with no statement does nothing; otherwise the context position moves to it, so errors
    // are reported there.
    if (!body)
        return Flow::Normal;
    f.ctx->pos = body->pos;
    return body->exec(f);
}

void CaseStmt::index()
{
    size_t n = 0;
    for (const Arm &a : arms)
        n += a.ranges.size();
    // With fewer than 8 labels in total, exec keeps its linear scan.
    if (n < 8)
        return;
    if (isString) {
        // The string table is used only when every label is a single value; one range label turns
        // it off and empties it again.
        exactOnly = true;
        for (const Arm &a : arms)
            for (const auto &[lo, hi] : a.ranges) {
                if (hi.tag != Tag::Unassigned)
                    exactOnly = false;
                exact.insert(strRef(lo), a.body);
            }
        if (!exactOnly)
            exact.clear();
        return;
    }
    // Ordinal labels and ranges from all arms are flattened into one list, sorted by low bound.
    for (const Arm &a : arms)
        for (const auto &[lo, hi] : a.ranges)
            sorted.push_back({lo.i, hi.i, a.body});
    std::sort(sorted.begin(), sorted.end(),
              [](const Range &x, const Range &y) { return x.lo < y.lo; });
}

Flow CaseStmt::exec(Frame &f)
{
    if (exactOnly) {
        auto it = exact.constFind(sel->evalStr(f));
        return runArm(f, it != exact.constEnd() ? it.value() : other);
    }
    if (!sorted.empty()) {
        int64_t v = sel->evalInt(f);
        // upper_bound finds the first range whose low bound is above v, so the one before it has
        // the greatest low bound not above v. For example, with [1..3] and [5..9], v = 4 lands on
        // [1..3], whose high bound 3 is below 4, so the else part runs.
        auto it = std::upper_bound(sorted.begin(), sorted.end(), v,
                                   [](int64_t x, const Range &r) { return x < r.lo; });
        if (it != sorted.begin() && std::prev(it)->hi >= v)
            return runArm(f, std::prev(it)->body);
        return runArm(f, other);
    }
    // The linear scan checks arms in order and runs the first match; string ranges use
    // QString::compare, which orders by UTF-16 code units and is case-sensitive.
    if (isString) {
        QString s = sel->evalStr(f);
        for (const Arm &arm : arms)
            for (const auto &[lo, hi] : arm.ranges) {
                if (hi.tag == Tag::Unassigned ? s == strRef(lo)
                                              : (QString::compare(s, strRef(lo)) >= 0 &&
                                                 QString::compare(s, strRef(hi)) <= 0))
                    return runArm(f, arm.body);
            }
    } else {
        int64_t v = sel->evalInt(f);
        for (const Arm &arm : arms)
            for (const auto &[lo, hi] : arm.ranges)
                if (v >= lo.i && v <= hi.i)
                    return runArm(f, arm.body);
    }
    return runArm(f, other);
}

namespace
{
// Pops the exception pushed for a handler when the handler leaves by any path, throwing included,
// so a bare raise always finds the innermost exception being handled.
struct RaisedGuard {
    Ctx &c;
    ~RaisedGuard() { c.raised.pop_back(); }
};
} // namespace

Flow TryExcept::exec(Frame &f)
{
    Ctx &c = *f.ctx;
    ScriptError err;
    // Only ScriptError is caught here; other exception types pass through without running a
    // handler.
    try {
        return body->exec(f);
    } catch (ScriptError &e) {
        err = std::move(e);
    }
    // Frames above this one were released while unwinding.
    if (!err.pos.valid())
        err.pos = c.pos;
    Stmt *run = nullptr;
    int slot = -1;
    if (handlers.empty()) {
        run = all;
    } else {
        // Handlers are tried in order and the first whose class is an ancestor of the raised
        // object's class wins; a raised value that is not a live object matches none of them.
        ObjInst *o = err.exc.tag == Tag::Obj && err.exc.h ? objOf(err.exc) : nullptr;
        for (const Handler &h : handlers) {
            if (o && o->cls->inherits(h.cls)) {
                run = h.body;
                slot = h.slot;
                break;
            }
        }
        if (!run) {
            // With no matching handler and no else part, the error is thrown on with the position
            // it has been given.
            if (!other)
                throw err;
            run = other;
        }
    }
    // The exception is bound to the handler's "E" variable, when it has one, before the handler
    // runs.
    if (slot >= 0)
        f.s[slot] = err.exc;
    c.raised.push_back(err);
    RaisedGuard g{c};
    // run is null for an empty plain except part, which swallows the exception.
    return run ? run->exec(f) : Flow::Normal;
}

Flow TryFinally::exec(Frame &f)
{
    Flow r;
    try {
        r = body->exec(f);
    } catch (...) {
        // If the body throws, the finally part runs and the same exception is thrown on; an
        // exception from the finally part itself replaces it.
        fin->exec(f);
        throw;
    }
    Flow r2 = fin->exec(f);
    // A Break or Exit from the finally part takes precedence over the body's result.
    return r2 != Flow::Normal ? r2 : r;
}

Flow RaiseStmt::exec(Frame &f)
{
    Ctx &c = *f.ctx;
    if (!obj) {
        if (c.raised.empty())
            raiseAt(pos, QStringLiteral("Re-raising an exception outside an exception handler"));
        // A bare raise throws a copy of the innermost handled exception, keeping its original
        // position.
        throw ScriptError(c.raised.back());
    }
    Value v = obj->eval(f);
    // Raising nil or a value that is not an object raises EAccessViolation instead.
    if (v.tag != Tag::Obj || !v.h)
        raiseAt(pos, QStringLiteral("Access violation: the object is nil"), "EAccessViolation");
    throw ScriptError{v, pos};
}

Flow WriteStmt::exec(Frame &f)
{
    // The items are gathered into one piece of output, but the language writes each before
    // the next is evaluated: what a function called by a later item writes comes after the
    // earlier items, and an item that raises leaves the earlier ones written.
    Ctx &c = *f.ctx;
    QString s;
    QString *outer = c.pendingWrite;
    // When this Write runs inside an argument of an outer Write, the outer's gathered text is
    // written first, so it comes before this output.
    if (outer && !outer->isEmpty()) {
        if (c.write)
            c.write(*outer);
        outer->clear();
    }
    struct Pending {
        Ctx &c;
        QString *outer;
        ~Pending() { c.pendingWrite = outer; }
    } pending{c, outer};
    c.pendingWrite = &s;
    try {
        for (Expr *e : args)
            s += e->evalStr(f);
    } catch (...) {
        // The items gathered before the failing one are written before the exception continues.
        if (!s.isEmpty() && c.write)
            c.write(s);
        throw;
    }
    if (newline)
        s += '\n';
    // A Write with no items and no newline outputs nothing.
    if (c.write && !s.isEmpty())
        c.write(s);
    return Flow::Normal;
}

} // namespace pascal
