// Designators (variables, indexing, members), calls, typecasts and built-in routines.
#include "calls.h"
#include "compiler.h"
#include "convert.h"

namespace pascal
{

// Removes const from a builtin type so it can be stored in an Expr's type field, which holds
// non-const Type pointers, while builtins() hands out const references.
static Type *T(const Type &t)
{
    return const_cast<Type *>(&t);
}

// The types whose range does not fit a signed 32-bit Integer: both signed 64-bit and unsigned
// 32-bit values need Int64 to be held without loss.
static bool isWideInt(const Type *t)
{
    return t->ik == IntK::S64 || t->ik == IntK::U32;
}

// Chooses the access node from where the symbol lives relative to the current nesting level: a
// global, the current frame, or an outer frame reached by stepping up `up` levels. Var-parameter
// symbols get the Ref variants, which reach the variable through the reference stored in the slot.
Expr *Compiler::varNode(const Symbol &s, Pos pos)
{
    Expr *e;
    if (s.level == 0 && level() == 0)
        e = prog_.make<VarExpr<AccLocal>>(pos, AccLocal{s.slot}); // main code runs on the globals
    else if (s.level == 0)
        e = prog_.make<VarExpr<AccGlobal>>(pos, AccGlobal{s.slot});
    else if (s.level == level())
        e = s.isRef
                ? static_cast<Expr *>(prog_.make<VarExpr<AccLocalRef>>(pos, AccLocalRef{s.slot}))
                : prog_.make<VarExpr<AccLocal>>(pos, AccLocal{s.slot});
    else {
        // For example, a variable declared at level 1 and used inside a routine body at level 3
        // gives up = 2.
        int up = level() - s.level;
        e = s.isRef ? static_cast<Expr *>(
                          prog_.make<VarExpr<AccOuterRef>>(pos, AccOuterRef{up, s.slot}))
                    : prog_.make<VarExpr<AccOuter>>(pos, AccOuter{up, s.slot});
    }
    // Both type and read-only flag travel with the node, so later index, assignment and
    // var-parameter checks see them.
    e->type = s.type;
    e->readOnly = s.readOnly;
    return e;
}

// Resolves the leading identifier of an expression or statement and dispatches on its symbol kind.
// statementStart is true only when the designator opens a statement, which is the one place the
// "FuncName := value" form is accepted. Most branches then hand the node to parseSuffixes, so
// indexing and member access can follow any of them.
Expr *Compiler::parseDesignator(bool statementStart)
{
    Pos pos;
    QString name = expectIdent(&pos);
    // Symbol tables are keyed by lower-case names, because Pascal identifiers are
    // case-insensitive.
    Symbol *s = lookup(name.toLower());
    if (!s)
        fail(QStringLiteral("Undeclared identifier: '%1'").arg(name), pos);
    switch (s->kind) {
    case SymK::Var:
        return parseSuffixes(varNode(*s, pos));
    case SymK::Const:
        return parseSuffixes(constant(s->type, s->value, pos));
    case SymK::Type:
        // A type name followed by "(" is a typecast, such as Integer(C) or TButton(Sender).
        if (isSym("("))
            return parseSuffixes(parseTypecast(s->type, pos));
        if (s->type->kind == TK::Class) {
            // "TClass.Name" reaches constructors and class functions. A bare class name becomes a
            // class-reference constant, with no suffixes parsed after it.
            if (acceptSym("."))
                return parseSuffixes(parseMember(nullptr, s->type->cls, true, pos));
            return constant(s->type->cls->refType, Value::classRef(s->type->cls), pos);
        }
        // fail throws, so control never falls into the Routine case below.
        fail(QStringLiteral("Expression expected"), pos);
    case SymK::Routine: {
        Routine *r = s->routine;
        // The scopes are walked outward to the one opened for r that declares "result". If none is
        // found, as when the name is used outside its own body, the code falls through and parses
        // a call.
        if (statementStart && isSym(":=") && r->ret) {
            // Assigning to the function's own name sets its result.
            for (Scope *sc = scope_; sc; sc = sc->parent)
                if (sc->routine == r && sc->syms.contains("result"))
                    return varNode(sc->syms["result"], pos);
        }
        return parseSuffixes(parseCall(r, pos));
    }
    case SymK::Magic:
        return parseSuffixes(parseMagic(s->magic, pos));
    case SymK::Member: {
        // Member symbols come from with-statements: lookup records the slot and level holding the
        // with-object. A Var symbol is rebuilt from them so the object can be read like any
        // variable before the member is applied to it.
        Symbol obj;
        obj.kind = SymK::Var;
        obj.type = s->type;
        obj.level = s->level;
        obj.slot = s->slot;
        Expr *o = varNode(obj, pos);
        const Member *m = s->member;
        if (m->indexed())
            return parseSuffixes(parseIndexedProperty(o, m, pos));
        if (m->kind == MemberKind::Property || m->kind == MemberKind::Event) {
            auto *p = prog_.make<PropExpr>(pos);
            p->fn = &m->fn;
            p->self = o;
            p->member = m;
            p->type = m->propType;
            return parseSuffixes(p);
        }
        return parseSuffixes(callMember(o, m, nullptr, pos));
    }
    }
    // Reached only for a symbol kind that none of the cases above handles.
    fail(QStringLiteral("Expression expected"), pos);
}

// Applies "[...]" and "." suffixes left to right until neither follows. For example,
// A[1].Items[2].Name is parsed as index, member, indexed property, member.
Expr *Compiler::parseSuffixes(Expr *e)
{
    for (;;) {
        // Obj[i] on a class object is read through the class's default indexed property.
        if (isSym("[") && e->type->kind == TK::Class) {
            const Member *m = e->type->cls->findDefault();
            if (!m)
                failHere(QStringLiteral("Class does not have a default property"));
            e = parseIndexedProperty(e, m, tok().pos);
        } else if (isSym("[")) {
            next();
            // Each comma-separated index applies to the result of the previous one, so A[i, j]
            // builds the same nodes as A[i][j].
            do {
                Pos ip = tok().pos;
                Expr *idx = parseExpr();
                Type *t = e->type;
                if (t->kind == TK::Str) {
                    // String indices are widened to Int64, and the element is a Char.
                    auto *n = prog_.make<StrIndex>(ip, e, coerce(idx, T(builtins().tInt64), ip));
                    n->type = T(builtins().tChar);
                    e = n;
                } else if (t->kind == TK::SArray || t->kind == TK::DArray ||
                           t->kind == TK::OpenArray || t->kind == TK::ConstArray) {
                    idx = requireOrdinal(idx);
                    // The last argument is the static array's low bound. Dynamic, open and const
                    // arrays pass 0; for array[5..9], lo is 5.
                    auto *n = prog_.make<ArrayIndex>(ip, e, idx, t->kind == TK::SArray ? t->lo : 0);
                    // Elements of an "array of const" have no fixed type, so they are read as
                    // Variant.
                    n->type = t->kind == TK::ConstArray ? T(builtins().tVariant) : t->elem;
                    // Elements of a const static or open array are as constant as the array.
                    n->readOnly = e->readOnly && t->kind != TK::DArray;
                    e = n;
                } else {
                    fail(QStringLiteral("Array type required"), ip);
                }
            } while (acceptSym(","));
            expectSym("]");
        } else if (isSym(".")) {
            // On an object, any member may follow the "."; on a class reference, parseMember
            // allows only constructors and class functions.
            Pos p = next().pos;
            if (e->type->kind == TK::Class)
                e = parseMember(e, e->type->cls, false, p);
            else if (e->type->kind == TK::ClassRef)
                e = parseMember(e, e->type->cls, true, p);
            else
                fail(QStringLiteral("Record, object or class type required"), p);
        } else {
            return e;
        }
    }
}

// Resolves a member name in cls and builds the matching node. A constructor reached through a
// class reference gets no self and ctorOf = cls, so it builds a new instance of cls. A constructor
// reached through an object passes that object as self. Indexed properties go on to read their
// bracketed arguments. Plain properties and events become property reads. Every other member
// becomes a native call, and class functions are given no self.
Expr *Compiler::parseMember(Expr *obj, ClassInfo *cls, bool isClassRef, Pos pos)
{
    Pos np;
    QString name = expectIdent(&np);
    const Member *m = cls->find(name.toLower());
    if (!m)
        fail(QStringLiteral("Undeclared identifier: '%1'").arg(name), np);
    if (m->kind == MemberKind::Constructor)
        return callMember(isClassRef ? nullptr : obj, m, isClassRef ? cls : nullptr, np);
    if (isClassRef && m->kind != MemberKind::ClassFunction)
        fail(QStringLiteral("Method identifier expected"), np);
    if (m->indexed())
        return parseIndexedProperty(obj, m, np);
    if (m->kind == MemberKind::Property || m->kind == MemberKind::Event) {
        auto *p = prog_.make<PropExpr>(np);
        p->fn = &m->fn;
        p->self = obj;
        p->member = m;
        p->type = m->propType;
        return p;
    }
    (void)pos;
    return callMember(m->kind == MemberKind::ClassFunction ? nullptr : obj, m, nullptr, np);
}

// Builds a native call to a class member, with arguments checked against the member's signature.
// nilSelfOk is set only for a method named Free, compared case-insensitively, so that call is
// marked as allowed on a nil object. A constructor's result is the class it was called on, not its
// declared return type.
Expr *Compiler::callMember(Expr *self, const Member *m, ClassInfo *ctorOf, Pos pos)
{
    auto *n = prog_.make<NativeExpr>(pos);
    n->args = parseArgs(m->sig, pos);
    n->fn = &m->fn;
    n->sig = m->sig;
    n->self = self;
    n->ctorOf = ctorOf;
    n->nilSelfOk = self && m->kind == MemberKind::Method &&
                   m->name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0;
    n->type = ctorOf ? ctorOf->type : m->sig->ret ? m->sig->ret : T(builtins().tVoid);
    return n;
}

// Builds a call to a named routine. A native IntToStr with a single integer argument gets its own
// IntToStrExpr node. Other natives become NativeExpr nodes. Script routines become CallExpr nodes
// that record, for each parameter, how its argument is stored.
Expr *Compiler::parseCall(Routine *r, Pos pos)
{
    std::vector<Expr *> args = parseArgs(r, pos);
    Type *rt = r->ret ? r->ret : T(builtins().tVoid);
    if (r->native && args.size() == 1 && rt->kind == TK::Str && args[0]->type &&
        args[0]->type->kind == TK::Int &&
        r->name.compare(QLatin1String("IntToStr"), Qt::CaseInsensitive) == 0) {
        auto *n = prog_.make<IntToStrExpr>(pos);
        n->arg = args[0];
        n->type = rt;
        return n;
    }
    if (r->native) {
        auto *n = prog_.make<NativeExpr>(pos);
        n->fn = &r->native;
        n->sig = r;
        n->args = std::move(args);
        n->type = rt;
        return n;
    }
    auto *c = prog_.make<CallExpr>(pos);
    for (const Param &p : r->params)
        c->stores.push_back(p.byRef() ? CallExpr::ByRef
                            // a value open array is the routine's own copy
                            : p.type->kind == TK::OpenArray && p.mode == ParamMode::Value
                                ? uint8_t(Store::Static)
                                : uint8_t(storeKind(p.type)));
    c->r = r;
    c->args = std::move(args);
    // hops is the distance from the caller's level to the level enclosing r. For example, calling
    // a level-2 routine from code at level 3 gives 3 - (2 - 1) = 2.
    c->hops = level() - (r->level - 1);
    c->type = rt;
    return c;
}

// Parses an optional parenthesised argument list and matches the arguments to sig's parameters by
// position; "()" and a missing list both mean no arguments. Value arguments are converted to the
// parameter type. Var arguments must be writable variables of a matching type, or they are passed
// as a copy.
std::vector<Expr *> Compiler::parseArgs(Routine *sig, Pos pos)
{
    std::vector<Expr *> args;
    const auto &params = sig->params;
    if (acceptSym("(") && !acceptSym(")")) {
        do {
            Pos ap = tok().pos;
            if (args.size() >= params.size())
                fail(QStringLiteral("Too many actual parameters"), ap);
            const Param &p = params[args.size()];
            Expr *a = parseExpr();
            if (p.byRef() && (!a->isLValue() || a->readOnly)) {
                // Scripts pass constants and properties to var parameters (a literal False
                // for "var Cancel: Boolean", Form1.Combo for "var List: TdbComboBox"): the
                // routine gets a copy.
                auto *t = prog_.make<TempArg>(ap, coerce(a, p.type, ap));
                t->type = p.type;
                a = t;
            } else if (p.byRef()) {
                // A var argument needs the same type kind as the parameter. A class argument must
                // inherit from the parameter's class, and an enum argument must be the very same
                // enum type.
                Type *at = a->type, *pt = p.type;
                bool ok = at->kind == pt->kind &&
                          (at->kind != TK::Class || at->cls->inherits(pt->cls)) &&
                          (at->kind != TK::Enum || at == pt);
                // var A: array of T takes static and dynamic arrays of T.
                if (pt->kind == TK::OpenArray &&
                    (at->kind == TK::SArray || at->kind == TK::DArray || at->kind == TK::OpenArray))
                    ok = pt->elem->kind == TK::Variant || at->elem->kind == pt->elem->kind;
                if (!ok)
                    fail(QStringLiteral("Types of actual and formal var parameters must be "
                                        "identical"),
                         ap);
            } else {
                a = coerce(a, p.type, ap);
            }
            args.push_back(a);
        } while (acceptSym(","));
        expectSym(")");
    }
    // Trailing parameters without an argument take their defaults in order. For example, P(A; B:
    // Integer = 1; C: Integer = 2) called as P(X) gets the constants 1 and 2, while P() fails
    // because A has no default.
    for (size_t i = args.size(); i < params.size(); ++i) {
        if (!params[i].hasDefault)
            fail(QStringLiteral("Not enough actual parameters"), pos);
        args.push_back(constant(params[i].type, params[i].defaultValue, pos));
    }
    return args;
}

// Parses T(expr) for a target type t. Class targets become checked AsExpr casts, with Variants
// first converted to TObject and nil simply converted. Ordinal targets reinterpret any ordinal
// source. String, Real and Variant targets use the ordinary conversion. Any other target accepts
// only an argument already of that exact type. Every case that breaks out of the switch ends in
// "Invalid typecast".
Expr *Compiler::parseTypecast(Type *t, Pos pos)
{
    expectSym("(");
    Expr *e = parseExpr();
    expectSym(")");
    TK from = e->type->kind;
    switch (t->kind) {
    case TK::Class:
        if (from == TK::Variant)
            e = coerce(e, builtins().tobject->type, pos);
        if (e->type->kind == TK::Nil)
            return coerce(e, t, pos);
        if (e->type->kind != TK::Class)
            break;
        {
            auto *a = prog_.make<AsExpr>(pos, e, t->cls);
            a->type = t;
            return a;
        }
    case TK::Int:
    case TK::Char:
    case TK::Enum:
    case TK::Bool:
        if (from == TK::Variant)
            return coerce(e, t, pos);
        // An ordinal-to-ordinal cast, such as Char(65) or Integer(True), keeps the operand and
        // only replaces the node's type. It stays constant when the operand is, so fold can
        // compute it now.
        if (e->type->isOrdinal()) {
            auto *r = prog_.make<Retype>(pos, e);
            r->type = t;
            r->isConst = e->isConst;
            return fold(r);
        }
        break;
    case TK::Str:
    case TK::Real:
    case TK::Variant:
        return coerce(e, t, pos);
    default:
        if (e->type == t)
            return e;
        break;
    }
    fail(QStringLiteral("Invalid typecast"), pos);
}

// Parses the built-in routines that take arguments no ordinary signature can describe. The lambda
// one() reads a single parenthesised argument.
Expr *Compiler::parseMagic(Magic m, Pos pos)
{
    const Builtins &B = builtins();
    auto one = [&]() {
        expectSym("(");
        Expr *e = parseExpr();
        expectSym(")");
        return e;
    };
    switch (m) {
    case Magic::Length: {
        Expr *e = one();
        TK k = e->type->kind;
        // A Variant argument is measured as a string.
        if (k == TK::Variant)
            e = coerce(e, T(B.tString), pos), k = TK::Str;
        if (k == TK::Char)
            return constant(T(B.tInteger), Value::integer(1), pos);
        // A static array's length is known now: for array[3..7], 7 - 3 + 1 = 5.
        if (k == TK::SArray)
            return constant(T(B.tInteger), Value::integer(e->type->hi - e->type->lo + 1), pos);
        if (k != TK::Str && k != TK::DArray && k != TK::OpenArray && k != TK::ConstArray)
            fail(QStringLiteral("Incompatible types"), e->pos);
        auto *n = prog_.make<LengthExpr>(pos, e, k == TK::Str, 0);
        n->type = T(B.tInteger);
        n->isConst = e->isConst;
        return fold(n);
    }
    case Magic::High:
    case Magic::Low: {
        bool high = m == Magic::High;
        expectSym("(");
        Type *t = nullptr;
        Expr *e = nullptr;
        // The argument is taken as a type name only when a lone identifier that names a type sits
        // directly before ")". Otherwise, as with a variable, it is parsed as an expression.
        if (tok().type == TT::Ident && lex_->peek(1).is(")"))
            t = findType(tok().lower);
        if (t)
            next();
        else {
            e = parseExpr();
            t = e->type;
        }
        expectSym(")");
        if (t->isOrdinal() || t->kind == TK::SArray) {
            int64_t v = high ? t->hi : t->lo;
            // A static array's bounds are typed by its index type when that type is not an integer
            // type (see parseArrayType), so Low of array[TColor] is a TColor.
            Type *rt = t->kind == TK::SArray ? (t->index ? t->index : T(B.tInteger)) : t;
            return constant(rt, typedValue(rt, Value::int64(v)), pos);
        }
        if (!e || (t->kind != TK::Str && t->kind != TK::DArray && t->kind != TK::OpenArray &&
                   t->kind != TK::ConstArray))
            fail(QStringLiteral("Ordinal type required"), pos);
        // Strings start at 1 and arrays at 0. High is computed at run time from the length: the
        // last argument 0 gives Length for strings, and 1 gives Length - 1 for arrays.
        if (!high)
            return constant(T(B.tInteger), Value::integer(t->kind == TK::Str ? 1 : 0), pos);
        auto *n = prog_.make<LengthExpr>(pos, e, t->kind == TK::Str, t->kind == TK::Str ? 0 : 1);
        n->type = T(B.tInteger);
        return n;
    }
    case Magic::Ord:
    case Magic::Chr: {
        Expr *e = requireOrdinal(one());
        auto *r = prog_.make<Retype>(pos, e);
        // Ord of an Int64 or Cardinal value stays Int64, because its range does not fit Integer.
        r->type =
            m == Magic::Chr ? T(B.tChar)
            : e->type->kind == TK::Int && (e->type->ik == IntK::S64 || e->type->ik == IntK::U32)
                ? T(B.tInt64)
                : T(B.tInteger);
        r->isConst = e->isConst;
        return fold(r);
    }
    case Magic::CharInSet: {
        // The same test as "C in CharSet", so the set's element type is checked as there.
        expectSym("(");
        Expr *c = parseExpr();
        expectSym(",");
        Expr *set = parseExpr();
        expectSym(")");
        if (c->type->kind != TK::Char)
            fail(QStringLiteral("Incompatible types"), c->pos);
        return binary(int(Op::In), c, set, pos);
    }
    case Magic::Succ:
    case Magic::Pred: {
        Expr *e = requireOrdinal(one());
        auto *r = prog_.make<SuccPred>(pos, e, m == Magic::Succ ? 1 : -1);
        r->type = e->type;
        r->isConst = e->isConst;
        return fold(r);
    }
    // kind codes the operation: 0 is Abs, 1 is Sqr, 2 is Min and 3 is Max. Integer arithmetic is
    // used only when every argument is an integer; otherwise all arguments are converted to
    // Double.
    case Magic::Abs:
    case Magic::Sqr:
    case Magic::Min:
    case Magic::Max: {
        expectSym("(");
        Expr *a = parseExpr();
        Expr *b = nullptr;
        if (m == Magic::Min || m == Magic::Max) {
            expectSym(",");
            b = parseExpr();
        }
        expectSym(")");
        int kind = m == Magic::Abs ? 0 : m == Magic::Sqr ? 1 : m == Magic::Min ? 2 : 3;
        bool ints = a->type->kind == TK::Int && (!b || b->type->kind == TK::Int);
        Expr *r;
        if (ints) {
            r = prog_.make<MathInt>(pos, a, b, kind);
            bool w = a->type->ik == IntK::S64 || (b && b->type->ik == IntK::S64);
            r->type = w ? T(B.tInt64) : T(B.tInteger);
        } else {
            a = coerce(a, T(B.tDouble), a->pos);
            if (b)
                b = coerce(b, T(B.tDouble), b->pos);
            r = prog_.make<MathReal>(pos, a, b, kind);
            r->type = T(B.tDouble);
        }
        // The result is constant only when every argument is, which lets fold compute it at
        // compile time.
        r->isConst = a->isConst && (!b || b->isConst);
        return fold(r);
    }
    case Magic::Assigned: {
        Expr *e = one();
        TK k = e->type->kind;
        if (k != TK::Class && k != TK::DArray && k != TK::ClassRef && k != TK::Nil)
            fail(QStringLiteral("Incompatible types"), e->pos);
        // Assigned(X) is built as an object comparison of X with a nil constant, and yields a
        // Boolean.
        auto *r = prog_.make<ObjCmp>(pos, e, constant(T(B.tNil), Value(Tag::Obj, 0), pos), false);
        r->type = T(B.tBoolean);
        return r;
    }
    case Magic::Random: {
        auto *r = prog_.make<RandomExpr>(pos);
        r->type = T(B.tDouble);
        // Random alone yields a Double, while Random(N) yields an Integer, with N widened to
        // Int64.
        if (acceptSym("(")) {
            r->range = coerce(parseExpr(), T(B.tInt64), pos);
            expectSym(")");
            r->type = T(B.tInteger);
        }
        return r;
    }
    case Magic::SizeOf: {
        Expr *e = nullptr;
        Type *t = nullptr;
        expectSym("(");
        if (tok().type == TT::Ident && lex_->peek(1).is(")"))
            t = findType(tok().lower);
        if (t)
            next();
        else
            t = (e = parseExpr())->type;
        expectSym(")");
        // Anything not matched below counts 8 bytes, such as Double, Int64, strings, arrays and
        // objects. Integer sizes rely on IntK listing the kinds from narrowest to widest: Word,
        // for example, passes U16 and counts 2.
        int64_t n = 8;
        if (t->kind == TK::Int)
            n = t->ik <= IntK::U8 ? 1 : t->ik <= IntK::U16 ? 2 : t->ik <= IntK::U32 ? 4 : 8;
        else if (t->kind == TK::Bool)
            n = 1;
        else if (t->kind == TK::Char)
            n = 2;
        else if (t->kind == TK::Variant)
            n = 16;
        else if (t->kind == TK::Real && t->rk == RealK::Single)
            n = 4;
        return constant(T(B.tInteger), Value::integer(n), pos);
    }
    case Magic::Copy: {
        expectSym("(");
        Expr *a = parseExpr();
        TK k = a->type->kind;
        // Array form: Copy(A) or Copy(A, Index, Count), with Index and Count given together or not
        // at all. The result gets a fresh dynamic-array type with A's element type.
        if (k == TK::SArray || k == TK::DArray || k == TK::OpenArray) {
            auto *n = prog_.make<ArrayCopy>(pos);
            n->arr = a;
            n->elem = a->type->elem;
            if (acceptSym(",")) {
                n->index = coerce(parseExpr(), T(B.tInt64), pos);
                expectSym(",");
                n->count = coerce(parseExpr(), T(B.tInt64), pos);
            }
            expectSym(")");
            Type *t = prog_.newType(TK::DArray);
            t->elem = a->type->elem;
            n->type = t;
            return n;
        }
        // The string form calls the library routine _copystr. lookup also reads that routine's
        // lazy header, so r->ret is set before it is used.
        Symbol *sym = lookup(QStringLiteral("_copystr"));
        Routine *r = sym->routine;
        auto *n = prog_.make<NativeExpr>(pos);
        n->fn = &r->native;
        n->sig = r;
        n->type = r->ret;
        n->args.push_back(coerce(a, T(B.tString), a->pos));
        expectSym(",");
        Pos ip = tok().pos;
        n->args.push_back(coerce(parseExpr(), T(B.tInteger), ip));
        if (acceptSym(",")) {
            Pos cp = tok().pos;
            n->args.push_back(coerce(parseExpr(), T(B.tInteger), cp));
        } else {
            // Copy(S, Index) without a count passes INT32_MAX as the count.
            n->args.push_back(constant(T(B.tInteger), Value::integer(INT32_MAX), pos));
        }
        expectSym(")");
        return n;
    }
    case Magic::IfThen: {
        expectSym("(");
        auto *n = prog_.make<IfThenExpr>(pos);
        n->cond = requireBool(parseExpr());
        expectSym(",");
        Expr *a = parseExpr();
        Expr *b = acceptSym(",") ? parseExpr() : nullptr;
        expectSym(")");
        // The result type is chosen from both branches. Two integers give Integer, or Int64 if
        // either is wide. Any other pair of numbers gives Double. Anything else gives String. For
        // example, IfThen(C, 1, 2.5) is a Double.
        bool numeric = a->type->isNumeric() && (!b || b->type->isNumeric());
        Type *t;
        if (numeric && a->type->kind == TK::Int && (!b || b->type->kind == TK::Int))
            t = isWideInt(a->type) || (b && isWideInt(b->type)) ? T(B.tInt64) : T(B.tInteger);
        else if (numeric)
            t = T(B.tDouble);
        else
            t = T(B.tString);
        n->a = coerce(a, t, a->pos);
        // A missing third argument becomes the zero value of the result type: an empty string or
        // 0.
        n->b = b ? coerce(b, t, b->pos)
                 : constant(t,
                            t->kind == TK::Str ? Value::string(QString())
                                               : typedValue(t, Value::integer(0)),
                            pos);
        // For a Double result without a third argument, the default is replaced by a real 0
        // constant.
        if (t->kind == TK::Real)
            n->b = b ? n->b : constant(t, Value::real(0), pos);
        n->type = t;
        return n;
    }
    case Magic::Concat: {
        expectSym("(");
        auto *c = prog_.make<ConcatExpr>(pos);
        do {
            Expr *e = parseExpr();
            // Every part is converted to a string before being joined, so Concat('A', 1) is
            // accepted.
            c->parts.push_back(coerce(e, T(B.tString), e->pos));
        } while (acceptSym(","));
        expectSym(")");
        c->type = T(B.tString);
        return c;
    }
    default:
        // The remaining magic routines, such as WriteLn, Inc and Exit, are statements and cannot
        // appear inside an expression.
        fail(QStringLiteral("Statement expected, but a procedure call found"), pos);
    }
}

} // namespace pascal
