// The executable tree. The compiler resolves every name to a slot and every operator to a
// node specialised for its operand types, so running a program is a walk over typed nodes:
// integer code reads and writes Value::i directly, real code Value::d.
#pragma once

#include "runtime.h"

#include <cmath>

namespace pascal
{

struct Node {
    Pos pos;
    virtual ~Node() = default;
};

struct Expr : Node {
    Type *type = nullptr;
    bool isConst = false;
    bool readOnly = false; // a const parameter
    // For arithmetic nodes: the operator and operands, so that "x := x + e" can be
    // compiled into an in-place update.
    uint8_t binOp = 0xFF;
    Expr *binA = nullptr, *binB = nullptr;
    virtual Value eval(Frame &f) = 0;
    virtual int64_t evalInt(Frame &f) { return eval(f).i; }
    virtual double evalReal(Frame &f) { return eval(f).d; }
    virtual QString evalStr(Frame &f) { return strRef(eval(f)); }
    // The storage cell of an assignable expression. A node that must keep a temporary
    // container alive while the cell is used stores it in keep.
    virtual Value *ref(Frame &, Value &) { return nullptr; }
    // Like ref, but keep also holds the container of the cell (an array), so that the cell
    // outlives anything the callee does to the variable it came from (var parameters).
    virtual Value *refKeep(Frame &f, Value &keep) { return ref(f, keep); }
    virtual bool isLValue() const { return false; }
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

struct Stmt : Node {
    virtual Flow exec(Frame &f) = 0;
};

// --- helpers shared by nodes -------------------------------------------------------------

inline int64_t wrapInt(IntK k, int64_t v)
{
    switch (k) {
    case IntK::S8:
        return int8_t(v);
    case IntK::U8:
        return uint8_t(v);
    case IntK::S16:
        return int16_t(v);
    case IntK::U16:
        return uint16_t(v);
    case IntK::S32:
        return int32_t(uint32_t(uint64_t(v)));
    case IntK::U32:
        return uint32_t(uint64_t(v));
    case IntK::S64:
        return v;
    }
    return v;
}

inline double roundReal(RealK k, double v)
{
    if (k == RealK::Single)
        return double(float(v));
    if (k == RealK::Currency)
        return std::nearbyint(v * 10000.0) / 10000.0;
    return v;
}

Tag tagFor(const Type *t);
Value typedValue(const Type *t, const Value &v); // re-tags an ordinal or real per type
Value defaultValue(Type *t);                     // a zero value (allocates static arrays)
Value copyStatic(Type *t, const Value &v);       // deep copy of a static array value
QString typeName(const Type *t);

// Points run-time errors raised by library code at this node while it runs.
struct PosScope {
    Ctx &c;
    Pos saved;
    PosScope(Ctx &ctx, Pos p) : c(ctx), saved(ctx.pos) { c.pos = p; }
    ~PosScope() { c.pos = saved; }
};

// --- leaves ------------------------------------------------------------------------------

struct ConstExpr : Expr {
    Value v;
    ConstExpr(Type *t, Value val) : v(std::move(val))
    {
        type = t;
        isConst = true;
    }
    Value eval(Frame &) override { return v; }
    int64_t evalInt(Frame &) override { return v.i; }
    double evalReal(Frame &) override { return v.d; }
    QString evalStr(Frame &) override { return strRef(v); }
};

struct AccLocal {
    int k;
    Value &at(Frame &f) const { return f.s[k]; }
};
struct AccGlobal {
    int k;
    Value &at(Frame &f) const { return f.ctx->globals[k]; }
};
struct AccOuter {
    int up, k;
    Value &at(Frame &f) const
    {
        Frame *p = &f;
        for (int n = up; n > 0; --n)
            p = p->up;
        return p->s[k];
    }
};
struct AccLocalRef {
    int k;
    Value &at(Frame &f) const { return *f.s[k].ref; }
};
struct AccOuterRef {
    int up, k;
    Value &at(Frame &f) const
    {
        Frame *p = &f;
        for (int n = up; n > 0; --n)
            p = p->up;
        return *p->s[k].ref;
    }
};

template <class A> struct VarExpr : Expr {
    A acc;
    explicit VarExpr(A a) : acc(a) {}
    Value eval(Frame &f) override { return acc.at(f); }
    int64_t evalInt(Frame &f) override { return acc.at(f).i; }
    double evalReal(Frame &f) override { return acc.at(f).d; }
    QString evalStr(Frame &f) override { return strRef(acc.at(f)); }
    Value *ref(Frame &f, Value &) override { return &acc.at(f); }
    bool isLValue() const override { return true; }
};

// --- integer and ordinal operators -------------------------------------------------------

enum class Op : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    In,
    Is,
    As,
    Neg,
    Not,
};

[[noreturn]] void divByZero(Pos p);
[[noreturn]] void indexError(Pos p, int64_t i);

// Operand access for the arithmetic and comparison nodes: a local cell or a constant is
// read inline, anything else through the child node.
struct OpE {
    Expr *e;
    int64_t gi(Frame &f) const { return e->evalInt(f); }
    double gr(Frame &f) const { return e->evalReal(f); }
};
struct OpL {
    int k;
    int64_t gi(Frame &f) const { return f.s[k].i; }
    double gr(Frame &f) const { return f.s[k].d; }
};
struct OpC {
    int64_t i;
    double d;
    int64_t gi(Frame &) const { return i; }
    double gr(Frame &) const { return d; }
};

template <Op O, bool W64, class L = OpE, class R = OpE> struct IntBin : Expr {
    L a;
    R b;
    IntBin(L x, R y) : a(x), b(y) {}
    static int64_t w(int64_t v) { return W64 ? v : int64_t(int32_t(uint32_t(uint64_t(v)))); }
    int64_t evalInt(Frame &f) override
    {
        int64_t x = a.gi(f), y = b.gi(f);
        if constexpr (O == Op::Add)
            return w(int64_t(uint64_t(x) + uint64_t(y)));
        else if constexpr (O == Op::Sub)
            return w(int64_t(uint64_t(x) - uint64_t(y)));
        else if constexpr (O == Op::Mul)
            return w(int64_t(uint64_t(x) * uint64_t(y)));
        else if constexpr (O == Op::IDiv || O == Op::Mod) {
            if (y == 0)
                divByZero(pos);
            if (y == -1)
                return O == Op::IDiv ? w(int64_t(0 - uint64_t(x))) : 0;
            return O == Op::IDiv ? w(x / y) : w(x % y);
        } else if constexpr (O == Op::And)
            return x & y;
        else if constexpr (O == Op::Or)
            return x | y;
        else if constexpr (O == Op::Xor)
            return x ^ y;
        else if constexpr (O == Op::Shl)
            return W64 ? int64_t(uint64_t(x) << (y & 63)) : w(int64_t(uint32_t(x) << (y & 31)));
        else if constexpr (O == Op::Shr)
            return W64 ? int64_t(uint64_t(x) >> (y & 63)) : w(int64_t(uint32_t(x) >> (y & 31)));
        else
            return 0;
    }
    Value eval(Frame &f) override { return Value(W64 ? Tag::Int64 : Tag::Int, evalInt(f)); }
};

template <Op O> inline bool compare(auto x, auto y)
{
    if constexpr (O == Op::Eq)
        return x == y;
    else if constexpr (O == Op::Ne)
        return x != y;
    else if constexpr (O == Op::Lt)
        return x < y;
    else if constexpr (O == Op::Le)
        return x <= y;
    else if constexpr (O == Op::Gt)
        return x > y;
    else
        return x >= y;
}

template <Op O, class L = OpE, class R = OpE> struct IntCmp : Expr {
    L a;
    R b;
    IntCmp(L x, R y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override { return compare<O>(a.gi(f), b.gi(f)); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
template <Op O, class L = OpE, class R = OpE> struct RealCmp : Expr {
    L a;
    R b;
    RealCmp(L x, R y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override { return compare<O>(a.gr(f), b.gr(f)); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
template <Op O> struct StrCmp : Expr {
    Expr *a, *b;
    StrCmp(Expr *x, Expr *y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override
    {
        return compare<O>(QString::compare(a->evalStr(f), b->evalStr(f), Qt::CaseSensitive), 0);
    }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};

struct BoolAnd : Expr {
    Expr *a, *b;
    BoolAnd(Expr *x, Expr *y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override { return a->evalInt(f) && b->evalInt(f); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
struct BoolOr : Expr {
    Expr *a, *b;
    BoolOr(Expr *x, Expr *y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override { return a->evalInt(f) || b->evalInt(f); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
struct BoolXor : Expr {
    Expr *a, *b;
    BoolXor(Expr *x, Expr *y) : a(x), b(y) {}
    int64_t evalInt(Frame &f) override { return (a->evalInt(f) != 0) != (b->evalInt(f) != 0); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
struct BoolNot : Expr {
    Expr *a;
    explicit BoolNot(Expr *x) : a(x) {}
    int64_t evalInt(Frame &f) override { return !a->evalInt(f); }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
template <bool W64> struct IntUnary : Expr {
    Expr *a;
    bool neg;
    IntUnary(Expr *x, bool n) : a(x), neg(n) {}
    int64_t evalInt(Frame &f) override
    {
        int64_t v = a->evalInt(f);
        v = neg ? int64_t(0 - uint64_t(v)) : ~v;
        return W64 ? v : int64_t(int32_t(uint32_t(uint64_t(v))));
    }
    Value eval(Frame &f) override { return Value(W64 ? Tag::Int64 : Tag::Int, evalInt(f)); }
};

// --- real operators ----------------------------------------------------------------------

[[noreturn]] void realError(Pos p, double x, double y);
// A result that is not finite from finite operands: EOverflow (or EInvalidOp for NaN).
double realOverflow(Pos p, double r, double x, double y);
inline double realChecked(Pos p, double r, double x, double y)
{
    if (!std::isfinite(r)) [[unlikely]]
        return realOverflow(p, r, x, y);
    return r;
}

template <Op O, class L = OpE, class R = OpE> struct RealBin : Expr {
    L a;
    R b;
    RealBin(L x, R y) : a(x), b(y) {}
    double evalReal(Frame &f) override
    {
        double x = a.gr(f), y = b.gr(f);
        // Overflow of +, - and * shows as a non-finite value, checked where it is stored.
        if constexpr (O == Op::Add)
            return x + y;
        else if constexpr (O == Op::Sub)
            return x - y;
        else if constexpr (O == Op::Mul)
            return x * y;
        else {
            if (y == 0)
                realError(pos, x, y);
            return x / y;
        }
    }
    Value eval(Frame &f) override { return Value::real(evalReal(f)); }
};
struct RealNeg : Expr {
    Expr *a;
    explicit RealNeg(Expr *x) : a(x) {}
    double evalReal(Frame &f) override { return -a->evalReal(f); }
    Value eval(Frame &f) override { return Value::real(evalReal(f), tagFor(type)); }
};

// --- conversions -------------------------------------------------------------------------

template <class A = OpE> struct IntToReal : Expr {
    A a;
    explicit IntToReal(A x) : a(x) {}
    double evalReal(Frame &f) override { return double(a.gi(f)); }
    Value eval(Frame &f) override { return Value::real(evalReal(f), tagFor(type)); }
};
// Retags a real value for a different real type (Double to TDateTime, Currency rounding).
struct RealToReal : Expr {
    Expr *a;
    explicit RealToReal(Expr *x) : a(x) {}
    double evalReal(Frame &f) override { return roundReal(type->rk, a->evalReal(f)); }
    Value eval(Frame &f) override { return Value::real(evalReal(f), tagFor(type)); }
};
// Generic conversion through a function of the whole value (strings, Variants, chars).
struct ConvExpr : Expr {
    Expr *a;
    Value (*fn)(const Value &, const Type *from, const Type *to);
    ConvExpr(Expr *x, Value (*f)(const Value &, const Type *, const Type *)) : a(x), fn(f) {}
    Value eval(Frame &f) override
    {
        Value v = a->eval(f);
        PosScope at(*f.ctx, pos);
        return fn(v, a->type, type);
    }
    QString evalStr(Frame &f) override { return strRef(eval(f)); }
};

// --- strings -----------------------------------------------------------------------------

struct ConcatExpr : Expr {
    std::vector<Expr *> parts;
    QString evalStr(Frame &f) override;
    Value eval(Frame &f) override { return Value::string(evalStr(f)); }
};
struct CharToStr : Expr {
    Expr *a;
    explicit CharToStr(Expr *x) : a(x) {}
    QString evalStr(Frame &f) override { return QString(QChar(char16_t(a->evalInt(f)))); }
    Value eval(Frame &f) override { return Value::string(evalStr(f)); }
};
struct StrIndex : Expr {
    Expr *s, *idx;
    StrIndex(Expr *a, Expr *b) : s(a), idx(b) {}
    int64_t evalInt(Frame &f) override;
    Value eval(Frame &f) override { return Value::integer(evalInt(f)); }
};

// --- arrays ------------------------------------------------------------------------------

struct ArrayIndex : Expr {
    Expr *arr, *idx;
    int64_t lo = 0;
    ArrayIndex(Expr *a, Expr *i, int64_t low) : arr(a), idx(i), lo(low) {}
    Value *ref(Frame &f, Value &keep) override;
    Value *refKeep(Frame &f, Value &keep) override;
    bool isLValue() const override { return true; }
    Value eval(Frame &f) override
    {
        Value keep;
        return *ref(f, keep);
    }
    int64_t evalInt(Frame &f) override
    {
        Value keep;
        return ref(f, keep)->i;
    }
    double evalReal(Frame &f) override
    {
        Value keep;
        return ref(f, keep)->d;
    }
    QString evalStr(Frame &f) override
    {
        Value keep;
        return strRef(*ref(f, keep));
    }
};

// Builds an array value from a bracketed list (open array and "array of const" arguments).
struct ArrayCtor : Expr {
    std::vector<Expr *> items;
    Value eval(Frame &f) override;
};

// --- sets --------------------------------------------------------------------------------

struct SetCtor : Expr {
    std::vector<std::pair<Expr *, Expr *>> items; // second is null for a single element
    Value cached;
    Value eval(Frame &f) override;
};
struct InSet : Expr {
    Expr *e, *s;
    InSet(Expr *a, Expr *b) : e(a), s(b) {}
    int64_t evalInt(Frame &f) override
    {
        int64_t v = e->evalInt(f);
        Value sv = s->eval(f);
        return sv.h && setOf(sv)->has(v);
    }
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
struct SetBin : Expr {
    Op op;
    Expr *a, *b;
    SetBin(Op o, Expr *x, Expr *y) : op(o), a(x), b(y) {}
    Value eval(Frame &f) override;
    int64_t evalInt(Frame &f) override { return eval(f).i; }
};

// --- Variants ----------------------------------------------------------------------------

Value variantBinary(Op op, const Value &a, const Value &b);
Value variantUnary(Op op, const Value &a);
bool variantCompare(Op op, const Value &a, const Value &b);

struct VarBin : Expr {
    Op op;
    Expr *a, *b;
    VarBin(Op o, Expr *x, Expr *y) : op(o), a(x), b(y) {}
    Value eval(Frame &f) override;
};
struct VarCmp : Expr {
    Op op;
    Expr *a, *b;
    VarCmp(Op o, Expr *x, Expr *y) : op(o), a(x), b(y) {}
    int64_t evalInt(Frame &f) override;
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
struct VarUnary : Expr {
    Op op;
    Expr *a;
    VarUnary(Op o, Expr *x) : op(o), a(x) {}
    Value eval(Frame &f) override;
};

// --- objects -----------------------------------------------------------------------------

struct IsExpr : Expr {
    Expr *obj;
    ClassInfo *cls;
    IsExpr(Expr *o, ClassInfo *c) : obj(o), cls(c) {}
    int64_t evalInt(Frame &f) override;
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};
// "as" and class typecasts: checked, nil passes.
struct AsExpr : Expr {
    Expr *obj;
    ClassInfo *cls;
    AsExpr(Expr *o, ClassInfo *c) : obj(o), cls(c) {}
    Value eval(Frame &f) override;
};
struct ObjCmp : Expr {
    Expr *a, *b;
    bool eq;
    ObjCmp(Expr *x, Expr *y, bool e) : a(x), b(y), eq(e) {}
    int64_t evalInt(Frame &f) override;
    Value eval(Frame &f) override { return Value::boolean(evalInt(f)); }
};

ObjInst *liveObject(const Value &v, Pos p); // raises on nil and freed objects

// --- calls -------------------------------------------------------------------------------

// A call of a routine written in the script.
struct CallExpr : Expr {
    Routine *r;
    std::vector<Expr *> args;
    int hops = 0;                // frames to walk up from the caller to reach the callee's parent
    std::vector<uint8_t> stores; // per argument: how it is stored (Store), or ByRef
    static constexpr uint8_t ByRef = 255;
    Value invoke(Frame &f);
    Value eval(Frame &f) override { return invoke(f); }
    int64_t evalInt(Frame &f) override { return invoke(f).i; }
    double evalReal(Frame &f) override { return invoke(f).d; }
    QString evalStr(Frame &f) override { return strRef(invoke(f)); }
};

// IntToStr of an integer, the commonest call in text building: formatted directly instead
// of going through the general call path and a boxed string result.
struct IntToStrExpr : Expr {
    Expr *arg;
    Value eval(Frame &f) override { return Value::string(QString::number(arg->evalInt(f))); }
    QString evalStr(Frame &f) override { return QString::number(arg->evalInt(f)); }
};

// A call into C++: a system routine, a method, a constructor or a property.
struct NativeExpr : Expr {
    const NativeFn *fn = nullptr;
    Routine *sig = nullptr;
    std::vector<Expr *> args;
    Expr *self = nullptr;        // methods and properties
    ClassInfo *ctorOf = nullptr; // constructors: the class to instantiate
    bool nilSelfOk = false;      // Free: a nil object does nothing
    Value eval(Frame &f) override;
    void evalArgs(Frame &f, Value *out, Value *keep);
};

} // namespace pascal
