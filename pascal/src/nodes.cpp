// Run-time behaviour of the expression nodes that are too large to live in the header.
#include "nodes.h"
#include "convert.h"
#include "host_registry.h"
#include "stmts.h"

namespace pascal
{

// Requires at least one part. Each append is checked against the string limit before it happens,
// using the combined length: a 3-character result plus a 5-character part is checked as 8.
QString ConcatExpr::evalStr(Frame &f)
{
    QString r = parts[0]->evalStr(f);
    for (size_t i = 1; i < parts.size(); ++i) {
        QString p = parts[i]->evalStr(f);
        checkStringLength(*f.ctx, int64_t(r.size()) + p.size());
        r += p;
    }
    return r;
}

void indexError(Pos p, int64_t i)
{
    raiseAt(p, QStringLiteral("Index out of range (%1)").arg(i), "ERangeError");
}

// Indexing is 1-based. With v = "abc", i = 1 reads v[0], and i = 0 or i = 4 raises ERangeError.
// The result is the UTF-16 code unit.
int64_t StrIndex::evalInt(Frame &f)
{
    QString v = s->evalStr(f);
    int64_t i = idx->evalInt(f);
    if (i < 1 || i > v.size())
        indexError(pos, i);
    return v[qsizetype(i - 1)].unicode();
}

// When arr is not assignable, its value is evaluated into keep, so the returned cell stays valid
// while the caller uses it. The element offset is i - lo: with lo = 1 and i = 3, k = 2. A null
// array also raises the index error.
Value *ArrayIndex::ref(Frame &f, Value &keep)
{
    Value *cell;
    if (arr->isLValue()) {
        cell = arr->ref(f, keep);
    } else {
        keep = arr->eval(f);
        cell = &keep;
    }
    int64_t i = idx->evalInt(f);
    ArrayObj *a = arrOf(cell->deref());
    int64_t k = i - lo;
    if (!a || k < 0 || uint64_t(k) >= a->v.size())
        indexError(idx->pos, i);
    return &a->v[size_t(k)];
}

// The container is evaluated into a local temporary. keep then receives the array itself, so the
// element cell survives even if the callee reassigns the variable it came from.
Value *ArrayIndex::refKeep(Frame &f, Value &keep)
{
    Value tmp;
    Value *cell = arr->isLValue() ? arr->ref(f, tmp) : (tmp = arr->eval(f), &tmp);
    int64_t i = idx->evalInt(f);
    ArrayObj *a = arrOf(cell->deref());
    int64_t k = i - lo;
    if (!a || k < 0 || uint64_t(k) >= a->v.size())
        indexError(idx->pos, i);
    keep = Value::heap(Tag::Array, a);
    return &a->v[size_t(k)];
}

// r wraps the array before any item is evaluated, so the array is already held by r if an item
// raises.
Value ArrayCtor::eval(Frame &f)
{
    auto *a = new ArrayObj;
    Value r = Value::heap(Tag::Array, a);
    a->v.reserve(items.size());
    for (Expr *e : items)
        a->v.push_back(e->eval(f));
    a->recount();
    return r;
}

// A constant set is built once and then returned from cached; a null cached.h means it is not
// built yet. Ranges are clamped to 0..255, so [-3..2] adds 0, 1 and 2. A single element 300 gives
// a = 300 and b = 255, so nothing is added.
Value SetCtor::eval(Frame &f)
{
    if (isConst && cached.h)
        return cached;
    auto *s = new SetObj;
    Value r = Value::heap(Tag::Set, s);
    for (auto &[lo, hi] : items) {
        int64_t a = lo->evalInt(f);
        int64_t b = hi ? hi->evalInt(f) : a;
        if (a < 0)
            a = 0;
        if (b > 255)
            b = 255;
        for (int64_t v = a; v <= b; ++v)
            s->add(v);
    }
    if (isConst)
        cached = r;
    return r;
}

// A nil set value (null h) acts as the empty set. Add is union, Sub is difference and Mul is
// intersection, each done word by word over the four words. Le means p has no bit outside q, and
// Ge means the reverse.
Value SetBin::eval(Frame &f)
{
    Value x = a->eval(f), y = b->eval(f);
    static const SetObj empty;
    const SetObj *p = x.h ? setOf(x) : &empty, *q = y.h ? setOf(y) : &empty;
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul: {
        auto *s = new SetObj;
        Value r = Value::heap(Tag::Set, s);
        for (int k = 0; k < 4; ++k)
            s->w[k] = op == Op::Add   ? p->w[k] | q->w[k]
                      : op == Op::Sub ? p->w[k] & ~q->w[k]
                                      : p->w[k] & q->w[k];
        return r;
    }
    default: {
        bool res = true;
        for (int k = 0; k < 4; ++k) {
            if (op == Op::Eq && p->w[k] != q->w[k])
                res = false;
            if (op == Op::Ne)
                res = false;
            if (op == Op::Le && (p->w[k] & ~q->w[k]))
                res = false;
            if (op == Op::Ge && (q->w[k] & ~p->w[k]))
                res = false;
        }
        // Ne is decided here from all four words, replacing whatever the loop left.
        if (op == Op::Ne)
            res = p->w[0] != q->w[0] || p->w[1] != q->w[1] || p->w[2] != q->w[2] ||
                  p->w[3] != q->w[3];
        return Value::boolean(res);
    }
    }
}

