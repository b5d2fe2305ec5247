// What the compiler does for the host: parsing registered declarations, indexed properties
// and assigning script procedures to events.
#include "calls.h"
#include "compiler.h"

namespace pascal
{

static Type *T(const Type &t)
{
    return const_cast<Type *>(&t);
}

// Runs parse over a piece of registered text in the host scope; the text must be used up.
template <class F> auto Compiler::parseHostText(const QString &text, const char *what, F parse)
{
    enterHostScopes();
    Lexer lx(&prog_.fileNames, nullptr);
    lx.push(text, QStringLiteral("<declaration>"));
    lex_ = &lx;
    auto result = parse();
    if (tok().type != TT::End)
        failHere(QStringLiteral("Unexpected text after the %1").arg(QLatin1String(what)));
    lex_ = nullptr;
    prog_.fileNames.removeAll(QStringLiteral("<declaration>"));
    return result;
}

Routine *Compiler::parseHostDeclaration(const QString &text, QString *name, QString *kind)
{
    return parseHostText(text, "declaration", [&] {
        if (acceptKw("class") && !isKw("function") && !isKw("procedure"))
            failHere(QStringLiteral("'FUNCTION' expected"));
        *kind = tok().lower;
        if (*kind != QLatin1String("procedure") && *kind != QLatin1String("function") &&
            *kind != QLatin1String("constructor") && *kind != QLatin1String("destructor"))
            failHere(QStringLiteral("'PROCEDURE' or 'FUNCTION' expected"));
        next();
        Pos np;
        *name = expectIdent(&np);
        Routine *r = prog_.newRoutine();
        r->name = *name;
        r->declPos = np;
        r->defined = true;
        if (acceptSym("("))
            parseParams(r);
        // Registered texts are forgiving: a function without a result type returns a
        // Variant, and a result type after "procedure" makes it a function.
        if (acceptSym(":"))
            r->ret = parseType();
        else if (*kind == QLatin1String("function"))
            r->ret = T(builtins().tVariant);
        if (r->ret && *kind == QLatin1String("procedure"))
            *kind = QStringLiteral("function");
        while (acceptSym(";")) {
            // Calling-convention and overload directives change nothing here.
            if (!(acceptKw("overload") || acceptKw("stdcall") || acceptKw("register") ||
                  acceptKw("virtual") || acceptKw("override")))
                break;
        }
        return r;
    });
}

Type *Compiler::parseHostType(const QString &text)
{
    return parseHostText(text, "type", [&] { return parseType(); });
}

std::vector<Type *> Compiler::parseHostTypeList(const QString &text)
{
    return parseHostText(text, "types", [&] {
        std::vector<Type *> types;
        do
            types.push_back(parseType());
        while (acceptSym(",") || acceptSym(";"));
        return types;
    });
}

Routine *Compiler::parseHostParams(const QString &text)
{
    return parseHostText(text, "parameters", [&] {
        Routine *r = prog_.newRoutine();
        r->defined = true;
        if (acceptSym("("))
            parseParams(r);
        return r;
    });
}

// obj.Name[i, j] (the "[" not yet read).
Expr *Compiler::parseIndexedProperty(Expr *obj, const Member *m, Pos pos)
{
    expectSym("[");
    auto *p = prog_.make<PropExpr>(pos);
    const auto &params = m->sig->params;
    do {
        Pos ap = tok().pos;
        if (p->args.size() >= params.size())
            fail(QStringLiteral("Too many actual parameters"), ap);
        p->args.push_back(coerce(parseExpr(), params[p->args.size()].type, ap));
    } while (acceptSym(","));
    expectSym("]");
    if (p->args.size() < params.size())
        fail(QStringLiteral("Not enough actual parameters"), pos);
    p->fn = &m->fn;
    p->sig = m->sig;
    p->self = obj;
    p->member = m;
    p->type = m->propType;
    return p;
}

// Obj.OnEvent := Procedure (or @Procedure, a name as a string, or nil).
Stmt *Compiler::parseEventAssign(Expr *dst, Pos pos)
{
    auto *p = static_cast<PropExpr *>(dst);
    const Member *m = p->member;
    Expr *src = nullptr;
    if (acceptKw("nil")) {
        src = constant(T(builtins().tString), Value::string(QString()), pos);
    } else {
        bool at = acceptSym("@");
        if (tok().type == TT::Ident) {
            Symbol *s = lookup(tok().lower);
            if (s && s->kind == SymK::Routine && !s->routine->native) {
                Pos rp = next().pos;
                Routine *r = s->routine;
                // Parameters beyond the event's get empty values when it calls (lenient fit).
                if (m->eventSig && r->params.size() < m->eventSig->params.size())
                    fail(QStringLiteral("Incompatible types: '%1' needs %2 parameters")
                             .arg(r->name)
                             .arg(m->eventSig->params.size()),
                         rp);
                src = constant(T(builtins().tString), Value::string(r->name), rp);
            }
        }
        if (!src) {
            if (at)
                failHere(QStringLiteral("Procedure expected"));
            Pos ep = tok().pos;
            src = coerce(parseExpr(), T(builtins().tString), ep);
        }
    }
    auto *s = prog_.make<PropSet>(pos);
    s->obj = p->self;
    s->member = m;
    s->value = src;
    return s;
}

} // namespace pascal
