// Expressions: precedence parsing, operator typing, implicit conversions, constant folding.
#include "calls.h"
#include "compiler.h"
#include "convert.h"

namespace pascal
{

// Compiles Pascal expressions into typed expression trees by recursive descent. parseExpr handles
// relational operators, parseSimple the additive ones, parseTerm the multiplicative ones, and
// parseFactor literals, unary operators, brackets and designators. Each binary operator goes
// through binary, which picks a node for the operand types. binary calls coerce to insert
// conversions, and operands chooses a node variant by how each side is read. Any node whose inputs
// are all constant is passed to fold, which evaluates it at compile time and replaces it with a
// ConstExpr. The nesting_ counter is shared across the levels to limit depth, and fold briefly
// clears currentCtx while it evaluates.
static Type *T(const Type &t)
{
    return const_cast<Type *>(&t);
}

// The target type is named first and the source second. binary's bad() passes the left and right
// operand types in that order.
void Compiler::incompatible(Type *to, Type *from, Pos pos)
{
    fail(QStringLiteral("Incompatible types: '%1' and '%2'").arg(typeName(to), typeName(from)),
         pos);
}

Expr *Compiler::constant(Type *t, Value v, Pos pos)
{
    return prog_.make<ConstExpr>(pos, t, std::move(v));
}

// Returns e unchanged if it is not constant or is already a literal. Otherwise it runs the node's
// own eval once and wraps the result as a ConstExpr of the same type and position.
Expr *Compiler::fold(Expr *e)
{
    if (!e->isConst || dynamic_cast<ConstExpr *>(e))
        return e;
    // Constant nodes read no variables, so a Frame with two null members and a throwaway Ctx is
    // enough to evaluate them.
    Ctx dummy;
    Frame fr{nullptr, nullptr, &dummy};
    Ctx *saved = currentCtx;
    // currentCtx is nulled for the evaluation and restored on both the success and the error path
    // before anything else happens.
    currentCtx = nullptr;
    try {
        Value v = e->eval(fr);
        currentCtx = saved;
        return constant(e->type, std::move(v), e->pos);
    } catch (ScriptError &err) {
        currentCtx = saved;
        // A conversion that cannot succeed is reported when (if ever) it runs, as a
        // Variant-based engine would; errors of operators on constants are compile errors.
        if (dynamic_cast<ConvExpr *>(e))
            return e;
        // For any node other than a conversion, the thrown script error's message becomes a
        // compile error at that node's position.
        fail(exceptionMessage(err.exc), e->pos);
    }
}

// Booleans pass through unchanged. A Variant gets a runtime conversion to Boolean, and any other
// type is reported as incompatible with Boolean.
Expr *Compiler::requireBool(Expr *e)
{
    if (e->type->kind == TK::Bool)
        return e;
    if (e->type->kind == TK::Variant)
        return coerce(e, T(builtins().tBoolean), e->pos);
    incompatible(T(builtins().tBoolean), e->type, e->pos);
}

// An ordinal passes through unchanged. A Variant is converted to Int64 so it can serve as an
// ordinal, and anything else is an error.
Expr *Compiler::requireOrdinal(Expr *e)
{
    if (e->type->isOrdinal())
        return e;
    if (e->type->kind == TK::Variant)
        return coerce(e, T(builtins().tInt64), e->pos);
    fail(QStringLiteral("Ordinal type required"), e->pos);
}

// Structural type equality used for assignment and operator checks. Identical pointers always
// match, including two nulls. One null, or differing kinds, never match.
static bool sameType(const Type *a, const Type *b)
{
    if (a == b)
        return true;
    if (!a || !b || a->kind != b->kind)
        return false;
    switch (a->kind) {
    case TK::Int:
        // Any ranged integer matches any integer. For example, a subrange 1..10 matches Int64 even
        // though their integer kinds differ.
        return a->ik == b->ik || a->ranged || b->ranged;
    case TK::Real:
        return a->rk == b->rk;
    case TK::Bool:
    case TK::Char:
    case TK::Str:
    case TK::Variant:
        // Any two types of these kinds count as the same, whatever their other fields hold.
        return true;
    case TK::SArray:
        // Static arrays need equal bounds and, recursively, the same element type. Dynamic and
        // open arrays compare only their elements.
        return a->lo == b->lo && a->hi == b->hi && sameType(a->elem, b->elem);
    case TK::DArray:
    case TK::OpenArray:
        return sameType(a->elem, b->elem);
    case TK::Set:
        // Sets compare only their element kinds, so sets of two different enumerations match.
        return a->elem->kind == b->elem->kind;
    case TK::Class:
    case TK::ClassRef:
        return a->cls == b->cls;
    case TK::Enum:
        // Enumerations match when their name lists are equal and they start at the same low bound.
        return a->enumNames == b->enumNames && a->lo == b->lo;
    default:
        return false;
    }
}

// Wraps e in a runtime conversion that calls fn. The node takes the target type and inherits e's
// constness, so a following fold can evaluate it at once.
static Expr *conv(Program &p, Expr *e, Type *to,
                  Value (*fn)(const Value &, const Type *, const Type *))
{
    auto *c = p.make<ConvExpr>(e->pos, e, fn);
    c->type = to;
    c->isConst = e->isConst;
    return c;
}

// The set type whose members t stands for as flags: a member of a flag enumeration or a
// set of them; null for anything else.
static Type *flagSetOf(const Type *t)
{
    if (t->kind == TK::Enum)
        return t->flagsOf;
    if (t->kind == TK::Set && t->elem && t->elem->kind == TK::Enum)
        return t->elem->flagsOf;
    return nullptr;
}

// As an Integer a flag is its bit (mbOK is 4) and a set of flags the bits of its members.
static Value flagsToInt(const Value &v, const Type *from, const Type *to)
{
    int64_t bits = 0;
    // An enumeration ordinal n becomes the single bit 1 << n, so ordinal 3 gives 8. Ordinals
    // outside 0..63 give 0.
    if (from->kind == TK::Enum)
        bits = v.i >= 0 && v.i < 64 ? int64_t(uint64_t(1) << v.i) : 0;
    else if (v.h)
        bits = int64_t(setOf(v)->w[0]);
    return typedValue(to, Value::int64(bits));
}
// The integer's bits become the first word of a new set. For example, 5 yields the members with
// ordinals 0 and 2.
static Value intToFlags(const Value &v, const Type *, const Type *)
{
    auto *s = new SetObj;
    Value r = Value::heap(Tag::Set, s);
    s->w[0] = uint64_t(v.i);
    return r;
}

// Converts e to type to. It returns e itself when no conversion is needed, a conversion node
// (folded when constant), a fresh constant, or it reports the types as incompatible. The checks
// run in order and the first match wins.
Expr *Compiler::coerce(Expr *e, Type *to, Pos pos)
{
    Type *from = e->type;
    TK f = from->kind, t = to->kind;
    // A bracketed list is never short-circuited, even when its type is already to. parseSetCtor
    // types a mixed list as the const-array type, and it must still be rebuilt as an ArrayCtor
    // below.
    if (from == to && !dynamic_cast<SetCtor *>(e))
        return e;
    // A bounded string target gets a truncation wrapper unless the source is a bounded string that
    // already fits. For example, String[10] into String[5] is truncated, while String[3] into
    // String[5] passes through. An unbounded string is always wrapped.
    if (t == TK::Str && to->maxLength &&
        !(f == TK::Str && from->maxLength && from->maxLength <= to->maxLength)) {
        auto *c = prog_.make<TruncStr>(e->pos, coerce(e, T(builtins().tString), pos));
        c->type = to;
        c->isConst = c->a->isConst;
        return fold(c);
    }
    // Bracketed lists become open arrays, dynamic arrays and "array of const".
    if (auto *sc = dynamic_cast<SetCtor *>(e);
        sc && (t == TK::OpenArray || t == TK::DArray || t == TK::ConstArray)) {
        auto *a = prog_.make<ArrayCtor>(e->pos);
        a->type = to;
        Type *elem = t == TK::ConstArray ? T(builtins().tVariant) : to->elem;
        // Each item is coerced to the element type, which is Variant for "array of const". A range
        // item lo..hi is rejected because an array has no ranges. The resulting ArrayCtor is not
        // folded.
        for (auto &[lo, hi] : sc->items) {
            if (hi)
                fail(QStringLiteral("Incompatible types"), hi->pos);
            a->items.push_back(coerce(lo, elem, lo->pos));
        }
        return a;
    }
    // Scalars, strings, class instances and nil can become Variants. Sets, arrays and class
    // references cannot.
    if (t == TK::Variant) {
        switch (f) {
        case TK::Int:
        case TK::Bool:
        case TK::Char:
        case TK::Enum:
        case TK::Real:
        case TK::Str:
        case TK::Class:
        case TK::Nil:
            return fold(conv(prog_, e, to, convToVariant));
        default:
            incompatible(to, from, pos);
        }
    }
    // Conversions out of a Variant are checked only at run time. If a constant fails to convert,
    // fold keeps the conversion node, so the error is raised only if that code runs.
    if (f == TK::Variant) {
        switch (t) {
        case TK::Int:
        case TK::Bool:
        case TK::Char:
        case TK::Enum:
        case TK::Real:
        case TK::Str:
        case TK::Class:
            return fold(conv(prog_, e, to, convFromVariant));
        default:
            incompatible(to, from, pos);
        }
    }
    // Booleans meet numbers and strings by the Variant rules (True is -1, 'True' is True).
    if ((f == TK::Bool && (t == TK::Int || t == TK::Real || t == TK::Str)) ||
        (t == TK::Bool && (f == TK::Int || f == TK::Real || f == TK::Str)))
        return fold(
            conv(prog_, e, to, f == TK::Bool && t == TK::Str ? convToStr : convFromVariant));
    // A flag or a set of flags becomes an Integer through its bits. An Integer becomes a set of
    // flags only when the target set is a flag set.
    if (t == TK::Int && flagSetOf(from))
        return fold(conv(prog_, e, to, flagsToInt));
    if (t == TK::Set && f == TK::Int && flagSetOf(to))
        return fold(conv(prog_, e, to, intToFlags));
    // A single flag given where its set type is wanted is wrapped in a one-item set constructor,
    // which keeps the flag's constness.
    if (t == TK::Set && f == TK::Enum && from->flagsOf && sameType(from, to->elem)) {
        auto *s = prog_.make<SetCtor>(e->pos); // one flag where a set of them is wanted
        s->items.push_back({e, nullptr});
        s->type = to;
        s->isConst = e->isConst;
        return s;
    }
    switch (t) {
    case TK::Int:
        if (f == TK::Int) {
            // Only constants are checked, and only against a target whose bounds are valid (lo <=
            // hi). A plain unranged Int64 is skipped. For example, 11 into a 1..10 subrange is an
            // error. The check folds e but returns the original e.
            if (e->isConst && to->lo <= to->hi) {
                auto *ce = dynamic_cast<ConstExpr *>(fold(e));
                if (ce && (ce->v.i < to->lo || ce->v.i > to->hi) &&
                    !(to->ik == IntK::S64 && !to->ranged))
                    fail(QStringLiteral("Constant expression violates subrange bounds"), pos);
            }
            return e;
        }
        // A Real is converted to an integer and a String is parsed as a number. A constant that
        // cannot be parsed stays an unfolded conversion, as handled in fold.
        if (f == TK::Real)
            return fold(conv(prog_, e, to, convRealToInt));
        if (f == TK::Str)
            return fold(conv(prog_, e, to, convStrToNum));
        break;
    case TK::Real:
        if (f == TK::Int) {
            Expr *c;
            // A local variable is read directly by its slot (OpL). Any other operand is evaluated
            // as an expression (OpE).
            if (auto *l = dynamic_cast<VarExpr<AccLocal> *>(e))
                c = prog_.make<IntToReal<OpL>>(e->pos, OpL{l->acc.k});
            else
                c = prog_.make<IntToReal<OpE>>(e->pos, OpE{e});
            c->type = to;
            c->isConst = e->isConst;
            return fold(c);
        }
        if (f == TK::Real) {
            // Real kinds that differ, such as a Date and a Double, need a RealToReal conversion.
            if (from->rk == to->rk)
                return e;
            auto *c = prog_.make<RealToReal>(e->pos, e);
            c->type = to;
            c->isConst = e->isConst;
            return fold(c);
        }
        if (f == TK::Str)
            return fold(conv(prog_, e, to, to->rk == RealK::Date ? convStrToDate : convStrToNum));
        break;
    case TK::Str:
        if (f == TK::Str)
            return e;
        if (f == TK::Char) {
            auto *c = prog_.make<CharToStr>(e->pos, e);
            c->type = to;
            c->isConst = e->isConst;
            return fold(c);
        }
        if (f == TK::Int || f == TK::Real)
            return fold(conv(prog_, e, to, convToStr));
        break;
    case TK::Char:
        if (f == TK::Char)
            return e;
        // Only a constant string that folds to exactly one character becomes a Char constant
        // holding that character's code. Anything else falls through to the incompatibility error.
        if (f == TK::Str && e->isConst) {
            auto *ce = dynamic_cast<ConstExpr *>(fold(e));
            const QString &s = ce ? strRef(ce->v) : QString();
            if (s.size() == 1)
                return constant(to, Value::integer(s[0].unicode()), e->pos);
        }
        break;
    case TK::Bool:
        if (f == TK::Bool)
            return e;
        break;
    case TK::Enum:
    case TK::Set:
    case TK::SArray:
    case TK::DArray:
        if (sameType(from, to))
            return e;
        // A set whose element type is Byte, or whose element kind matches the target's, is
        // accepted without any conversion node.
        if (t == TK::Set && f == TK::Set &&
            (from->elem == &builtins().tByte || from->elem->kind == to->elem->kind))
            return e;
        // nil assigned to a dynamic array becomes the empty array, a constant array value with
        // handle 0.
        if (t == TK::DArray && f == TK::Nil)
            return constant(to, Value(Tag::Array, 0), e->pos);
        break;
    case TK::OpenArray:
        // An open-array parameter accepts a static, dynamic or open array whose elements are the
        // same type.
        if ((f == TK::SArray || f == TK::DArray || f == TK::OpenArray) &&
            sameType(from->elem, to->elem))
            return e;
        break;
    case TK::ConstArray:
        if (f == TK::ConstArray)
            return e;
        break;
    case TK::Class:
        // nil becomes a null object constant. A subclass instance passes unchanged as its ancestor
        // because the inherits check allows it. Class references follow the same two rules.
        if (f == TK::Nil)
            return constant(to, Value(Tag::Obj, 0), e->pos);
        if (f == TK::Class && from->cls->inherits(to->cls))
            return e;
        break;
    case TK::ClassRef:
        if (f == TK::Nil)
            return constant(to, Value(Tag::ClassRef, 0), e->pos);
        if (f == TK::ClassRef && from->cls->inherits(to->cls))
            return e;
        break;
    default:
        break;
    }
    incompatible(to, from, pos);
}

// --- operators ---------------------------------------------------------------------------

// Builds N<L, R> with the cheapest operand access for a and b.
template <template <class, class> class N>
static Expr *operands(Program &p, Pos pos, Expr *a, Expr *b)
{
    // For example, "i + 1" with i a local builds N<OpL, OpC>, and "f(x) * y" with y a local builds
    // N<OpE, OpL>.
    auto local = [](Expr *e) { return dynamic_cast<VarExpr<AccLocal> *>(e); };
    auto cnst = [](Expr *e) { return dynamic_cast<ConstExpr *>(e); };
    auto withLeft = [&](auto l) -> Expr * {
        if (auto *v = local(b))
            return p.make<N<decltype(l), OpL>>(pos, l, OpL{v->acc.k});
        // OpC stores both the integer and the real field of the constant, so one operand type
        // serves integer and real nodes alike.
        if (auto *c = cnst(b))
            return p.make<N<decltype(l), OpC>>(pos, l, OpC{c->v.i, c->v.d});
        return p.make<N<decltype(l), OpE>>(pos, l, OpE{b});
    };
    if (auto *v = local(a))
        return withLeft(OpL{v->acc.k});
    // A constant on the left (1.0 / x, 100 - i) spares a call per evaluation too.
    if (auto *c = cnst(a))
        return withLeft(OpC{c->v.i, c->v.d});
    return withLeft(OpE{a});
}

// These adapters bind the extra template parameters so that each node family fits the
// two-parameter template that operands expects.
template <Op O, bool W> struct IntBinOf {
    template <class L, class R> using T = IntBin<O, W, L, R>;
};
template <Op O> struct IntCmpOf {
    template <class L, class R> using T = IntCmp<O, L, R>;
};
template <Op O> struct RealCmpOf {
    template <class L, class R> using T = RealCmp<O, L, R>;
};
template <Op O> struct RealBinOf {
    template <class L, class R> using T = RealBin<O, L, R>;
};

// w64 selects the 64-bit variant of the integer node.
template <Op O> static Expr *intBin(Program &p, Pos pos, Expr *a, Expr *b, bool w64)
{
    if (w64)
        return operands<IntBinOf<O, true>::template T>(p, pos, a, b);
    return operands<IntBinOf<O, false>::template T>(p, pos, a, b);
}
// Turns the run-time operator into a compile-time template argument. Any operator that is not Eq
// through Gt builds Ge, so callers pass comparisons only; binary does this by checking isCmp
// first.
template <template <Op> class N> static Expr *cmpNode(Program &p, Op op, Pos pos, Expr *a, Expr *b)
{
    switch (op) {
    case Op::Eq:
        return operands<N<Op::Eq>::template T>(p, pos, a, b);
    case Op::Ne:
        return operands<N<Op::Ne>::template T>(p, pos, a, b);
    case Op::Lt:
        return operands<N<Op::Lt>::template T>(p, pos, a, b);
    case Op::Le:
        return operands<N<Op::Le>::template T>(p, pos, a, b);
    case Op::Gt:
        return operands<N<Op::Gt>::template T>(p, pos, a, b);
    default:
        return operands<N<Op::Ge>::template T>(p, pos, a, b);
    }
}
// String comparisons always take both operands as general expressions and have no local or
// constant variants.
static Expr *strCmpNode(Program &p, Op op, Pos pos, Expr *a, Expr *b)
{
    switch (op) {
    case Op::Eq:
        return p.make<StrCmp<Op::Eq>>(pos, a, b);
    case Op::Ne:
        return p.make<StrCmp<Op::Ne>>(pos, a, b);
    case Op::Lt:
        return p.make<StrCmp<Op::Lt>>(pos, a, b);
    case Op::Le:
        return p.make<StrCmp<Op::Le>>(pos, a, b);
    case Op::Gt:
        return p.make<StrCmp<Op::Gt>>(pos, a, b);
    default:
        return p.make<StrCmp<Op::Ge>>(pos, a, b);
    }
}

static bool isCmp(Op op)
{
    // This relies on Eq through Ge being consecutive values of Op.
    return op >= Op::Eq && op <= Op::Ge;
}
static bool isWide(const Type *t)
{
    // Int64 and unsigned 32-bit values are both computed in 64 bits, because the unsigned range
    // does not fit a signed 32-bit integer.
    return t->ik == IntK::S64 || t->ik == IntK::U32;
}

// Types one binary operator and builds its node. The branches run in order, so flags and "in" are
// handled before Variants, and Variants before every typed rule. The finished node records its
// operator and converted operands and is then folded.
Expr *Compiler::binary(int opCode, Expr *a, Expr *b, Pos pos)
{
    const Builtins &B = builtins();
    Op op = Op(opCode);
    Type *ta = a->type, *tb = b->type;
    TK ka = ta->kind, kb = tb->kind;
    Expr *r = nullptr;
    auto bad = [&]() -> Expr * { incompatible(ta, tb, pos); };

    // Flags combine as the bits they are: "mbYes or mbNo" is the set [mbYes, mbNo], and with
    // an Integer they are Integers.
    if ((op == Op::Or || op == Op::And || op == Op::Add) && ka != TK::Variant &&
        kb != TK::Variant && (flagSetOf(ta) || flagSetOf(tb)) &&
        (op != Op::Add || ka == TK::Enum || kb == TK::Enum)) {
        // The flag set comes from whichever operand has one.
        Type *flags = flagSetOf(ta) ? flagSetOf(ta) : flagSetOf(tb);
        // With an Integer operand, both sides become Integers and the call is retried. For
        // example, "flags and 4" becomes an integer "and".
        if (ka == TK::Int || kb == TK::Int)
            return binary(opCode, coerce(a, T(B.tInteger), a->pos),
                          coerce(b, T(B.tInteger), b->pos), pos);
        // Otherwise both sides become the flag set and the call is retried: "and" becomes set
        // intersection (Mul), and "or" or "+" becomes union (Add). "+" enters this path only when
        // one side is a single flag, so plain set + set stays ordinary union.
        return binary(int(op == Op::And ? Op::Mul : Op::Add), coerce(a, flags, a->pos),
                      coerce(b, flags, b->pos), pos);
    }
    if (op == Op::In) {
        // The right operand must be a set. The left operand is made ordinal, so a Variant is
        // converted to Int64.
        if (kb != TK::Set)
            fail(QStringLiteral("Set type required"), b->pos);
        a = requireOrdinal(a);
        r = prog_.make<InSet>(pos, a, b);
        r->type = T(B.tBoolean);
    } else if (ka == TK::Variant || kb == TK::Variant) {
        // Sets and arrays never mix with Variants. Otherwise both sides become Variants and the
        // operator is resolved at run time, giving a Boolean for comparisons and a Variant for
        // everything else.
        if ((ka == TK::Set || kb == TK::Set) || (ta->isArray() || tb->isArray()))
            return bad();
        a = coerce(a, T(B.tVariant), a->pos);
        b = coerce(b, T(B.tVariant), b->pos);
        if (isCmp(op)) {
            r = prog_.make<VarCmp>(pos, op, a, b);
            r->type = T(B.tBoolean);
        } else {
            r = prog_.make<VarBin>(pos, op, a, b);
            r->type = T(B.tVariant);
        }
    } else if (isCmp(op)) {
        bool strA = ka == TK::Str || ka == TK::Char, strB = kb == TK::Str || kb == TK::Char;
        // Two integers compare as integers. A mixed numeric pair compares as Doubles, so "3 < 2.5"
        // converts 3 to 3.0.
        if (ka == TK::Int && kb == TK::Int) {
            r = cmpNode<IntCmpOf>(prog_, op, pos, a, b);
        } else if (ta->isNumeric() && tb->isNumeric()) {
            r = cmpNode<RealCmpOf>(prog_, op, pos, coerce(a, T(B.tDouble), pos),
                                   coerce(b, T(B.tDouble), pos));
        } else if (ka == TK::Char && kb == TK::Char) {
            r = cmpNode<IntCmpOf>(prog_, op, pos, a, b);
        } else if (strA && strB) {
            r = strCmpNode(prog_, op, pos, coerce(a, T(B.tString), pos),
                           coerce(b, T(B.tString), pos));
        } else if ((ka == TK::Bool && kb == TK::Bool) || (ka == TK::Enum && sameType(ta, tb))) {
            r = cmpNode<IntCmpOf>(prog_, op, pos, a, b);
        } else if ((ka == TK::Class || ka == TK::Nil || ka == TK::ClassRef || ka == TK::DArray) &&
                   (kb == TK::Class || kb == TK::Nil || kb == TK::ClassRef || kb == TK::DArray) &&
                   (op == Op::Eq || op == Op::Ne)) {
            r = prog_.make<ObjCmp>(pos, a, b, op == Op::Eq);
        } else if (ka == TK::Set && kb == TK::Set && op != Op::Lt && op != Op::Gt) {
            r = prog_.make<SetBin>(pos, op, a, b);
        } else {
            return bad();
        }
        r->type = T(B.tBoolean);
    } else if (op == Op::And || op == Op::Or || op == Op::Xor) {
        if (ka == TK::Bool && kb == TK::Bool) {
            if (op == Op::And)
                r = prog_.make<BoolAnd>(pos, a, b);
            else if (op == Op::Or)
                r = prog_.make<BoolOr>(pos, a, b);
            else
                r = prog_.make<BoolXor>(pos, a, b);
            r->type = T(B.tBoolean);
        } else if (ka == TK::Int && kb == TK::Int) {
            // The result is Int64 if either side is wide, so Integer and Int64 give Int64.
            // Otherwise the result is Integer.
            bool w = isWide(ta) || isWide(tb);
            r = op == Op::And  ? intBin<Op::And>(prog_, pos, a, b, w)
                : op == Op::Or ? intBin<Op::Or>(prog_, pos, a, b, w)
                               : intBin<Op::Xor>(prog_, pos, a, b, w);
            r->type = w ? T(B.tInt64) : T(B.tInteger);
        } else {
            return bad();
        }
    } else if (op == Op::Add && (ka == TK::Str || ka == TK::Char) &&
               (kb == TK::Str || kb == TK::Char)) {
        // A non-constant concatenation on the left is extended in place rather than nested, so a +
        // b + c + d becomes one node with four parts. A constant one is wrapped as a single part
        // instead.
        auto *c = dynamic_cast<ConcatExpr *>(a);
        if (!c || c->isConst) {
            c = prog_.make<ConcatExpr>(pos);
            c->parts.push_back(coerce(a, T(B.tString), pos));
            c->isConst = a->isConst;
        }
        c->parts.push_back(coerce(b, T(B.tString), pos));
        // The concatenation stays constant only while every part is constant.
        c->isConst = c->isConst && b->isConst;
        c->type = T(B.tString);
        r = c;
    } else if (ka == TK::Set && kb == TK::Set &&
               (op == Op::Add || op == Op::Sub || op == Op::Mul)) {
        r = prog_.make<SetBin>(pos, op, a, b);
        // The result takes the type of the operand whose elements are not Byte. For example, a
        // Byte-element set plus a set of an enumeration gives the enumeration's set type.
        r->type = ta->elem == &B.tByte ? tb : ta;
    } else if (op == Op::IDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr) {
        // div, mod, shl and shr accept only integer operands.
        if (ka != TK::Int || kb != TK::Int)
            return bad();
        bool w = isWide(ta) || isWide(tb);
        r = op == Op::IDiv  ? intBin<Op::IDiv>(prog_, pos, a, b, w)
            : op == Op::Mod ? intBin<Op::Mod>(prog_, pos, a, b, w)
            : op == Op::Shl ? intBin<Op::Shl>(prog_, pos, a, b, w)
                            : intBin<Op::Shr>(prog_, pos, a, b, w);
        r->type = w ? T(B.tInt64) : T(B.tInteger);
    } else if (ta->isNumeric() && tb->isNumeric()) {
        // Integer with integer stays integer for +, - and *. "/" or any Real operand computes in
        // Double, so 7 / 2 gives 3.5.
        if (ka == TK::Int && kb == TK::Int && op != Op::Div) {
            bool w = isWide(ta) || isWide(tb);
            r = op == Op::Add   ? intBin<Op::Add>(prog_, pos, a, b, w)
                : op == Op::Sub ? intBin<Op::Sub>(prog_, pos, a, b, w)
                                : intBin<Op::Mul>(prog_, pos, a, b, w);
            r->type = w ? T(B.tInt64) : T(B.tInteger);
        } else {
            a = coerce(a, T(B.tDouble), pos);
            b = coerce(b, T(B.tDouble), pos);
            switch (op) {
            case Op::Add:
                r = operands<RealBinOf<Op::Add>::T>(prog_, pos, a, b);
                break;
            case Op::Sub:
                r = operands<RealBinOf<Op::Sub>::T>(prog_, pos, a, b);
                break;
            case Op::Mul:
                r = operands<RealBinOf<Op::Mul>::T>(prog_, pos, a, b);
                break;
            default:
                r = operands<RealBinOf<Op::Div>::T>(prog_, pos, a, b);
                break;
            }
            r->type = T(B.tDouble);
        }
    } else {
        return bad();
    }
    // The node is constant only if both converted operands are constant.
    r->isConst = a->isConst && b->isConst;
    r->binOp = uint8_t(op);
    r->binA = a;
    r->binB = b;
    return fold(r);
}

// --- precedence levels -------------------------------------------------------------------

Expr *Compiler::parseExpr()
{
    // Depth is counted here and in parseFactor. The Unnest destructor decrements it on every exit,
    // including a thrown compile error, so the counter stays balanced.
    if (++nesting_ > 200)
        failHere(QStringLiteral("Expression too complex"));
    struct Unnest {
        int &n;
        ~Unnest() { --n; }
    } un{nesting_};
    Expr *a = parseSimple();
    // The loop makes the level left-associative: "a = b = c" is parsed as "(a = b) = c".
    for (;;) {
        Pos pos = tok().pos;
        Op op;
        if (isSym("="))
            op = Op::Eq;
        else if (isSym("<>"))
            op = Op::Ne;
        else if (isSym("<"))
            op = Op::Lt;
        else if (isSym("<="))
            op = Op::Le;
        else if (isSym(">"))
            op = Op::Gt;
        else if (isSym(">="))
            op = Op::Ge;
        else if (isKw("in"))
            op = Op::In;
        else if (isKw("is")) {
            // "is" consumes a class type name. The left operand must be a class instance or a
            // Variant, and the result is a Boolean node that is not folded.
            next();
            Pos tp = tok().pos;
            QString n = expectIdent();
            Type *t = findType(n.toLower());
            if (!t || t->kind != TK::Class)
                fail(QStringLiteral("Class type expected"), tp);
            if (a->type->kind != TK::Class && a->type->kind != TK::Variant)
                fail(QStringLiteral("Operator not applicable to this operand type"), pos);
            a = prog_.make<IsExpr>(pos, a, t->cls);
            a->type = T(builtins().tBoolean);
            continue;
        } else
            return a;
        next();
        a = binary(int(op), a, parseSimple(), pos);
    }
}

// The additive level, left-associative over terms, so 1 - 2 - 3 gives (1 - 2) - 3 = -4.
Expr *Compiler::parseSimple()
{
    Expr *a = parseTerm();
    for (;;) {
        Pos pos = tok().pos;
        Op op;
        if (isSym("+"))
            op = Op::Add;
        else if (isSym("-"))
            op = Op::Sub;
        else if (isKw("or"))
            op = Op::Or;
        else if (isKw("xor"))
            op = Op::Xor;
        else
            return a;
        next();
        a = binary(int(op), a, parseTerm(), pos);
    }
}

// The multiplicative level, left-associative over factors.
Expr *Compiler::parseTerm()
{
    Expr *a = parseFactor();
    for (;;) {
        Pos pos = tok().pos;
        Op op;
        if (isSym("*"))
            op = Op::Mul;
        else if (isSym("/"))
            op = Op::Div;
        else if (isKw("div"))
            op = Op::IDiv;
        else if (isKw("mod"))
            op = Op::Mod;
        else if (isKw("and"))
            op = Op::And;
        else if (isKw("shl"))
            op = Op::Shl;
        else if (isKw("shr"))
            op = Op::Shr;
        else if (isKw("as")) {
            next();
            Pos tp = tok().pos;
            QString n = expectIdent();
            Type *t = findType(n.toLower());
            if (!t || t->kind != TK::Class)
                fail(QStringLiteral("Class type expected"), tp);
            // A Variant is first converted to the type of builtins().tobject so that the class
            // check below can accept it. The cast result is typed as the named class.
            if (a->type->kind == TK::Variant)
                a = coerce(a, builtins().tobject->type, pos);
            if (a->type->kind != TK::Class)
                fail(QStringLiteral("Operator not applicable to this operand type"), pos);
            a = prog_.make<AsExpr>(pos, a, t->cls);
            a->type = t;
            continue;
        } else
            return a;
        next();
        a = binary(int(op), a, parseFactor(), pos);
    }
}

Expr *Compiler::parseFactor()
{
    // Unary operators call parseFactor directly without passing through parseExpr, so depth must
    // also be counted here to bound chains like "- - - x".
    if (++nesting_ > 200)
        failHere(QStringLiteral("Expression too complex"));
    struct Unnest {
        int &n;
        ~Unnest() { --n; }
    } un{nesting_};
    const Builtins &B = builtins();
    Pos pos = tok().pos;
    switch (tok().type) {
    case TT::Int: {
        Token t = next();
        // Integer literals that fit in 32 bits are Integer, and larger ones are Int64. For
        // example, 3000000000 becomes an Int64 constant.
        bool small = t.ival >= INT32_MIN && t.ival <= INT32_MAX;
        return constant(small ? T(B.tInteger) : T(B.tInt64),
                        small ? Value::integer(t.ival) : Value::int64(t.ival), pos);
    }
    case TT::Real:
        return constant(T(B.tDouble), Value::real(next().rval), pos);
    case TT::Str: {
        Token t = next();
        // A one-character literal becomes a Char holding its code and takes no suffixes. Longer
        // literals are Strings, passed on to parseSuffixes.
        if (t.text.size() == 1)
            return constant(T(B.tChar), Value::integer(t.text[0].unicode()), pos);
        return parseSuffixes(constant(T(B.tString), Value::string(t.text), pos));
    }
    case TT::End:
        failHere(QStringLiteral("Expression expected"));
    default:
        break;
    }
    if (acceptSym("(")) {
        Expr *e = parseExpr();
        expectSym(")");
        return parseSuffixes(e);
    }
    if (isSym("["))
        return parseSetCtor();
    // On a Boolean, "not" is logical. On an Integer it is a bitwise complement, with narrow
    // integers typed Integer. On a Variant it is resolved at run time.
    if (acceptKw("not")) {
        Expr *a = parseFactor();
        Expr *r;
        if (a->type->kind == TK::Bool)
            r = prog_.make<BoolNot>(pos, a);
        else if (a->type->kind == TK::Int)
            r = isWide(a->type) ? static_cast<Expr *>(prog_.make<IntUnary<true>>(pos, a, false))
                                : prog_.make<IntUnary<false>>(pos, a, false);
        else if (a->type->kind == TK::Variant)
            r = prog_.make<VarUnary>(pos, Op::Not, a);
        else
            fail(QStringLiteral("Operator not applicable to this operand type"), pos);
        r->type = a->type->kind == TK::Int && !isWide(a->type) ? T(B.tInteger) : a->type;
        r->isConst = a->isConst;
        return fold(r);
    }
    // The unary sign binds to a single factor, so "-2 * 3" is (-2) * 3. Unary plus only checks the
    // type and returns the operand without adding a node.
    if (isSym("-") || isSym("+")) {
        bool neg = next().text == "-";
        Expr *a = parseFactor();
        if (!a->type->isNumeric() && a->type->kind != TK::Variant)
            fail(QStringLiteral("Operator not applicable to this operand type"), pos);
        if (!neg)
            return a;
        Expr *r;
        if (a->type->kind == TK::Int)
            r = isWide(a->type) ? static_cast<Expr *>(prog_.make<IntUnary<true>>(pos, a, true))
                                : prog_.make<IntUnary<false>>(pos, a, true);
        else if (a->type->kind == TK::Real)
            r = prog_.make<RealNeg>(pos, a);
        else
            r = prog_.make<VarUnary>(pos, Op::Neg, a);
        r->type = a->type->kind == TK::Int && !isWide(a->type) ? T(B.tInteger) : a->type;
        r->isConst = a->isConst;
        return fold(r);
    }
    // nil is typed Nil with a null object value. coerce later turns it into a null of the class,
    // class-reference or dynamic-array type that is wanted.
    if (acceptKw("nil"))
        return constant(T(B.tNil), Value(Tag::Obj, 0), pos);
    if (tok().type == TT::Ident && !isReserved(tok().lower))
        return parseDesignator(false);
    failHere(QStringLiteral("Expression expected"));
}

// Parses a bracketed list of items, each either lo or lo..hi, and types it as a set or as "array
// of const". The constructor stays constant while every bound is constant.
Expr *Compiler::parseSetCtor()
{
    Pos pos = next().pos;
    auto *s = prog_.make<SetCtor>(pos);
    s->isConst = true;
    Type *elem = nullptr;
    bool ordinal = true;
    if (!isSym("]")) {
        do {
            Expr *lo = parseExpr();
            Expr *hi = nullptr;
            if (acceptSym(".."))
                hi = parseExpr();
            if (!lo->type->isOrdinal() || (hi && !hi->type->isOrdinal()))
                ordinal = false;
            // The first item fixes the element type, and the rest are checked only by kind. So [1,
            // 3000000000] is a set whose element type is Integer.
            if (!elem)
                elem = lo->type;
            else if (elem->kind != lo->type->kind)
                ordinal = false;
            s->isConst = s->isConst && lo->isConst && (!hi || hi->isConst);
            s->items.push_back({lo, hi});
        } while (acceptSym(","));
    }
    expectSym("]");
    // An empty "[]" gets the generic set type. Ordinal items of one kind get a fresh set type, so
    // [1..3, 5] is a set of Integer. A mixed list such as [1, 'a'] becomes a non-constant "array
    // of const".
    if (!elem) {
        s->type = T(builtins().tSetAny);
    } else if (ordinal) {
        Type *t = prog_.newType(TK::Set);
        t->elem = elem;
        s->type = t;
    } else {
        s->type = T(builtins().tConstArray); // only usable as an array argument
        s->isConst = false;
        return s;
    }
    return s;
}

// Builds a string form of e for display. Booleans give 'TRUE' or 'FALSE', unlike coerce's
// conversion. Variants use the lenient conversion. These nodes inherit e's constness but are not
// folded here.
Expr *Compiler::toStringExpr(Expr *e, Pos pos)
{
    switch (e->type->kind) {
    case TK::Bool: {
        auto fn = [](const Value &v, const Type *, const Type *) {
            return Value::string(v.i ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        };
        return conv(prog_, e, T(builtins().tString), fn);
    }
    case TK::Variant: {
        auto fn = [](const Value &v, const Type *, const Type *) {
            return Value::string(varToStrLenient(v));
        };
        return conv(prog_, e, T(builtins().tString), fn);
    }
    case TK::Enum: {
        auto fn = [](const Value &v, const Type *from, const Type *) {
            // An ordinal inside the name list gives its name. Any other ordinal gives its decimal
            // number.
            return Value::string(v.i >= 0 && v.i < from->enumNames.size()
                                     ? from->enumNames[int(v.i)]
                                     : QString::number(v.i));
        };
        return conv(prog_, e, T(builtins().tString), fn);
    }
    default:
        // All other types follow the ordinary string conversion rules in coerce.
        return coerce(e, T(builtins().tString), pos);
    }
}

} // namespace pascal