// deref follows a reference cell first, so var parameters holding objects are checked too. Any
// non-object tag counts as nil.
ObjInst *liveObject(const Value &v0, Pos p)
{
    const Value &v = v0.deref();
    if (v.tag != Tag::Obj || !v.h)
        raiseAt(p, QStringLiteral("Access violation: the object is nil"), "EAccessViolation");
    ObjInst *o = objOf(v);
    if (o->freed)
        raiseAt(p, QStringLiteral("Access violation: the object has been freed"),
                "EAccessViolation");
    return o;
}

// A nil or non-object value gives false rather than raising.
int64_t IsExpr::evalInt(Frame &f)
{
    Value v = obj->eval(f);
    return v.tag == Tag::Obj && v.h && objOf(v)->cls->inherits(cls);
}

Value AsExpr::eval(Frame &f)
{
    Value v = obj->eval(f);
    // Only a non-nil object of an unrelated class raises. nil passes unchanged.
    if (v.tag == Tag::Obj && v.h && !objOf(v)->cls->inherits(cls))
        raiseAt(pos, QStringLiteral("Invalid class typecast"), "EInvalidCast");
    return v;
}

int64_t ObjCmp::evalInt(Frame &f)
{
    Value x = a->eval(f), y = b->eval(f);
    // Identity comparison of handles, so two nils are equal.
    bool same = x.h == y.h;
    return eq ? same : !same;
}

namespace
{
// Releases a call frame's cells on every way out of a call.
struct FrameGuard {
    Ctx &c;
    Value *base;
    int n;
    Pos saved;
    int64_t staticCells = 0;
    // Runs on normal return and when the body raises. It releases managed cells, marks them
    // Unassigned, and restores sp, depth and pos. staticCells stays 0 until the static accounting
    // succeeds, so a failed check subtracts nothing.
    ~FrameGuard()
    {
        c.liveStaticCells -= staticCells;
        for (int i = 0; i < n; ++i) {
            if (base[i].managed())
                release(base[i].h);
            base[i].tag = Tag::Unassigned;
        }
        c.sp = base;
        --c.depth;
        c.pos = saved;
    }
};
} // namespace

static void stackOverflow(Pos p)
{
    raiseAt(p, QStringLiteral("Stack overflow"), "EStackOverflow");
}

