// Statements.
#include "calls.h"
#include "compiler.h"

#include <map>

namespace pascal
{

// Returns a non-const pointer to a shared builtin type, so that it can be stored in node and
// symbol fields declared as Type *.
static Type *T(const Type &t)
{
    return const_cast<Type *>(&t);
}

namespace
{
// Undoes an increment that the caller has already made itself. Any exit from the enclosing scope
// lowers the counter again, so the next statement starts from the right depth.
struct Nest {
    int &n;
    ~Nest() { --n; }
};
// Raises the counter for as long as a loop body is being parsed. While loopDepth_ is above zero,
// Break and Continue are accepted.
struct LoopGuard {
    int &n;
    explicit LoopGuard(int &c) : n(c) { ++n; }
    ~LoopGuard() { --n; }
};

// Holds only when both expressions are variable reads through the same access kind A and name the
// same cell k.
template <class A> bool sameAcc(Expr *a, Expr *b)
{
    auto *x = dynamic_cast<VarExpr<A> *>(a);
    auto *y = dynamic_cast<VarExpr<A> *>(b);
    return x && y && x->acc.k == y->acc.k;
}
// Matches whole local, global or local-reference variables only. Fields, elements and other
// designators never match, so the specialised append is used only for "s := s + ..." on a plain
// variable.
bool sameVar(Expr *a, Expr *b)
{
    return sameAcc<AccLocal>(a, b) || sameAcc<AccGlobal>(a, b) || sameAcc<AccLocalRef>(a, b);
}

// Turns the runtime store kind into the matching template instance of N, passing the remaining
// arguments through. Every store kind not listed gets the Static form.
template <template <Store> class N, class... A>
Stmt *storeNode(Program &p, Store s, Pos pos, A... a)
{
    switch (s) {
    case Store::Int:
        return p.make<N<Store::Int>>(pos, a...);
    case Store::Ord:
        return p.make<N<Store::Ord>>(pos, a...);
    case Store::Real:
        return p.make<N<Store::Real>>(pos, a...);
    case Store::Str:
        return p.make<N<Store::Str>>(pos, a...);
    case Store::Gen:
        return p.make<N<Store::Gen>>(pos, a...);
    default:
        return p.make<N<Store::Static>>(pos, a...);
    }
}
// Picks how the right operand is read on each update: by local slot (OpL), as a constant that
// carries both its integer and double parts (OpC), or as a general expression (OpE).
template <bool Real, Op O> Stmt *updateNode(Program &p, Pos pos, int k, Expr *b, IntK ik, bool w64)
{
    if (auto *l = dynamic_cast<VarExpr<AccLocal> *>(b))
        return p.make<UpdateLocal<Real, O, OpL>>(pos, k, OpL{l->acc.k}, ik, w64);
    if (auto *c = dynamic_cast<ConstExpr *>(b))
        return p.make<UpdateLocal<Real, O, OpC>>(pos, k, OpC{c->v.i, c->v.d}, ik, w64);
    return p.make<UpdateLocal<Real, O, OpE>>(pos, k, OpE{b}, ik, w64);
}

// "x := x + e" where x is a local Integer/Int64/Double: the arithmetic node already has the
// right operand types, so the update can work on the cell directly.
Stmt *updateInPlace(Program &p, Expr *dst, Expr *src, Pos pos)
{
    auto *l = dynamic_cast<VarExpr<AccLocal> *>(dst);
    auto *a = src->binA ? dynamic_cast<VarExpr<AccLocal> *>(src->binA) : nullptr;
    // The source must be a binary node whose left operand reads the same local slot as the target.
    // For example, "x := y + 1" and "x := 1 + x" return nullptr and go through a normal store.
    if (!l || !a || l->acc.k != a->acc.k || src->type == nullptr)
        return nullptr;
    Op op = Op(src->binOp);
    Type *t = dst->type;
    // Only +, - and * are updated in place. Forms such as "x := x div 2" take the general path.
    if (op != Op::Add && op != Op::Sub && op != Op::Mul)
        return nullptr;
    // Only a Double target takes the real form. Other real kinds fall through and end in nullptr.
    if (t->kind == TK::Real && t->rk == RealK::Double && src->type->kind == TK::Real) {
        if (op == Op::Add)
            return updateNode<true, Op::Add>(p, pos, l->acc.k, src->binB, t->ik, true);
        if (op == Op::Sub)
            return updateNode<true, Op::Sub>(p, pos, l->acc.k, src->binB, t->ik, true);
        return updateNode<true, Op::Mul>(p, pos, l->acc.k, src->binB, t->ik, true);
    }
    if (t->kind == TK::Int && src->type->kind == TK::Int) {
        // Set when the arithmetic node itself is typed Int64, so the update computes in 64 bits.
        // The target's own integer kind ik is passed along separately.
        bool w = src->type->ik == IntK::S64;
        if (op == Op::Add)
            return updateNode<false, Op::Add>(p, pos, l->acc.k, src->binB, t->ik, w);
        if (op == Op::Sub)
            return updateNode<false, Op::Sub>(p, pos, l->acc.k, src->binB, t->ik, w);
        return updateNode<false, Op::Mul>(p, pos, l->acc.k, src->binB, t->ik, w);
    }
    return nullptr;
}
} // namespace

// Builds the store node for "dst := src". Properties and string characters get their own nodes.
// Every other target is coerced first, then tried against the specialised forms in this order:
// string append, in-place arithmetic, local array element, local variable, and finally the general
// reference store.
Stmt *Compiler::makeAssign(Expr *dst, Expr *src, Pos pos)
{
    if (auto *p = dynamic_cast<PropExpr *>(dst)) {
        // A property with no setter cannot be the target of an assignment.
        if (!p->member->setter)
            fail(QStringLiteral("Cannot assign to a read-only property"), pos);
        auto *s = prog_.make<PropSet>(pos);
        s->obj = p->self;
        s->member = p->member;
        s->value = coerce(src, p->type, src->pos);
        // Indexed properties carry the index arguments that parseIndexedProperty already coerced,
        // e.g. the i and j of "obj.Items[i, j] := v".
        if (p->member->indexed())
            s->index = p->args;
        return s;
    }
    // For "s[i] := c" it is the string s that must be assignable. The value is coerced to Char.
    if (auto *si = dynamic_cast<StrIndex *>(dst)) {
        if (!si->s->isLValue() || si->s->readOnly)
            fail(QStringLiteral("Left side cannot be assigned to"), pos);
        auto *s = prog_.make<StrCharAssign>(pos);
        s->dst = si->s;
        s->idx = si->idx;
        s->ch = coerce(src, T(builtins().tChar), src->pos);
        return s;
    }
    if (!dst->isLValue() || dst->readOnly)
        fail(QStringLiteral("Left side cannot be assigned to"), pos);
    Type *t = dst->type;
    // Coercion comes before the checks below, so they see the converted source. A string
    // concatenation is still a ConcatExpr at this point, because the target is already a string.
    src = coerce(src, t, src->pos);
    // "s := s + a + b" becomes an append of a and b onto s. The first part must be the same whole
    // variable, so "s := a + s" stays a normal assignment.
    if (auto *c = dynamic_cast<ConcatExpr *>(src);
        c && t->kind == TK::Str && sameVar(dst, c->parts[0])) {
        auto *a = prog_.make<AppendStr>(pos);
        a->dst = dst;
        a->parts.assign(c->parts.begin() + 1, c->parts.end());
        return a;
    }
    Store sk = storeKind(t);
    if (Stmt *u = updateInPlace(prog_, dst, src, pos))
        return u;
    // An element of a local array is stored by slot, together with the index expression and the
    // array's lower bound.
    if (auto *ai = dynamic_cast<ArrayIndex *>(dst))
        if (auto *l = dynamic_cast<VarExpr<AccLocal> *>(ai->arr))
            return storeNode<AssignLocalElem>(prog_, sk, pos, l->acc.k, ai->idx, ai->lo, src,
                                              static_cast<const Type *>(t));
    if (auto *l = dynamic_cast<VarExpr<AccLocal> *>(dst))
        return storeNode<AssignLocal>(prog_, sk, pos, l->acc.k, src, static_cast<const Type *>(t));
    return storeNode<AssignRef>(prog_, sk, pos, dst, src, static_cast<const Type *>(t));
}

// Caps nesting at 500 to bound recursion on deeply nested input. A reserved word such as "end",
// "else" or "until", a ";", or the end of input gives an empty statement, returned as nullptr.
Stmt *Compiler::parseStatement()
{
    if (++stmtNesting_ > 500)
        failHere(QStringLiteral("Statements nested too deeply"));
    Nest un{stmtNesting_};
    Pos pos = tok().pos;
    Stmt *s = nullptr;
    if (isKw("begin"))
        s = parseCompound();
    else if (acceptKw("if"))
        s = parseIf();
    else if (acceptKw("case"))
        s = parseCase();
    else if (acceptKw("for"))
        s = parseFor();
    else if (acceptKw("while"))
        s = parseWhile();
    else if (acceptKw("repeat"))
        s = parseRepeat();
    else if (acceptKw("try"))
        s = parseTry();
    else if (acceptKw("raise"))
        s = parseRaise();
    else if (acceptKw("with"))
        s = parseWith();
    else if (tok().type == TT::Ident && !isReserved(tok().lower))
        s = parseSimpleStatement();
    else if (tok().type != TT::Ident && !isSym(";") && tok().type != TT::End)
        failHere(QStringLiteral("Statement expected"));
    // Every statement is given the position of its first token. This overrides the position a
    // parser stored when the token after the keyword was current.
    if (s)
        s->pos = pos;
    return s;
}

// Stops before end1 or end2 without consuming it. Empty statements add nothing, so "begin ; ; end"
// yields an empty Block.
Stmt *Compiler::parseStatementList(const char *end1, const char *end2)
{
    auto *b = prog_.make<Block>(tok().pos);
    for (;;) {
        if (Stmt *s = parseStatement())
            b->list.push_back(s);
        if (acceptSym(";"))
            continue;
        if (isKw(end1) || (end2 && isKw(end2)))
            return b;
        // If the input runs out before the terminator, the missing word is reported, e.g. "'END'
        // expected" instead of "';' expected".
        if (tok().type == TT::End)
            failHere(QStringLiteral("'%1' expected").arg(QString::fromLatin1(end1).toUpper()));
        failHere(QStringLiteral("';' expected"));
    }
}

Block *Compiler::parseCompound()
{
    expectKw("begin");
    // parseStatementList always returns the Block it created, so the cast holds.
    auto *b = static_cast<Block *>(parseStatementList("end"));
    expectKw("end");
    return b;
}

Stmt *Compiler::parseIf()
{
    auto *s = prog_.make<IfStmt>(tok().pos);
    s->cond = requireBool(parseExpr());
    expectKw("then");
    s->then = parseStatement();
    if (acceptKw("else"))
        s->other = parseStatement();
    return s;
}

Stmt *Compiler::parseCase()
{
    auto *s = prog_.make<CaseStmt>(tok().pos);
    Expr *sel = parseExpr();
    // A Variant selector is compared as a string. Any other non-string selector must be ordinal.
    if (sel->type->kind == TK::Variant)
        sel = coerce(sel, T(builtins().tString), sel->pos);
    s->isString = sel->type->kind == TK::Str;
    if (!s->isString)
        sel = requireOrdinal(sel);
    s->sel = sel;
    expectKw("of");
    auto label = [&]() {
        Pos p = tok().pos;
        Expr *e = parseExpr();
        e = s->isString ? coerce(e, T(builtins().tString), p) : requireOrdinal(e);
        // Ordinal labels must have the same type kind as the selector, so a Char label in an
        // Integer case is rejected. String labels are coerced instead.
        if (!s->isString && !(e->type->kind == sel->type->kind))
            incompatible(sel->type, e->type, p);
        return constValue(e);
    };
    // Labels seen so far: disjoint ordinal ranges by their low bound, or exact strings, so
    // that checking a case with many labels stays n log n.
    std::map<int64_t, int64_t> seen;
    QSet<QString> seenStr;
    // Records each label and reports a clash. For strings, only single labels are checked and
    // remembered; a label with an upper bound returns false at once.
    auto overlaps = [&](const Value &lo, const Value &hi) {
        if (s->isString) {
            if (hi.tag != Tag::Unassigned)
                return false;
            if (seenStr.contains(strRef(lo)))
                return true;
            seenStr.insert(strRef(lo));
            return false;
        }
        // Stored ranges are disjoint, so the one with the largest low bound not above hi also has
        // the highest end. With {1..5} stored, a new 4..8 finds 1..5, and since 5 >= 4 it is a
        // duplicate; 6..8 does not overlap and is inserted.
        auto it = seen.upper_bound(hi.i);
        if (it != seen.begin() && std::prev(it)->second >= lo.i)
            return true;
        seen.emplace(lo.i, hi.i);
        return false;
    };
    while (!isKw("else") && !isKw("end")) {
        CaseStmt::Arm arm;
        do {
            Pos lp = tok().pos;
            Value lo = label();
            // A single ordinal label is the range lo..lo. A single string label leaves hi
            // unassigned, which overlaps uses to tell it apart from a range.
            Value hi = acceptSym("..") ? label() : (s->isString ? Value() : lo);
            if (overlaps(lo, hi))
                fail(QStringLiteral("Duplicate case label"), lp);
            arm.ranges.push_back({lo, hi});
        } while (acceptSym(","));
        expectSym(":");
        arm.body = parseStatement();
        s->arms.push_back(std::move(arm));
        // Arms are separated by ";". Without one, the arms end here and only else, otherwise or
        // end may follow.
        if (!acceptSym(";"))
            break;
    }
    // "otherwise" is accepted as another spelling of "else".
    if (acceptKw("else") || acceptKw("otherwise"))
        s->other = parseStatementList("end");
    expectKw("end");
    s->index();
    return s;
}

Stmt *Compiler::parseFor()
{
    auto *s = prog_.make<ForStmt>(tok().pos);
    Pos vp;
    QString name = expectIdent(&vp);
    Symbol *sym = lookup(name.toLower());
    if (!sym)
        fail(QStringLiteral("Undeclared identifier: '%1'").arg(name), vp);
    // A variable followed by "in" is handed to parseForIn before the ordinal check, so variables
    // of any type can control a for-in loop.
    if (sym->kind == SymK::Var && acceptKw("in"))
        return parseForIn(sym, vp);
    if (sym->kind != SymK::Var || !sym->type->isOrdinal())
        fail(QStringLiteral("For loop control variable must have ordinal type"), vp);
    s->var = varNode(*sym, vp);
    // The slot is kept for direct access only when the variable lives in the current routine's
    // frame and is not a by-reference parameter. Otherwise the loop uses s->var.
    if (sym->level == level() && !sym->isRef)
        s->localSlot = sym->slot;
    expectSym(":=");
    Type *t = sym->type;
    s->from = coerce(parseExpr(), t, vp);
    if (acceptKw("downto"))
        s->down = true;
    else
        expectKw("to");
    Pos tp = tok().pos;
    s->to = coerce(parseExpr(), t, tp);
    expectKw("do");
    LoopGuard g(loopDepth_);
    // Registers the control variable by level and slot, so refuseForVariable rejects assignments
    // to it inside the body. Pop removes the entry on any exit from this function.
    forVars_.push_back({sym->level, sym->slot});
    struct Pop {
        std::vector<std::pair<int, int>> &v;
        ~Pop() { v.pop_back(); }
    } pop{forVars_};
    s->body = parseStatement();
    // Null when the body is a single statement and not a Block.
    s->block = dynamic_cast<Block *>(s->body);
    return s;
}

Stmt *Compiler::parseForIn(Symbol *sym, Pos vp)
{
    const Builtins &B = builtins();
    Symbol var = *sym;
    Pos cp = tok().pos;
    Expr *coll = parseExpr();
    Type *ct = coll->type;
    auto *s = prog_.make<ForInStmt>(vp);
    auto *elem = prog_.make<ForInElem>(cp);
    Type *et = nullptr;
    switch (ct->kind) {
    case TK::SArray:
    case TK::DArray:
    case TK::OpenArray:
        s->kind = ForInStmt::Array;
        et = ct->elem;
        break;
    case TK::Str:
        s->kind = ForInStmt::String;
        et = T(B.tChar);
        break;
    case TK::Set:
        s->kind = ForInStmt::Set;
        et = ct->elem;
        break;
    case TK::Class:
        s->kind = ForInStmt::List;
        break;
    default:
        fail(QStringLiteral("For-in statement cannot operate on collection type '%1'")
                 .arg(typeName(ct)),
             cp);
    }
    Symbol hidden;
    hidden.kind = SymK::Var;
    hidden.level = level();
    // The hidden cell holds the collection for the length of the loop. Static and open arrays are
    // kept as Variant; every other collection keeps its own type.
    hidden.type = ct->kind == TK::SArray || ct->kind == TK::OpenArray ? T(B.tVariant) : ct;
    hidden.slot = allocSlot(nullptr);
    Symbol at;
    at.kind = SymK::Var;
    at.level = level();
    // The position counter is an Int64 in the current frame, shared by the element read and the
    // count test.
    at.type = T(B.tInt64);
    at.slot = allocSlot(at.type);
    s->coll = coll;
    s->hidden = varNode(hidden, cp);
    s->at = varNode(at, cp);
    Expr *current;
    if (s->kind == ForInStmt::List) {
        // Lists: their default indexed property and Count.
        const Member *items = ct->cls->findDefault();
        const Member *count = ct->cls->find(QStringLiteral("count"));
        if (!items || !count || count->kind != MemberKind::Property ||
            items->sig->params.size() != 1)
            fail(QStringLiteral("For-in statement cannot operate on collection type '%1'")
                     .arg(typeName(ct)),
                 cp);
        auto *p = prog_.make<PropExpr>(cp);
        p->fn = &items->fn;
        p->sig = items->sig;
        p->self = s->hidden;
        p->member = items;
        p->type = items->propType;
        p->args.push_back(coerce(s->at, items->sig->params[0].type, cp));
        current = p;
        auto *n = prog_.make<PropExpr>(cp);
        n->fn = &count->fn;
        n->self = s->hidden;
        n->member = count;
        n->type = count->propType;
        // Count is coerced to Int64 so that it can be compared with the Int64 position.
        s->count = coerce(n, T(B.tInt64), cp);
    } else {
        elem->kind = s->kind;
        elem->hidden = s->hidden;
        elem->at = s->at;
        elem->type = et;
        current = elem;
    }
    // The element reaches the control variable through makeAssign, so the usual coercion and store
    // forms apply. An element type that cannot be converted to the variable's type fails here.
    s->assign = makeAssign(varNode(var, vp), current, vp);
    expectKw("do");
    LoopGuard g(loopDepth_);
    // Gives the for-in variable the same protection against assignment as in parseFor.
    forVars_.push_back({var.level, var.slot});
    struct Pop {
        std::vector<std::pair<int, int>> &v;
        ~Pop() { v.pop_back(); }
    } pop{forVars_};
    s->body = parseStatement();
    return s;
}

Stmt *Compiler::parseWhile()
{
    auto *s = prog_.make<WhileStmt>(tok().pos);
    s->cond = requireBool(parseExpr());
    expectKw("do");
    LoopGuard g(loopDepth_);
    s->body = parseStatement();
    s->block = dynamic_cast<Block *>(s->body);
    return s;
}

Stmt *Compiler::parseRepeat()
{
    auto *s = prog_.make<RepeatStmt>(tok().pos);
    {
        LoopGuard g(loopDepth_);
        s->body = parseStatementList("until");
        s->block = dynamic_cast<Block *>(s->body);
    }
    expectKw("until");
    s->cond = requireBool(parseExpr());
    return s;
}

Stmt *Compiler::parseTry()
{
    Pos pos = tok().pos;
    // The body runs until "except" or "finally", whichever comes first.
    Stmt *body = parseStatementList("except", "finally");
    if (acceptKw("finally")) {
        auto *s = prog_.make<TryFinally>(pos);
        s->body = body;
        s->fin = parseStatementList("end");
        expectKw("end");
        return s;
    }
    expectKw("except");
    auto *s = prog_.make<TryExcept>(pos);
    s->body = body;
    // "except" without any "on" handler puts all of its statements into s->all, as a handler for
    // every exception.
    if (!isKw("on")) {
        s->all = parseStatementList("end");
        expectKw("end");
        return s;
    }
    while (acceptKw("on")) {
        Handler h;
        QString varName;
        Pos vp;
        // In "on E: EClass do", a ":" after the first identifier means a variable name comes
        // before the class name.
        if (lex_->peek(1).is(":")) {
            varName = expectIdent(&vp);
            next();
        }
        Pos tp;
        QString tn = expectIdent(&tp);
        Type *t = findType(tn.toLower());
        if (!t || t->kind != TK::Class)
            fail(QStringLiteral("Class type expected"), tp);
        h.cls = t->cls;
        expectKw("do");
        // Each handler has its own scope, so its exception variable is visible only in that
        // handler's body. h.slot records the cell the variable uses.
        enter();
        if (!varName.isEmpty()) {
            Symbol v;
            v.kind = SymK::Var;
            v.type = t;
            v.level = level();
            v.slot = h.slot = allocSlot(t);
            declare(varName, v, vp);
        }
        h.body = parseStatement();
        leave();
        s->handlers.push_back(h);
        // Handlers are separated by ";". An else part may follow the last one.
        if (!acceptSym(";"))
            break;
    }
    if (acceptKw("else"))
        s->other = parseStatementList("end");
    expectKw("end");
    return s;
}

Stmt *Compiler::parseRaise()
{
    auto *s = prog_.make<RaiseStmt>(tok().pos);
    // A raise followed directly by a terminator has no object, and s->obj stays unset.
    if (isSym(";") || isKw("end") || isKw("else") || isKw("until") || isKw("except") ||
        isKw("finally"))
        return s;
    Expr *e = parseExpr();
    // Only expressions of class type can be raised.
    if (e->type->kind != TK::Class)
        fail(QStringLiteral("Class type expected"), e->pos);
    s->obj = e;
    return s;
}

Stmt *Compiler::parseWith()
{
    std::vector<WithStmt *> chain;
    // Each object is put in its own slot and opens a nested scope that carries its class, slot and
    // type, so later objects in the list and the body can resolve bare names against it.
    do {
        Pos p = tok().pos;
        Expr *e = parseExpr();
        if (e->type->kind != TK::Class)
            fail(QStringLiteral("Record, object or class type required"), p);
        auto *w = prog_.make<WithStmt>(p);
        w->obj = e;
        w->slot = allocSlot(e->type);
        chain.push_back(w);
        enter();
        scope_->withClass = e->type->cls;
        scope_->withSlot = w->slot;
        scope_->withType = e->type;
    } while (acceptSym(","));
    expectKw("do");
    Stmt *body = parseStatement();
    // Wraps from the innermost object outward, so "with a, b do s" becomes With(a, With(b, s)).
    // Each pass also calls leave() once for one of the enter() calls above.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        leave();
        (*it)->body = body ? body : prog_.make<Block>((*it)->pos);
        body = *it;
    }
    return body;
}

