// Built-in types and classes, default values and run-time error helpers.
#include "convert.h"
#include "host_registry.h"
#include "lib.h"
#include "nodes.h"

#include <chrono>
#include <mutex>

namespace pascal
{

// The context of the current thread, used by raiseError for the error position; when it is null
// the position is left empty.
thread_local Ctx *currentCtx = nullptr;

static void initType(Type &t, TK k, const char *name)
{
    t.kind = k;
    t.name = QString::fromLatin1(name);
}
static void initInt(Type &t, IntK k, const char *name, int64_t lo, int64_t hi)
{
    initType(t, TK::Int, name);
    t.ik = k;
    t.lo = lo;
    t.hi = hi;
}
static void initReal(Type &t, RealK k, const char *name)
{
    initType(t, TK::Real, name);
    t.rk = k;
}

static Routine *sig(Builtins &b, std::vector<Param> params, Type *ret)
{
    // Signatures are owned by Builtins through unique_ptr, so the returned pointer stays valid
    // while the vector grows.
    auto r = std::make_unique<Routine>();
    r->params = std::move(params);
    r->ret = ret;
    r->defined = true;
    b.sigs.push_back(std::move(r));
    return b.sigs.back().get();
}

static Param param(const char *name, Type *t, ParamMode m = ParamMode::Const)
{
    Param p;
    p.name = QString::fromLatin1(name);
    p.type = t;
    p.mode = m;
    return p;
}

static ClassInfo *addClass(Builtins &b, const char *name, ClassInfo *parent)
{
    // Each class gets two types, one for instances and one for class references, both owned by
    // Builtins; fieldCount starts at the parent's so a subclass's fields follow the inherited
    // ones.
    auto c = std::make_unique<ClassInfo>();
    c->name = QString::fromLatin1(name);
    c->parent = parent;
    c->fieldCount = parent ? parent->fieldCount : 0;
    auto t = std::make_unique<Type>();
    initType(*t, TK::Class, name);
    t->cls = c.get();
    c->type = t.get();
    auto rt = std::make_unique<Type>();
    initType(*rt, TK::ClassRef, name);
    rt->cls = c.get();
    c->refType = rt.get();
    b.ownedTypes.push_back(std::move(t));
    b.ownedTypes.push_back(std::move(rt));
    b.classes.push_back(std::move(c));
    return b.classes.back().get();
}

static void addMember(ClassInfo *c, const char *name, MemberKind k, Routine *s, NativeFn fn,
                      Type *propType = nullptr, NativeFn setter = {})
{
    auto m = std::make_unique<Member>();
    m->name = QString::fromLatin1(name);
    m->kind = k;
    m->sig = s;
    m->fn = std::move(fn);
    m->propType = propType;
    m->setter = std::move(setter);
    c->members.push_back(std::move(m));
}

static Builtins *makeBuiltins()
{
    // Builds the built-in types and the class tree once; builtins() holds the result for the rest
    // of the process.
    auto *b = new Builtins;
    initType(b->tVoid, TK::Void, "untyped");
    initInt(b->tInteger, IntK::S32, "Integer", INT32_MIN, INT32_MAX);
    initInt(b->tInt64, IntK::S64, "Int64", INT64_MIN, INT64_MAX);
    initInt(b->tByte, IntK::U8, "Byte", 0, 255);
    initInt(b->tWord, IntK::U16, "Word", 0, 65535);
    // tagFor gives U32 the Int64 tag, the same as S64.
    initInt(b->tCardinal, IntK::U32, "Cardinal", 0, UINT32_MAX);
    initInt(b->tShortInt, IntK::S8, "ShortInt", -128, 127);
    initInt(b->tSmallInt, IntK::S16, "SmallInt", -32768, 32767);
    initType(b->tBoolean, TK::Bool, "Boolean");
    b->tBoolean.lo = 0;
    b->tBoolean.hi = 1;
    b->tBoolean.enumNames = {"False", "True"};
    initType(b->tChar, TK::Char, "Char");
    b->tChar.lo = 0;
    b->tChar.hi = 65535;
    initType(b->tString, TK::Str, "String");
    initReal(b->tDouble, RealK::Double, "Double");
    initReal(b->tSingle, RealK::Single, "Single");
    initReal(b->tCurrency, RealK::Currency, "Currency");
    initReal(b->tDateTime, RealK::Date, "TDateTime");
    initType(b->tVariant, TK::Variant, "Variant");
    initType(b->tNil, TK::Nil, "Pointer");
    initType(b->tConstArray, TK::ConstArray, "array of const");
    initType(b->tSetAny, TK::Set, "Set");
    // The untyped set uses Byte as its element type.
    b->tSetAny.elem = &b->tByte;

    ClassInfo *obj = addClass(*b, "TObject", nullptr);
    b->tobject = obj;
    addMember(obj, "Create", MemberKind::Constructor, sig(*b, {}, nullptr), [](NativeCall &) {});
    addMember(obj, "Free", MemberKind::Method, sig(*b, {}, nullptr),
              [](NativeCall &c) { objOf(c.self)->free(); });
    addMember(obj, "Destroy", MemberKind::Method, sig(*b, {}, nullptr),
              [](NativeCall &c) { objOf(c.self)->free(); });
    addMember(obj, "ClassName", MemberKind::Method, sig(*b, {}, &b->tString),
              [](NativeCall &c) { c.result = Value::string(objOf(c.self)->cls->name); });

    ClassInfo *exc = addClass(*b, "Exception", obj);
    b->exception = exc;
    // Field 0 holds the message, used by Create, CreateFmt and the Message property. Every class
    // added below is created after this line and so inherits a field count of 1.
    exc->fieldCount = 1;
    addMember(exc, "Create", MemberKind::Constructor, sig(*b, {param("Msg", &b->tString)}, nullptr),
              [](NativeCall &c) { objOf(c.self)->fields[0] = c.arg(0); });
    addMember(exc, "CreateFmt", MemberKind::Constructor,
              sig(*b, {param("Msg", &b->tString), param("Args", &b->tConstArray)}, nullptr),
              [](NativeCall &c) {
                  objOf(c.self)->fields[0] = Value::string(formatString(c.s(0), c.arg(1)));
              });
    addMember(
        exc, "Message", MemberKind::Property, nullptr,
        [](NativeCall &c) { c.result = objOf(c.self)->fields[0]; }, &b->tString,
        [](NativeCall &c) { objOf(c.self)->fields[0] = c.arg(0); });

    const char *direct[] = {"EConvertError",    "EMathError",       "EIntError",
                            "EVariantError",    "EStackOverflow",   "EInvalidCast",
                            "EAccessViolation", "EOutOfMemory",     "EAbort",
                            "EListError",       "EAssertionFailed", "EInvalidOperation",
                            "EInvalidPointer",  "EExternal"};
    for (const char *n : direct)
        addClass(*b, n, exc);
    // Looks up the parent by exact name among the classes made so far, so a parent must be added
    // before its children; an unknown parent adds nothing.
    auto sub = [b](const char *n, const char *parent) {
        for (const auto &c : b->classes)
            if (c->name == QLatin1String(parent)) {
                addClass(*b, n, c.get());
                return;
            }
    };
    sub("EDivByZero", "EIntError");
    sub("ERangeError", "EIntError");
    sub("EIntOverflow", "EIntError");
    sub("EInvalidArgument", "EMathError");
    sub("EZeroDivide", "EMathError");
    sub("EInvalidOp", "EMathError");
    sub("EOverflow", "EMathError");
    sub("EUnderflow", "EMathError");
    sub("EVariantTypeCastError", "EVariantError");
    sub("EVariantInvalidOpError", "EVariantError");
    return b;
}

const Builtins &builtins()
{
    static Builtins *b = nullptr;
    static std::once_flag once;
    // call_once makes the first call build the tables exactly once, even when several threads call
    // at the same time.
    std::call_once(once, [] { b = makeBuiltins(); });
    return *b;
}

ClassInfo *builtinClass(const QString &name)
{
    const Builtins &b = builtins();
    // Linear, case-insensitive search that returns the first match, or null when no class has that
    // name.
    for (const auto &c : b.classes)
        if (c->name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

Value makeException(ClassInfo *cls, const QString &message)
{
    ObjInst *o = cls->host ? new HostObj : new ObjInst;
    o->cls = cls;
    // At least one field is allocated even for a class with a field count of 0, so field 0 can
    // always hold the message.
    o->fields.resize(std::max(1, cls->fieldCount));
    o->fields[0] = Value::string(message);
    return Value::heap(Tag::Obj, o);
}

QString exceptionMessage(const Value &exc)
{
    // A value that is not a live object gives "Exception"; an object whose class does not inherit
    // from Exception gives "Exception of class" followed by its class name.
    if (exc.tag != Tag::Obj || !exc.h)
        return QStringLiteral("Exception");
    ObjInst *o = objOf(exc);
    if (o->cls->inherits(builtins().exception) && !o->fields.empty())
        return strRef(o->fields[0]);
    return QStringLiteral("Exception of class %1").arg(o->cls->name);
}

static ClassInfo *classOrException(const char *name)
{
    ClassInfo *c = builtinClass(QString::fromLatin1(name));
    // An unknown class name falls back to Exception itself.
    return c ? c : builtins().exception;
}

void raiseError(const QString &message, const char *className)
{
    throw ScriptError{makeException(classOrException(className), message),
                      currentCtx ? currentCtx->pos : Pos{}};
}

void raiseAt(Pos pos, const QString &message, const char *className)
{
    throw ScriptError{makeException(classOrException(className), message), pos};
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Ctx::refill()
{
    // Each stop is thrown as HardStop, not ScriptError, so TryExcept does not catch it.
    if (stepsLeft <= 0)
        throw HardStop{QStringLiteral("Step limit exceeded")};
    if (deadlineMs && steadyMs() >= deadlineMs)
        throw HardStop{QStringLiteral("Time limit exceeded")};
    // With a time limit the clock is read every few thousand steps.
    int64_t take = std::min<int64_t>(deadlineMs ? 4096 : INT64_MAX, stepsLeft);
    stepsLeft -= take;
    budget = take - 1;
}

void checkStringLength(Ctx &ctx, int64_t n)
{
    // One string, and all live strings together (with some room), stay within the limit.
    if (n > ctx.limits.maxStringLength || n < 0 ||
        liveStringUnits + n > 4 * ctx.limits.maxStringLength)
        raiseError(QStringLiteral("Out of memory"), "EOutOfMemory");
}

void divByZero(Pos p)
{
    raiseAt(p, QStringLiteral("Division by zero"), "EDivByZero");
}

void realError(Pos p, double x, double)
{
    // A zero or NaN x gives EInvalidOp and any other x gives EZeroDivide; the second operand is
    // not used.
    if (x == 0 || std::isnan(x))
        raiseAt(p, QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    raiseAt(p, QStringLiteral("Floating point division by zero"), "EZeroDivide");
}

double realOverflow(Pos p, double r, double x, double y)
{
    // storeInto passes 0 and 0 here, so a non-finite result of a store always raises.
    if (!std::isfinite(x) || !std::isfinite(y))
        return r; // already out of range: no new error
    if (std::isnan(r))
        raiseAt(p, QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    raiseAt(p, QStringLiteral("Floating point overflow"), "EOverflow");
}

Tag tagFor(const Type *t)
{
    switch (t->kind) {
    case TK::Int:
        // Bool keeps its own tag, Char and Enum share Int, and kinds not listed, such as Variant
        // and Void, give Unassigned.
        return t->ik == IntK::S64 || t->ik == IntK::U32 ? Tag::Int64 : Tag::Int;
    case TK::Bool:
        return Tag::Bool;
    case TK::Char:
    case TK::Enum:
        return Tag::Int;
    case TK::Real:
        return t->rk == RealK::Currency ? Tag::Currency
               : t->rk == RealK::Date   ? Tag::Date
                                        : Tag::Real;
    case TK::Str:
        return Tag::Str;
    case TK::Class:
    case TK::Nil:
        return Tag::Obj;
    case TK::ClassRef:
        return Tag::ClassRef;
    case TK::Set:
        return Tag::Set;
    case TK::SArray:
    case TK::DArray:
    case TK::OpenArray:
    case TK::ConstArray:
        return Tag::Array;
    default:
        return Tag::Unassigned;
    }
}

Value typedValue(const Type *t, const Value &v)
{
    Value r = v;
    // Only ordinal and real types are retagged, and the payload is not changed; for example, an
    // Int-tagged value typed as Int64 comes back tagged Int64.
    if (t->kind == TK::Int || t->kind == TK::Bool || t->kind == TK::Char || t->kind == TK::Enum ||
        t->kind == TK::Real)
        r.tag = tagFor(t);
    return r;
}

int64_t staticCells(const Type *t)
{
    int64_t n = 1;
    // Multiplies the lengths of the nested static dimensions: array[1..3] of array[0..4] gives 3 ×
    // 5 = 15, and a type that is not a static array gives 1.
    for (; t && t->kind == TK::SArray; t = t->elem)
        n *= t->hi - t->lo + 1;
    return n;
}

Value defaultValue(Type *t)
{
    // A static array is built recursively with a default for each element; any other type gives a
    // zero payload under its tag.
    if (t->kind == TK::SArray) {
        auto *a = new ArrayObj;
        Value r = Value::heap(Tag::Array, a);
        int64_t n = t->hi - t->lo + 1;
        a->v.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i)
            a->v.push_back(defaultValue(t->elem));
        a->recount();
        return r;
    }
    return Value(tagFor(t), 0);
}

Value copyStatic(Type *t, const Value &v)
{
    // Arrays are copied element by element with the element type, so nested static arrays inside
    // them are copied too; a value that is not a live array is returned as it is.
    if (t->kind == TK::OpenArray) {
        if (v.tag != Tag::Array || !v.h)
            return v;
        auto *a = new ArrayObj;
        Value r = Value::heap(Tag::Array, a);
        const auto &src = arrOf(v)->v;
        a->v.reserve(src.size());
        for (const Value &e : src)
            a->v.push_back(copyStatic(t->elem, e));
        a->recount();
        return r;
    }
    if (t->kind != TK::SArray)
        return v;
    // A nil static array becomes a new array filled with defaults.
    if (!v.h)
        return defaultValue(t);
    auto *a = new ArrayObj;
    Value r = Value::heap(Tag::Array, a);
    const auto &src = arrOf(v)->v;
    a->v.reserve(src.size());
    for (const Value &e : src)
        a->v.push_back(copyStatic(t->elem, e));
    a->recount();
    return r;
}

QString typeName(const Type *t)
{
    if (!t)
        return QStringLiteral("untyped");
    // A named type returns its name; an anonymous one is described by its structure, for example
    // array[1..3] of Integer.
    if (!t->name.isEmpty())
        return t->name;
    switch (t->kind) {
    case TK::SArray:
        return QStringLiteral("array[%1..%2] of %3").arg(t->lo).arg(t->hi).arg(typeName(t->elem));
    case TK::DArray:
    case TK::OpenArray:
        return QStringLiteral("array of %1").arg(typeName(t->elem));
    case TK::Set:
        return QStringLiteral("set of %1").arg(typeName(t->elem));
    case TK::Enum:
        return QStringLiteral("(%1)").arg(t->enumNames.join(", "));
    default:
        return QStringLiteral("untyped");
    }
}

} // namespace pascal