Value CallExpr::invoke(Frame &f)
{
    Ctx &c = *f.ctx;
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    // here measures native stack use from stackBase. c.depth limits nesting. The second test
    // guards the value stack, which must hold n slots.
    if (c.depth >= c.limits.maxDepth ||
        (c.stackBase && c.stackBase - here > c.limits.maxStackBytes))
        stackOverflow(pos);
    Routine *rt = r;
    const int n = rt->frameSize;
    Value *base = c.sp;
    if (c.stackEnd - base < n)
        stackOverflow(pos);
    // Each slot starts with its declared tag and a zero payload.
    for (int i = 0; i < n; ++i) {
        base[i].tag = rt->slotTags[size_t(i)];
        base[i].i = 0;
    }
    c.sp = base + n;
    ++c.depth;
    // The guard is created after sp and depth are bumped, so any later raise undoes both.
    FrameGuard guard{c, base, n, c.pos};
    if (rt->staticCellCount) {
        // Local static arrays of all active calls together stay within the array limit.
        if (rt->staticCellCount > c.limits.maxArrayLength - c.liveStaticCells)
            raiseAt(pos, QStringLiteral("Out of memory"), "EOutOfMemory");
        c.liveStaticCells += rt->staticCellCount;
        guard.staticCells = rt->staticCellCount;
        for (int k : rt->staticSlots)
            base[k] = defaultValue(rt->slotTypes[size_t(k)]);
    }
    const int pb = rt->paramBase();
    for (size_t i = 0; i < args.size(); ++i) {
        Value &cell = base[pb + int(i)];
        Expr *a = args[i];
        uint8_t how = stores[i];
        if (how == ByRef) {
            int keep = rt->keepSlots[i];
            // The argument's container goes into the callee's keep slot, so the referenced cell
            // outlives changes the callee makes.
            cell = Value::reference(a->refKeep(f, base[keep]));
            continue;
        }
        const Param &p = rt->params[i];
        switch (Store(how)) {
        case Store::Int:
            // Truncates to the parameter's integer kind: 300 passed to U8 becomes 44.
            cell.i = wrapInt(p.type->ik, a->evalInt(f));
            break;
        case Store::Ord:
            cell.i = a->evalInt(f);
            break;
        case Store::Real:
            cell.d = roundReal(p.type->rk, a->evalReal(f));
            break;
        case Store::Str:
            cell = Value::string(a->evalStr(f));
            break;
        case Store::Gen:
            cell = a->eval(f);
            break;
        case Store::Static:
            // Static arrays are deep-copied unless the parameter is const.
            cell = p.mode == ParamMode::Const ? a->eval(f) : copyStatic(p.type, a->eval(f));
            break;
        }
    }
    Frame *link = nullptr;
    // Level-1 routines get no static link. Nested ones walk hops frames up from the caller to
    // reach their parent.
    if (rt->level > 1) {
        link = &f;
        for (int h = hops; h > 0; --h)
            link = link->up;
    }
    Frame nf{base, link, &c};
    c.step();
    c.pos = rt->body->pos;
    rt->body->exec(nf);
    if (rt->ret)
        return std::move(base[0]);
    return Value();
}

void NativeExpr::evalArgs(Frame &f, Value *out, Value *keep)
{
    for (size_t i = 0; i < args.size(); ++i) {
        // By-reference passing needs a signature. Arguments past the signature's parameter list go
        // by value.
        if (sig && i < sig->params.size() && sig->params[i].byRef())
            out[i] = Value::reference(args[i]->refKeep(f, keep[i]));
        else
            out[i] = args[i]->eval(f);
    }
}

Value NativeExpr::eval(Frame &f)
{
    Ctx &c = *f.ctx;
    constexpr size_t Small = 6;
    Value small[Small * 2];
    std::vector<Value> big;
    // Up to 6 arguments use the on-stack array, with argv in the first half and keep in the
    // second. With 8 arguments, big holds 16 and keep starts at argv + 8.
    Value *argv = small, *keep = small + Small;
    if (args.size() > Small) {
        big.resize(args.size() * 2);
        argv = big.data();
        keep = argv + args.size();
    }
    evalArgs(f, argv, keep);
    NativeCall call{c, argv, int(args.size()), Value(), Value(), pos, sig, type};
    if (ctorOf) {
        // A constructor allocates the instance (HostObj for host classes), sized to the class's
        // field count, and passes it as self. It then returns self rather than the result.
        ObjInst *o = ctorOf->host ? new HostObj : new ObjInst;
        o->cls = ctorOf;
        o->fields.resize(size_t(ctorOf->fieldCount));
        call.self = Value::heap(Tag::Obj, o);
    } else if (self) {
        call.self = self->eval(f);
        // Lets Free on a nil object return without calling fn.
        if (nilSelfOk && call.self.deref().tag == Tag::Obj && !call.self.deref().h)
            return Value();
        liveObject(call.self, self->pos);
    }
    Pos saved = c.pos;
    // Points errors raised inside fn at this call.
    c.pos = pos;
    (*fn)(call);
    c.pos = saved;
    if (ctorOf)
        return call.self;
    return std::move(call.result);
}

} // namespace pascal