Stmt *Compiler::parseSimpleStatement()
{
    Pos pos = tok().pos;
    if (Symbol *s = lookup(tok().lower); s && s->kind == SymK::Magic) {
        // Only these procedure-like builtins start a statement of their own. Any other builtin is
        // read below as an expression.
        switch (s->magic) {
        case Magic::Write:
        case Magic::WriteLn:
        case Magic::SetLength:
        case Magic::Inc:
        case Magic::Dec:
        case Magic::Include:
        case Magic::Exclude:
        case Magic::Exit:
        case Magic::Break:
        case Magic::Continue:
        case Magic::Val:
        case Magic::Str:
        case Magic::Assert:
        case Magic::Halt:
        case Magic::FreeAndNil: {
            Magic m = s->magic;
            next();
            return parseMagicStatement(m, pos);
        }
        default:
            break;
        }
    }
    // Checks for a loop-variable assignment only when a bare name is followed directly by ":=", so
    // in "a[i] := 0" the i is not checked.
    if (lex_->peek(1).is(":="))
        refuseForVariable();
    Expr *e = parseDesignator(true);
    if (acceptSym(":=")) {
        // Event properties take a procedure, a name or nil through parseEventAssign, not an
        // ordinary expression.
        if (auto *p = dynamic_cast<PropExpr *>(e); p && p->member->kind == MemberKind::Event) {
            if (!p->member->setter)
                fail(QStringLiteral("Cannot assign to a read-only property"), pos);
            return parseEventAssign(e, pos);
        }
        Expr *src = parseExpr();
        return makeAssign(e, src, pos);
    }
    // Only calls, native expressions that are not properties, and Random may stand alone. "x;"
    // reports the type of x instead.
    if (dynamic_cast<CallExpr *>(e) ||
        (dynamic_cast<NativeExpr *>(e) && !dynamic_cast<PropExpr *>(e)) ||
        dynamic_cast<RandomExpr *>(e))
        return prog_.make<ExprStmt>(pos, e);
    // "x = 1" written as a statement is reported as a likely missing ":=".
    if (isSym("="))
        failHere(QStringLiteral("':=' expected"));
    fail(QStringLiteral("Statement expected, but expression of type '%1' found")
             .arg(typeName(e->type)),
         pos);
}

