// Operators on Variants, following Delphi: strings meeting numbers become numbers, Null
// propagates through arithmetic, Unassigned acts as zero or the empty string.
#include "convert.h"
#include "nodes.h"

namespace pascal
{

// Bool counts as an integer kind here, so mixed Bool and Int operands stay on the integer path;
// the comparison code excludes Bool on its own.
static bool isIntTag(Tag t)
{
    return t == Tag::Int || t == Tag::Int64 || t == Tag::Bool;
}

// Picks the narrowest tag that holds the value: 2147483647 stays Int, while 2147483648 becomes
// Int64.
static Value intResult(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX ? Value::integer(v) : Value::int64(v);
}

// Objects, arrays, sets and class references take part in no arithmetic. Both operands are checked
// before Null is looked at, so Null combined with an object still raises.
static void needOperable(const Value &v)
{
    if (v.tag == Tag::Obj || v.tag == Tag::Array || v.tag == Tag::Set || v.tag == Tag::ClassRef)
        raiseError(QStringLiteral("Invalid variant operation"), "EVariantInvalidOpError");
}

// Rules are tried in a fixed order: Null, string concatenation, Boolean logic, integer-only
// operators, integer arithmetic, then floating point. An earlier rule wins, so '1' + '2'
// concatenates to '12' while '1' - '2' falls through to the real path.
Value variantBinary(Op op, const Value &a0, const Value &b0)
{
    // Var parameters arrive as Ref cells; dereferencing first makes every tag test below see the
    // caller's value.
    const Value &a = a0.deref(), &b = b0.deref();
    needOperable(a);
    needOperable(b);
    if (a.tag == Tag::Null || b.tag == Tag::Null)
        return Value::null();
    Tag ta = a.tag, tb = b.tag;
    // Concatenation needs both sides to be Str or Unassigned and at least one to be Str. Two
    // Unassigned operands reach the integer path instead and add to Int 0.
    if (op == Op::Add && (ta == Tag::Str || ta == Tag::Unassigned) &&
        (tb == Tag::Str || tb == Tag::Unassigned) && (ta == Tag::Str || tb == Tag::Str))
        return Value::string(strRef(a) + strRef(b));
    // Only two Booleans give a Boolean result here; a Bool mixed with a number goes on to the
    // bitwise integer path below.
    if ((op == Op::And || op == Op::Or || op == Op::Xor) && ta == Tag::Bool && tb == Tag::Bool) {
        bool x = a.i, y = b.i;
        return Value::boolean(op == Op::And ? x && y : op == Op::Or ? x || y : x != y);
    }
    // Unassigned joins the integer path because its payload is zero.
    bool ints = (isIntTag(ta) || ta == Tag::Unassigned) && (isIntTag(tb) || tb == Tag::Unassigned);
    switch (op) {
    case Op::IDiv:
    case Op::Mod:
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Shl:
    case Op::Shr: {
        // These operators always work on integers converted by varToInt, whatever the operand tags
        // are.
        int64_t x = varToInt(a), y = varToInt(b);
        switch (op) {
        case Op::IDiv:
        case Op::Mod:
            if (y == 0)
                raiseError(QStringLiteral("Division by zero"), "EDivByZero");
            // Divisor -1 is handled on its own, because INT64_MIN / -1 would overflow. The
            // negation is done in unsigned arithmetic and wraps, and x mod -1 is always 0.
            if (y == -1)
                return intResult(op == Op::IDiv ? int64_t(0 - uint64_t(x)) : 0);
            return intResult(op == Op::IDiv ? x / y : x % y);
        case Op::And:
            return intResult(x & y);
        case Op::Or:
            return intResult(x | y);
        case Op::Xor:
            return intResult(x ^ y);
        case Op::Shl:
            // The count is masked to 0..63, and the shift is done unsigned, so Shr is logical: -1
            // shr 60 gives 15.
            return intResult(int64_t(uint64_t(x) << (y & 63)));
        default:
            return intResult(int64_t(uint64_t(x) >> (y & 63)));
        }
    }
    default:
        break;
    }
    // Add, Sub and Mul on integers wrap in 64-bit unsigned arithmetic rather than fail; Div always
    // takes the real path.
    if (ints && op != Op::Div) {
        uint64_t x = uint64_t(a.i), y = uint64_t(b.i);
        if (ta == Tag::Bool)
            x = a.i ? uint64_t(-1) : 0;
        if (tb == Tag::Bool)
            y = b.i ? uint64_t(-1) : 0;
        switch (op) {
        case Op::Add:
            return intResult(int64_t(x + y));
        case Op::Sub:
            return intResult(int64_t(x - y));
        case Op::Mul:
            return intResult(int64_t(x * y));
        default:
            break;
        }
    }
    double x = varToReal(a), y = varToReal(b);
    Tag rt = Tag::Real;
    // Date plus anything stays a Date, and Date minus a non-Date stays a Date, but Date minus Date
    // gives a Real. Otherwise, Currency on either side makes the result Currency unless the
    // operator is Div.
    if (ta == Tag::Date || tb == Tag::Date)
        rt = (op == Op::Add || (op == Op::Sub && !(ta == Tag::Date && tb == Tag::Date)))
                 ? Tag::Date
                 : Tag::Real;
    else if ((ta == Tag::Currency || tb == Tag::Currency) && op != Op::Div)
        rt = Tag::Currency;
    Pos at = currentCtx ? currentCtx->pos : Pos{};
    switch (op) {
    case Op::Add:
        return Value::real(realChecked(at, x + y, x, y), rt);
    case Op::Sub:
        return Value::real(realChecked(at, x - y, x, y), rt);
    case Op::Mul:
        return Value::real(realChecked(at, x * y, x, y), rt);
    case Op::Div:
        // 0 / 0 raises EInvalidOp; any other value divided by zero, such as 1 / 0, raises
        // EZeroDivide.
        if (y == 0) {
            if (x == 0)
                raiseError(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
            raiseError(QStringLiteral("Floating point division by zero"), "EZeroDivide");
        }
        // The quotient is always tagged Real, even for Currency or Date operands.
        return Value::real(realChecked(at, x / y, x, y));
    // Any operator not handled above, such as a comparison, ends here.
    default:
        raiseError(QStringLiteral("Invalid variant operation"), "EVariantInvalidOpError");
    }
}

// Null passes through unchanged. Not is logical on a Bool and bitwise on anything else, so not 5
// gives -6.
Value variantUnary(Op op, const Value &a0)
{
    const Value &a = a0.deref();
    needOperable(a);
    if (a.tag == Tag::Null)
        return a;
    if (op == Op::Not) {
        if (a.tag == Tag::Bool)
            return Value::boolean(!a.i);
        return intResult(~varToInt(a));
    }
    // Int and Int64 are negated in unsigned arithmetic, so INT64_MIN wraps instead of overflowing.
    // Currency and Date keep their tag, and everything else, Bool included, becomes Real.
    if (isIntTag(a.tag) && a.tag != Tag::Bool)
        return intResult(int64_t(0 - uint64_t(a.i)));
    Tag t = a.tag == Tag::Currency || a.tag == Tag::Date ? a.tag : Tag::Real;
    return Value::real(-varToReal(a), t);
}

// Objects and class references compare by identity and allow only = and <>. This test runs before
// needOperable, which would reject them.
bool variantCompare(Op op, const Value &a0, const Value &b0)
{
    const Value &a = a0.deref(), &b = b0.deref();
    int c;
    if (a.tag == Tag::Obj || b.tag == Tag::Obj || a.tag == Tag::ClassRef ||
        b.tag == Tag::ClassRef) {
        bool same = a.tag == b.tag && a.h == b.h;
        if (op == Op::Eq)
            return same;
        if (op == Op::Ne)
            return !same;
        raiseError(QStringLiteral("Invalid variant operation"), "EVariantInvalidOpError");
    }
    needOperable(a);
    needOperable(b);
    if (a.tag == Tag::Null || b.tag == Tag::Null) {
        // Null equals only Null and sorts before everything else.
        c = (a.tag == Tag::Null ? 0 : 1) - (b.tag == Tag::Null ? 0 : 1);
    } else if ((a.tag == Tag::Str || a.tag == Tag::Unassigned) &&
               (b.tag == Tag::Str || b.tag == Tag::Unassigned)) {
        // Compares UTF-16 code units case-sensitively, with Unassigned reading as the empty
        // string.
        c = QString::compare(strRef(a), strRef(b), Qt::CaseSensitive);
    } else if (isIntTag(a.tag) && isIntTag(b.tag) && a.tag != Tag::Bool && b.tag != Tag::Bool) {
        // Int and Int64 compare on their 64-bit payloads, so large values lose no precision to a
        // double.
        c = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    } else if (a.tag == Tag::Bool && b.tag == Tag::Bool) {
        c = int(a.i != 0) - int(b.i != 0);
    } else if (a.tag == Tag::Bool || b.tag == Tag::Bool) {
        // A Bool against any other kind compares both sides as booleans.
        bool x = varToBool(a), y = varToBool(b);
        c = int(x) - int(y);
    } else {
        double x = varToReal(a), y = varToReal(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    default:
        return c >= 0;
    }
}

// The left side decides first: a Boolean False under And, or True under Or, returns at once and
// the right side is never evaluated. A non-Boolean left side always evaluates both sides.
Value VarBin::eval(Frame &f)
{
    Value x = a->eval(f);
    if (op == Op::And || op == Op::Or) {
        // Short-circuit when the left side decides a boolean result.
        const Value &xv = x.deref();
        if (xv.tag == Tag::Bool && (op == Op::And ? !xv.i : xv.i))
            return Value::boolean(xv.i);
    }
    Value y = b->eval(f);
    // Sets this node's position only after both operands were evaluated, so errors in the operands
    // keep their own positions.
    PosScope at(*f.ctx, pos);
    return variantBinary(op, x, y);
}

// Left then right are always both evaluated; the Boolean result is returned as 0 or 1.
int64_t VarCmp::evalInt(Frame &f)
{
    Value x = a->eval(f);
    Value y = b->eval(f);
    PosScope at(*f.ctx, pos);
    return variantCompare(op, x, y);
}

Value VarUnary::eval(Frame &f)
{
    Value v = a->eval(f);
    PosScope at(*f.ctx, pos);
    return variantUnary(op, v);
}

} // namespace pascal
