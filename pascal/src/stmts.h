// Statement nodes.
#pragma once

#include "nodes.h"

namespace pascal
{

struct ExprStmt : Stmt {
    Expr *e;
    explicit ExprStmt(Expr *x) : e(x) {}
    Flow exec(Frame &f) override
    {
        e->eval(f);
        return Flow::Normal;
    }
};

struct Block final : Stmt {
    std::vector<Stmt *> list;
    Flow exec(Frame &f) override
    {
        for (Stmt *s : list) {
            f.ctx->pos = s->pos;
            Flow r = s->exec(f);
            if (r != Flow::Normal)
                return r;
        }
        return Flow::Normal;
    }
};

// A loop's body: a begin-end block is run here rather than through another virtual call.
inline Flow runBody(Frame &f, Stmt *body, Block *block)
{
    return block ? block->Block::exec(f) : body->exec(f);
}

// How a value of the target's static type is stored into a cell.
enum class Store : uint8_t { Int, Ord, Real, Str, Gen, Static };
Store storeKind(const Type *t);

// Evaluates src and writes it into cell per the target type (cell fetched after the
// value is computed, so a call inside src cannot leave it dangling).
template <Store S> inline void storeInto(Frame &f, Expr *src, const Type *t, auto getCell)
{
    if constexpr (S == Store::Int) {
        int64_t v = wrapInt(t->ik, src->evalInt(f));
        getCell()->i = v;
    } else if constexpr (S == Store::Ord) {
        int64_t v = src->evalInt(f);
        getCell()->i = v;
    } else if constexpr (S == Store::Real) {
        double v = roundReal(t->rk, src->evalReal(f));
        // Arithmetic that left the range (not a copy of an infinite or NaN value).
        if (!std::isfinite(v) && src->binOp != 0xFF) [[unlikely]]
            realOverflow(src->pos, v, 0, 0);
        getCell()->d = v;
    } else if constexpr (S == Store::Str) {
        QString v = src->evalStr(f);
        setStr(*getCell(), std::move(v));
    } else if constexpr (S == Store::Gen) {
        Value v = src->eval(f);
        *getCell() = std::move(v);
    } else {
        Value v = copyStatic(const_cast<Type *>(t), src->eval(f));
        *getCell() = std::move(v);
    }
}

template <Store S> struct AssignLocal : Stmt {
    int slot;
    Expr *src;
    const Type *t;
    AssignLocal(int k, Expr *e, const Type *ty) : slot(k), src(e), t(ty) {}
    Flow exec(Frame &f) override
    {
        storeInto<S>(f, src, t, [&] { return &f.s[slot]; });
        return Flow::Normal;
    }
};

template <Store S> struct AssignRef : Stmt {
    Expr *dst, *src;
    const Type *t;
    AssignRef(Expr *d, Expr *e, const Type *ty) : dst(d), src(e), t(ty) {}
    Flow exec(Frame &f) override
    {
        Value keep;
        storeInto<S>(f, src, t, [&] { return dst->ref(f, keep); });
        return Flow::Normal;
    }
};

// a[i] := e where a is a local array variable: the commonest store of array loops, without
// the virtual steps of the general path.
template <Store S> struct AssignLocalElem : Stmt {
    int slot;
    Expr *idx;
    int64_t lo;
    Expr *src;
    const Type *t;
    AssignLocalElem(int k, Expr *i, int64_t low, Expr *e, const Type *ty)
        : slot(k), idx(i), lo(low), src(e), t(ty)
    {
    }
    Flow exec(Frame &f) override
    {
        storeInto<S>(f, src, t, [&] {
            int64_t i = idx->evalInt(f);
            ArrayObj *a = arrOf(f.s[slot].deref());
            int64_t k = i - lo;
            if (!a || k < 0 || uint64_t(k) >= a->v.size()) [[unlikely]]
                indexError(idx->pos, i);
            return &a->v[size_t(k)];
        });
        return Flow::Normal;
    }
};

// x := x + e (and -, *) on a local integer or real, updated in place.
template <bool Real, Op O, class R> struct UpdateLocal : Stmt {
    int k;
    R r;
    IntK ik;
    bool w64;
    UpdateLocal(int slot, R rhs, IntK kind, bool wide) : k(slot), r(rhs), ik(kind), w64(wide) {}
    Flow exec(Frame &f) override
    {
        if constexpr (Real) {
            double y = r.gr(f);
            double &x = f.s[k].d;
            double v = O == Op::Add ? x + y : O == Op::Sub ? x - y : x * y;
            if (std::isinf(v)) [[unlikely]]
                realOverflow(pos, v, x, y);
            x = v;
        } else {
            int64_t y = r.gi(f);
            int64_t &x = f.s[k].i;
            uint64_t v = O == Op::Add   ? uint64_t(x) + uint64_t(y)
                         : O == Op::Sub ? uint64_t(x) - uint64_t(y)
                                        : uint64_t(x) * uint64_t(y);
            if (!w64)
                v = uint64_t(int64_t(int32_t(uint32_t(v))));
            x = wrapInt(ik, int64_t(v));
        }
        return Flow::Normal;
    }
};

// s := s + x, appended in place so that building a string piece by piece stays linear.
struct AppendStr : Stmt {
    Expr *dst;
    std::vector<Expr *> parts;
    Flow exec(Frame &f) override;
};

struct StrCharAssign : Stmt {
    Expr *dst, *idx, *ch;
    Flow exec(Frame &f) override;
};

struct IfStmt : Stmt {
    Expr *cond;
    Stmt *then = nullptr, *other = nullptr;
    Flow exec(Frame &f) override
    {
        if (cond->evalInt(f))
            return then ? then->exec(f) : Flow::Normal;
        return other ? other->exec(f) : Flow::Normal;
    }
};

struct WhileStmt : Stmt {
    Expr *cond;
    Stmt *body = nullptr;
    Block *block = nullptr; // the body when it is a block
    Flow exec(Frame &f) override
    {
        Ctx &c = *f.ctx;
        while (cond->evalInt(f)) {
            c.step();
            if (body) {
                Flow r = runBody(f, body, block);
                if (r == Flow::Break)
                    break;
                if (r == Flow::Exit)
                    return r;
            }
        }
        return Flow::Normal;
    }
};

struct RepeatStmt : Stmt {
    Expr *cond;
    Stmt *body = nullptr;
    Block *block = nullptr; // the body when it is a block
    Flow exec(Frame &f) override
    {
        Ctx &c = *f.ctx;
        do {
            c.step();
            Flow r = runBody(f, body, block);
            if (r == Flow::Break)
                break;
            if (r == Flow::Exit)
                return r;
        } while (!cond->evalInt(f));
        return Flow::Normal;
    }
};

// for v := a to/downto b do; the loop variable is a plain cell (local, global, ...).
struct ForStmt : Stmt {
    Expr *var;          // an lvalue
    int localSlot = -1; // >= 0: the variable is a local of the current frame
    Expr *from, *to;
    bool down = false;
    Stmt *body = nullptr;
    Block *block = nullptr; // the body when it is a block
    Flow exec(Frame &f) override;
};

struct CaseStmt : Stmt {
    Expr *sel;
    bool isString = false;
    struct Arm {
        std::vector<std::pair<Value, Value>> ranges;
        Stmt *body;
    };
    std::vector<Arm> arms;
    Stmt *other = nullptr;
    // Many labels: ordinal ranges sorted by low bound for a binary search, exact strings
    // in a table (built by index()).
    struct Range {
        int64_t lo, hi;
        Stmt *body;
    };
    std::vector<Range> sorted;
    QHash<QString, Stmt *> exact;
    bool exactOnly = false;
    void index();
    Flow exec(Frame &f) override;
};

struct Handler {
    ClassInfo *cls = nullptr; // null: catches everything ("else" part)
    int slot = -1;            // the "E" variable
    Stmt *body = nullptr;
};

struct TryExcept : Stmt {
    Stmt *body;
    std::vector<Handler> handlers; // empty: a plain "except ... end" catching all
    Stmt *all = nullptr;           // statements of a plain except part
    Stmt *other = nullptr;         // the "else" part after "on" handlers
    Flow exec(Frame &f) override;
};

struct TryFinally : Stmt {
    Stmt *body, *fin;
    Flow exec(Frame &f) override;
};

struct RaiseStmt : Stmt {
    Expr *obj = nullptr; // null: re-raise
    Flow exec(Frame &f) override;
};

struct FlowStmt : Stmt {
    Flow flow;
    explicit FlowStmt(Flow fl) : flow(fl) {}
    Flow exec(Frame &) override { return flow; }
};

// Inc/Dec of an ordinal variable.
struct IncStmt : Stmt {
    Expr *var;
    int localSlot = -1;
    Expr *delta;
    const Type *t;
    Flow exec(Frame &f) override
    {
        int64_t d = delta->evalInt(f);
        Value keep;
        Value *c = localSlot >= 0 ? &f.s[localSlot] : var->ref(f, keep);
        int64_t v = int64_t(uint64_t(c->i) + uint64_t(d));
        c->i = t->kind == TK::Int ? wrapInt(t->ik, v) : v;
        return Flow::Normal;
    }
};

// Stores the subject of a "with" into a hidden slot, then runs the body.
struct WithStmt : Stmt {
    Expr *obj;
    int slot;
    Stmt *body;
    Flow exec(Frame &f) override
    {
        f.s[slot] = obj->eval(f);
        liveObject(f.s[slot], obj->pos);
        return body->exec(f);
    }
};

// Write/WriteLn: each argument is already a String expression.
struct WriteStmt : Stmt {
    std::vector<Expr *> args;
    bool newline = false;
    Flow exec(Frame &f) override;
};

} // namespace pascal