// The current token names the control variable of an enclosing for loop, which the loop
// alone may change.
void Compiler::refuseForVariable()
{
    if (forVars_.empty())
        return;
    Symbol *v = lookup(tok().lower);
    // By-reference variables are skipped. Others match a loop variable only if both level and slot
    // are equal.
    if (v && v->kind == SymK::Var && !v->isRef)
        for (const auto &[lvl, slot] : forVars_)
            if (lvl == v->level && slot == v->slot)
                failHere(QStringLiteral("Assignment to FOR-Loop variable '%1'").arg(tok().text));
}

Stmt *Compiler::parseMagicStatement(Magic m, Pos pos)
{
    const Builtins &B = builtins();
    switch (m) {
    case Magic::Write:
    case Magic::WriteLn: {
        auto *w = prog_.make<WriteStmt>(pos);
        w->newline = m == Magic::WriteLn;
        // "WriteLn" and "WriteLn()" both produce a statement with no arguments.
        if (acceptSym("(") && !acceptSym(")")) {
            do {
                Expr *e = parseExpr();
                auto *a = prog_.make<WriteArg>(e->pos);
                a->type = T(B.tString);
                a->str = toStringExpr(e, e->pos);
                // Numeric arguments also get a Double form, which width and decimals formatting
                // use. Decimals are allowed only on numeric arguments.
                a->real = e->type->isNumeric() ? coerce(e, T(B.tDouble), e->pos) : nullptr;
                if (acceptSym(":")) {
                    a->width = coerce(parseExpr(), T(B.tInt64), e->pos);
                    if (acceptSym(":")) {
                        a->decimals = coerce(parseExpr(), T(B.tInt64), e->pos);
                        if (!a->real)
                            fail(QStringLiteral("Illegal type in Write/Writeln statement"), e->pos);
                    }
                }
                w->args.push_back(a);
            } while (acceptSym(","));
            expectSym(")");
        }
        return w;
    }
    case Magic::SetLength: {
        expectSym("(");
        Pos p = tok().pos;
        auto *s = prog_.make<SetLengthStmt>(pos);
        s->dst = parseExpr();
        if (!s->dst->isLValue() || s->dst->readOnly)
            fail(QStringLiteral("Variable required"), p);
        s->t = s->dst->type;
        if (s->t->kind != TK::Str && s->t->kind != TK::DArray)
            fail(QStringLiteral("Incompatible types"), p);
        Type *t = s->t;
        // Each extra argument goes one dynamic-array level deeper. "array of array of Integer"
        // takes two sizes; a string takes one, after which t becomes null and a further "," fails.
        while (acceptSym(",")) {
            if (!t || (t->kind != TK::Str && t->kind != TK::DArray))
                failHere(QStringLiteral("Too many actual parameters"));
            s->dims.push_back(coerce(parseExpr(), T(B.tInt64), p));
            t = t->kind == TK::DArray ? t->elem : nullptr;
        }
        // At least one length is required, as in SetLength(s, 0).
        if (s->dims.empty())
            fail(QStringLiteral("Not enough actual parameters"), pos);
        expectSym(")");
        return s;
    }
    case Magic::Inc:
    case Magic::Dec: {
        expectSym("(");
        Pos p = tok().pos;
        // The loop-variable check applies only when the argument is a bare name, as in Inc(i) or
        // Inc(i, 2).
        if (tok().type == TT::Ident && (lex_->peek(1).is(")") || lex_->peek(1).is(",")))
            refuseForVariable();
        auto *s = prog_.make<IncStmt>(pos);
        s->var = parseExpr();
        if (!s->var->isLValue() || s->var->readOnly)
            fail(QStringLiteral("Variable required"), p);
        if (!s->var->type->isOrdinal())
            fail(QStringLiteral("Ordinal type required"), p);
        s->t = s->var->type;
        Expr *d = acceptSym(",") ? coerce(parseExpr(), T(B.tInt64), p)
                                 : constant(T(B.tInt64), Value::int64(1), p);
        expectSym(")");
        // Dec is stored as Inc of the negated delta. The negation is folded, so Dec(x) has the
        // constant delta -1.
        if (m == Magic::Dec) {
            auto *n = prog_.make<IntUnary<true>>(p, d, true);
            n->type = T(B.tInt64);
            n->isConst = d->isConst;
            d = fold(n);
        }
        s->delta = d;
        // A local variable keeps its slot, so it can be updated directly.
        if (auto *l = dynamic_cast<VarExpr<AccLocal> *>(s->var))
            s->localSlot = l->acc.k;
        return s;
    }
    case Magic::Include:
    case Magic::Exclude: {
        expectSym("(");
        Pos p = tok().pos;
        auto *s = prog_.make<SetInclude>(pos);
        s->dst = parseExpr();
        if (!s->dst->isLValue() || s->dst->type->kind != TK::Set)
            fail(QStringLiteral("Variable required"), p);
        expectSym(",");
        s->elem = requireOrdinal(parseExpr());
        expectSym(")");
        s->include = m == Magic::Include;
        return s;
    }
    case Magic::Exit: {
        auto *exit = prog_.make<FlowStmt>(pos, Flow::Exit);
        if (!acceptSym("("))
            return exit;
        if (acceptSym(")"))
            return exit;
        // Exit(v) is only allowed in a routine that has a result. It becomes an assignment to that
        // routine's result followed by an Exit, inside one Block.
        Routine *r = scope_->routine;
        if (!r || !r->ret)
            failHere(QStringLiteral("Too many actual parameters"));
        Symbol *res = nullptr;
        // Walks outward through the scopes to the one belonging to this routine, where
        // parseRoutineBody declared "result".
        for (Scope *sc = scope_; sc; sc = sc->parent)
            if (sc->routine == r && sc->syms.contains("result")) {
                res = &sc->syms["result"];
                break;
            }
        Expr *v = parseExpr();
        expectSym(")");
        auto *b = prog_.make<Block>(pos);
        b->list.push_back(makeAssign(varNode(*res, pos), v, pos));
        b->list.push_back(exit);
        return b;
    }
    case Magic::Break:
    case Magic::Continue:
        // loopDepth_ counts the loops enclosing this point in the current parse.
        if (loopDepth_ == 0)
            fail(QStringLiteral("BREAK or CONTINUE outside of loop"), pos);
        return prog_.make<FlowStmt>(pos, m == Magic::Break ? Flow::Break : Flow::Continue);
    case Magic::FreeAndNil: {
        expectSym("(");
        Pos p = tok().pos;
        auto *s = prog_.make<FreeAndNilStmt>(pos);
        s->dst = parseExpr();
        if (!s->dst->isLValue() || s->dst->type->kind != TK::Class)
            fail(QStringLiteral("Variable required"), p);
        expectSym(")");
        return s;
    }
    case Magic::Val: {
        expectSym("(");
        auto *s = prog_.make<ValStmt>(pos);
        Pos sp = tok().pos;
        s->src = coerce(parseExpr(), T(B.tString), sp);
        expectSym(",");
        Pos vp = tok().pos;
        s->dst = parseExpr();
        if (!s->dst->isLValue() || s->dst->readOnly ||
            (s->dst->type->kind != TK::Int && s->dst->type->kind != TK::Real))
            fail(QStringLiteral("Variable required"), vp);
        expectSym(",");
        Pos cp = tok().pos;
        s->code = parseExpr();
        if (!s->code->isLValue() || s->code->readOnly || s->code->type->kind != TK::Int)
            fail(QStringLiteral("Variable required"), cp);
        expectSym(")");
        return s;
    }
    case Magic::Str: {
        // Str(X:Width:Decimals, S) formats as Write does.
        expectSym("(");
        Expr *e = parseExpr();
        auto *a = prog_.make<WriteArg>(e->pos);
        a->type = T(B.tString);
        a->str = toStringExpr(e, e->pos);
        // The value is formatted exactly as a Write argument and then stored in the string
        // variable through makeAssign.
        a->real = e->type->isNumeric() ? coerce(e, T(B.tDouble), e->pos) : nullptr;
        if (acceptSym(":")) {
            a->width = coerce(parseExpr(), T(B.tInt64), e->pos);
            if (acceptSym(":")) {
                a->decimals = coerce(parseExpr(), T(B.tInt64), e->pos);
                if (!a->real)
                    fail(QStringLiteral("Illegal type in Write/Writeln statement"), e->pos);
            }
        }
        expectSym(",");
        Pos dp = tok().pos;
        Expr *dst = parseExpr();
        if (!dst->isLValue() || dst->readOnly || dst->type->kind != TK::Str)
            fail(QStringLiteral("Variable required"), dp);
        expectSym(")");
        return makeAssign(dst, a, pos);
    }
    case Magic::Assert: {
        expectSym("(");
        auto *s = prog_.make<AssertStmt>(pos);
        s->cond = requireBool(parseExpr());
        if (acceptSym(",")) {
            Pos mp = tok().pos;
            s->msg = coerce(parseExpr(), T(B.tString), mp);
        }
        expectSym(")");
        return s;
    }
    case Magic::Halt: {
        auto *s = prog_.make<HaltStmt>(pos);
        if (acceptSym("(")) {
            if (!acceptSym(")")) {
                // Halt, Halt() and Halt(code) are all accepted. The code is coerced to Int64.
                Pos cp = tok().pos;
                s->code = coerce(parseExpr(), T(B.tInt64), cp);
                expectSym(")");
            }
        }
        return s;
    }
    default:
        fail(QStringLiteral("Statement expected"), pos);
    }
}

} // namespace pascal
