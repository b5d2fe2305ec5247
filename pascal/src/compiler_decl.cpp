// Declarations: the program frame, constants, variables, types and routines.
#include "compiler.h"
#include "convert.h"
#include "lib.h"

#include <cmath>
#include <mutex>

namespace pascal
{

// prog_ is held by reference, so the Program must outlive the Compiler.
Compiler::Compiler(Program &prog, FileLoader loader) : prog_(prog), loader_(std::move(loader)) {}
Compiler::~Compiler() = default;

// Every compile error leaves through this throw, so code after a fail call is never reached.
void Compiler::fail(const QString &msg, Pos pos)
{
    throw CompileError{msg, pos};
}

// acceptSym and acceptKw consume the token only when it matches. The expect forms report a
// mismatch at the current token, with keywords shown in upper case, such as "'OF' expected".
bool Compiler::acceptSym(const char *s)
{
    if (!isSym(s))
        return false;
    next();
    return true;
}
bool Compiler::acceptKw(const char *w)
{
    if (!isKw(w))
        return false;
    next();
    return true;
}
void Compiler::expectSym(const char *s)
{
    if (!acceptSym(s))
        failHere(QStringLiteral("'%1' expected").arg(QLatin1String(s)));
}
void Compiler::expectKw(const char *w)
{
    if (!acceptKw(w))
        failHere(QStringLiteral("'%1' expected").arg(QString::fromLatin1(w).toUpper()));
}
// Reserved words are not accepted as names. The original spelling is returned, and callers
// lowercase it themselves for lookups.
QString Compiler::expectIdent(Pos *pos)
{
    if (tok().type != TT::Ident || isReserved(tok().lower))
        failHere(QStringLiteral("Identifier expected"));
    if (pos)
        *pos = tok().pos;
    return next().text;
}

// A new scope inherits its parent's level and routine, so a nested block inside a routine still
// allocates into that routine's frame. scopes_ owns every scope ever entered.
void Compiler::enter()
{
    auto s = std::make_unique<Scope>();
    s->parent = scope_;
    s->level = scope_ ? scope_->level : 0;
    s->routine = scope_ ? scope_->routine : nullptr;
    scope_ = s.get();
    scopes_.push_back(std::move(s));
}
// leave only moves back to the parent. The scope itself stays owned by scopes_, so Symbol pointers
// into it remain usable.
void Compiler::leave()
{
    scope_ = scope_->parent;
}

// Searches from the innermost scope outward. A with-scope answers only with members of its class,
// and any other name goes on to the enclosing scope. A library routine that is found gets its
// Pascal header parsed before it is returned, so its params and ret are filled in.
Symbol *Compiler::lookup(const QString &lower)
{
    for (Scope *s = scope_; s; s = s->parent) {
        if (s->withClass) {
            if (const Member *m = s->withClass->find(lower)) {
                // Kept in the scope so that the pointer stays valid.
                Symbol sym;
                sym.kind = SymK::Member;
                sym.member = m;
                sym.slot = s->withSlot;
                sym.level = s->level;
                sym.type = s->withType;
                s->syms.insert(lower, sym);
                return &s->syms[lower];
            }
            continue;
        }
        // constFind: the system scope's table is shared between programs and must not detach.
        auto it = s->syms.constFind(lower);
        if (it != s->syms.constEnd()) {
            if (it->kind == SymK::Routine && it->routine->lazyDecl.load(std::memory_order_acquire))
                declareLazyRoutine(it->routine);
            return const_cast<Symbol *>(&it.value());
        }
    }
    return nullptr;
}

Type *Compiler::findType(const QString &lower)
{
    Symbol *s = lookup(lower);
    return s && s->kind == SymK::Type ? s->type : nullptr;
}

// Duplicates are checked only in the current scope and case-insensitively, so an inner name may
// shadow an outer one but "X" and "x" cannot both be declared in one section.
void Compiler::declare(const QString &name, const Symbol &sym, Pos pos)
{
    QString lower = name.toLower();
    if (scope_->syms.contains(lower))
        fail(QStringLiteral("Identifier redeclared: '%1'").arg(name), pos);
    scope_->syms.insert(lower, sym);
}

// Inside a routine, the slot is the routine's next frame index and its type is recorded for
// finishFrame. Outside any routine, the slot is the next global index.
int Compiler::allocSlot(Type *t)
{
    if (Routine *r = scope_->routine) {
        r->slotTypes.push_back(t);
        return r->frameSize++;
    }
    prog_.globalTypes.push_back(t);
    return int(prog_.globalTypes.size()) - 1;
}

// Rebuilds the routine's per-slot tags and its list of static-array slots from slotTypes.
// Everything is cleared first, so calling it again recomputes the lists instead of appending to
// them. A slot with no type gets Tag::Unassigned.
void Compiler::finishFrame(Routine *r)
{
    r->slotTags.clear();
    r->staticSlots.clear();
    r->staticCellCount = 0;
    for (size_t i = 0; i < r->slotTypes.size(); ++i) {
        Type *t = r->slotTypes[i];
        r->slotTags.push_back(t ? tagFor(t) : Tag::Unassigned);
        if (t && t->kind == TK::SArray) {
            r->staticSlots.push_back(int(i));
            r->staticCellCount += staticCells(t);
        }
    }
}

// Fills the current scope with the names every program starts with: type aliases, constants,
// library enum and set types, magic routines and the library routines. Several names share one
// Type object, so LongInt and Integer are the very same type.
void Compiler::declareSystem()
{
    const Builtins &b = builtins();
    auto type = [&](const char *n, const Type *t) {
        Symbol s;
        s.kind = SymK::Type;
        s.type = const_cast<Type *>(t);
        scope_->syms.insert(QString::fromLatin1(n).toLower(), s);
    };
    type("Integer", &b.tInteger);
    type("LongInt", &b.tInteger);
    type("Int64", &b.tInt64);
    type("Byte", &b.tByte);
    type("Word", &b.tWord);
    type("Cardinal", &b.tCardinal);
    type("LongWord", &b.tCardinal);
    type("ShortInt", &b.tShortInt);
    type("SmallInt", &b.tSmallInt);
    type("Boolean", &b.tBoolean);
    type("Char", &b.tChar);
    type("WideChar", &b.tChar);
    type("AnsiChar", &b.tChar);
    type("String", &b.tString);
    type("WideString", &b.tString);
    type("AnsiString", &b.tString);
    type("UnicodeString", &b.tString);
    type("ShortString", &b.tString);
    type("Real", &b.tDouble);
    type("Double", &b.tDouble);
    type("Extended", &b.tDouble);
    type("Single", &b.tSingle);
    type("Currency", &b.tCurrency);
    type("TDateTime", &b.tDateTime);
    type("TDate", &b.tDateTime);
    type("TTime", &b.tDateTime);
    type("Variant", &b.tVariant);
    type("OleVariant", &b.tVariant);
    for (const auto &c : b.classes)
        type(c->name.toLatin1().constData(), c->type);

    auto cnst = [&](const char *n, const Type *t, Value v) {
        Symbol s;
        s.kind = SymK::Const;
        s.type = const_cast<Type *>(t);
        s.value = std::move(v);
        scope_->syms.insert(QString::fromLatin1(n).toLower(), s);
    };
    cnst("True", &b.tBoolean, Value::boolean(true));
    cnst("False", &b.tBoolean, Value::boolean(false));
    cnst("MaxInt", &b.tInteger, Value::integer(INT32_MAX));
    cnst("MaxLongInt", &b.tInteger, Value::integer(INT32_MAX));
    cnst("Null", &b.tVariant, Value::null());
    cnst("Unassigned", &b.tVariant, Value());
    cnst("Pi", &b.tDouble, Value::real(3.14159265358979323846));
    cnst("varEmpty", &b.tInteger, Value::integer(0));
    cnst("varNull", &b.tInteger, Value::integer(1));
    cnst("varSmallint", &b.tInteger, Value::integer(2));
    cnst("varInteger", &b.tInteger, Value::integer(3));
    cnst("varSingle", &b.tInteger, Value::integer(4));
    cnst("varDouble", &b.tInteger, Value::integer(5));
    cnst("varCurrency", &b.tInteger, Value::integer(6));
    cnst("varDate", &b.tInteger, Value::integer(7));
    cnst("varBoolean", &b.tInteger, Value::integer(11));
    cnst("varInt64", &b.tInteger, Value::integer(20));
    cnst("varString", &b.tInteger, Value::integer(0x100));
    cnst("varUString", &b.tInteger, Value::integer(0x102));

    // rfReplaceAll / rfIgnoreCase form a set for StringReplace.
    Type *flags = prog_.newType(TK::Enum);
    flags->name = "TReplaceFlag";
    flags->enumNames = {"rfReplaceAll", "rfIgnoreCase"};
    flags->lo = 0;
    flags->hi = 1;
    flags->ranged = true;
    Type *flagSet = prog_.newType(TK::Set);
    flagSet->name = "TReplaceFlags";
    flagSet->elem = flags;
    flags->flagsOf = flagSet; // StringReplace(S, A, B, rfReplaceAll or rfIgnoreCase)
    type("TReplaceFlag", flags);
    type("TReplaceFlags", flagSet);
    // The values 0 and 1 follow the order of enumNames above.
    cnst("rfReplaceAll", flags, Value::integer(0));
    cnst("rfIgnoreCase", flags, Value::integer(1));

    Type *floatFormat = prog_.newType(TK::Enum);
    floatFormat->name = "TFloatFormat";
    floatFormat->enumNames = {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"};
    floatFormat->lo = 0;
    floatFormat->hi = 4;
    floatFormat->ranged = true;
    type("TFloatFormat", floatFormat);
    // Each constant's value is its position in enumNames, so ffGeneral is 0 and ffCurrency is 4,
    // matching hi.
    for (int k = 0; k < floatFormat->enumNames.size(); ++k)
        cnst(floatFormat->enumNames[k].toLatin1().constData(), floatFormat, Value::integer(k));
    Type *charSet = prog_.newType(TK::Set);
    charSet->name = "TSysCharSet";
    // const_cast is needed because elem holds a non-const Type pointer.
    charSet->elem = &const_cast<Builtins &>(b).tChar;
    type("TSysCharSet", charSet);

    cnst("sLineBreak", &b.tString, Value::string(QStringLiteral("\n")));
    cnst("EmptyStr", &b.tString, Value::string(QString()));
    cnst("PathDelim", &b.tChar, Value::integer('/'));
    cnst("MinInt", &b.tInteger, Value::integer(INT32_MIN));
    cnst("MaxDouble", &b.tDouble, Value::real(1.7976931348623157e308));
    cnst("MinDouble", &b.tDouble, Value::real(4.9406564584124654e-324));
    cnst("NaN", &b.tDouble, Value::real(std::nan("")));
    cnst("Infinity", &b.tDouble, Value::real(HUGE_VAL));
    cnst("NegInfinity", &b.tDouble, Value::real(-HUGE_VAL));
    cnst("HoursPerDay", &b.tInteger, Value::integer(24));
    cnst("MinsPerDay", &b.tInteger, Value::integer(1440));
    cnst("SecsPerDay", &b.tInteger, Value::integer(86400));
    cnst("MSecsPerDay", &b.tInteger, Value::integer(86400000));
    cnst("MinsPerHour", &b.tInteger, Value::integer(60));
    cnst("SecsPerMin", &b.tInteger, Value::integer(60));
    cnst("MSecsPerSec", &b.tInteger, Value::integer(1000));

    // Unlike type() and cnst(), this loop stores the names as written, so every key in this table
    // must already be lower case.
    static const std::pair<const char *, Magic> magics[] = {
        {"write", Magic::Write},     {"writeln", Magic::WriteLn}, {"length", Magic::Length},
        {"high", Magic::High},       {"low", Magic::Low},         {"setlength", Magic::SetLength},
        {"inc", Magic::Inc},         {"dec", Magic::Dec},         {"ord", Magic::Ord},
        {"chr", Magic::Chr},         {"succ", Magic::Succ},       {"pred", Magic::Pred},
        {"exit", Magic::Exit},       {"break", Magic::Break},     {"continue", Magic::Continue},
        {"abs", Magic::Abs},         {"sqr", Magic::Sqr},         {"assigned", Magic::Assigned},
        {"include", Magic::Include}, {"exclude", Magic::Exclude}, {"random", Magic::Random},
        {"min", Magic::Min},         {"max", Magic::Max},         {"freeandnil", Magic::FreeAndNil},
        {"sizeof", Magic::SizeOf},   {"copy", Magic::Copy},       {"ifthen", Magic::IfThen},
        {"concat", Magic::Concat},   {"val", Magic::Val},         {"str", Magic::Str},
        {"assert", Magic::Assert},   {"halt", Magic::Halt},       {"charinset", Magic::CharInSet},
    };
    for (const auto &[n, m] : magics) {
        Symbol s;
        s.kind = SymK::Magic;
        s.magic = m;
        scope_->syms.insert(QString::fromLatin1(n), s);
    }

    // The library routines are declared by their Pascal headers, each read on first use.
    for (const LibEntry &e : systemLibrary()) {
        // Only the routine's name is taken from its header now, by skipping the first word and the
        // spaces after it and then reading identifier characters. "function Foo(X: Integer):
        // Integer;" gives "Foo".
        const char *p = e.decl;
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
        const char *end = p;
        while (*end == '_' || (*end >= 'a' && *end <= 'z') || (*end >= 'A' && *end <= 'Z') ||
               (*end >= '0' && *end <= '9'))
            ++end;
        Routine *r = prog_.newRoutine();
        r->name = QString::fromLatin1(p, end - p);
        r->native = e.fn;
        r->defined = true;
        // A non-null lazyDecl marks the routine whose parameters and result are not parsed yet;
        // declareLazyRoutine fills them in on first lookup.
        r->lazyDecl.store(e.decl, std::memory_order_relaxed);
        Symbol s;
        s.kind = SymK::Routine;
        s.routine = r;
        scope_->syms.insert(r->name.toLower(), s);
    }
}

namespace
{
// The process-wide system scope and the compiler that reads the library's headers in it.
Program *systemProgram = nullptr;
Compiler *systemCompiler = nullptr;
std::mutex systemMutex;
} // namespace

// Parses a library routine's header on first use, under systemMutex. lazyDecl is checked again
// inside the lock, so a routine already handled by another thread is returned untouched.
void Compiler::declareLazyRoutine(Routine *r)
{
    std::lock_guard lock(systemMutex);
    const char *decl = r->lazyDecl.load(std::memory_order_acquire);
    if (!decl)
        return;
    Compiler &c = *systemCompiler;
    // The header is read through a temporary lexer swapped into the shared system compiler.
    // Restore puts back the previous lexer and drops the "<system>" file name even when
    // parseHeader throws.
    Lexer lx(&systemProgram->fileNames, nullptr);
    lx.push(QString::fromLatin1(decl), QStringLiteral("<system>"));
    struct Restore {
        Compiler &c;
        Lexer *saved;
        ~Restore()
        {
            c.lex_ = saved;
            systemProgram->fileNames.removeAll(QStringLiteral("<system>"));
        }
    } restore{c, c.lex_};
    c.lex_ = &lx;
    // The text starts with "function" or "procedure". next() skips that keyword because
    // parseHeader expects the name.
    bool isFunc = c.tok().kw("function");
    c.next();
    QString name;
    Pos np;
    bool hasParams;
    Routine *parsed = c.parseHeader(isFunc, &name, &np, &hasParams);
    // The parsed fields are moved into the routine already in the symbol tables, so every
    // program's existing Symbol pointing at r sees them. The release store pairs with the acquire
    // loads in lookup and here.
    r->params = std::move(parsed->params);
    r->ret = parsed->ret;
    r->declPos = parsed->declPos;
    r->lazyDecl.store(nullptr, std::memory_order_release);
}

// The system scope is built once per process and shared (copy-on-write) by every program.
const QHash<QString, Symbol> &Compiler::systemSymbols()
{
    // The lambda runs once per process. It builds the system scope with a dedicated compiler and
    // keeps a copy of its table for every program to start from.
    static QHash<QString, Symbol> *syms = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        systemProgram = new Program; // owns the library's routines for the life of the process
        systemCompiler = new Compiler(*systemProgram, nullptr);
        systemCompiler->enter();
        systemCompiler->declareSystem();
        syms = new QHash<QString, Symbol>(systemCompiler->scope_->syms);
    });
    return *syms;
}

// Forces every library header to be parsed now, each under the same mutex as an on-demand parse.
void Compiler::declareWholeSystem()
{
    for (const Symbol &s : systemSymbols())
        if (s.kind == SymK::Routine && s.routine->lazyDecl.load(std::memory_order_acquire))
            declareLazyRoutine(s.routine);
}

void declareAllSystemRoutines()
{
    Compiler::declareWholeSystem();
}

// Opens the system scope, then a host scope on top of it when host symbols exist, so host names
// shadow library names. The program's own scopes are entered above both.
void Compiler::enterHostScopes()
{
    enter();
    system_ = scope_;
    scope_->syms = systemSymbols();
    if (hostSyms_) {
        enter();
        scope_->syms = *hostSyms_;
    }
}

// Declaration sections may come in any order and repeat. Parsing stops at the first token that
// opens none of them, and initializers are appended to initInto.
void Compiler::parseDeclarations(Block *initInto)
{
    for (;;) {
        if (acceptKw("const"))
            parseConstSection(initInto);
        else if (acceptKw("var"))
            parseVarSection(initInto);
        else if (acceptKw("type"))
            parseTypeSection();
        else if (acceptKw("procedure"))
            parseRoutine(false);
        else if (acceptKw("function"))
            parseRoutine(true);
        else
            return;
    }
}

// Returns the value of a constant expression. Whatever fold could not reduce is evaluated now in a
// throwaway context. A script error raised there becomes a compile error at the expression, and
// currentCtx is restored on both paths.
Value Compiler::constValue(Expr *e)
{
    if (!e->isConst)
        fail(QStringLiteral("Constant expression expected"), e->pos);
    Expr *c = fold(e);
    if (auto *ce = dynamic_cast<ConstExpr *>(c))
        return ce->v;
    // A conversion that fold() left for run time: here it must succeed now.
    Ctx dummy;
    Frame fr{nullptr, nullptr, &dummy};
    Ctx *saved = currentCtx;
    currentCtx = nullptr;
    try {
        Value v = c->eval(fr);
        currentCtx = saved;
        return v;
    } catch (ScriptError &err) {
        currentCtx = saved;
        fail(exceptionMessage(err.exc), e->pos);
    }
}

void Compiler::parseConstSection(Block *initInto)
{
    while (tok().type == TT::Ident && !isReserved(tok().lower)) {
        Pos pos;
        QString name = expectIdent(&pos);
        // Typed constants always take a global slot (level 0), even inside a routine, which is how
        // a routine's typed constant keeps its value between calls.
        if (acceptSym(":")) {
            // A typed constant is a variable initialised once, when the program starts; in a
            // routine it keeps its value from call to call, as in Delphi.
            Type *t = parseType();
            expectSym("=");
            Expr *init = parseTypedConstInit(t);
            expectSym(";");
            Symbol s;
            s.kind = SymK::Var;
            s.type = t;
            s.level = 0;
            // The slot is taken directly from the globals, because allocSlot would use the
            // routine's frame.
            prog_.globalTypes.push_back(t);
            s.slot = int(prog_.globalTypes.size()) - 1;
            Stmt *st = makeAssign(varNode(s, pos), init, pos);
            if (scope_->routine) {
                // Before any code runs: the routine may be called by a unit's main block.
                routineConsts_->list.push_back(st);
            } else {
                initInto->list.push_back(st);
            }
            declare(name, s, pos);
            continue;
        }
        // An untyped constant takes its type from the expression and its value now, and no slot is
        // allocated.
        expectSym("=");
        Expr *e = parseExpr();
        expectSym(";");
        Symbol s;
        s.kind = SymK::Const;
        s.type = e->type;
        s.value = constValue(e);
        declare(name, s, pos);
    }
}

// A static array initialised with "(" must list exactly hi - lo + 1 items, and nested arrays
// recurse. array[1..2, 1..3] of Integer takes ((1, 2, 3), (4, 5, 6)). Anything else is an
// expression converted to t.
Expr *Compiler::parseTypedConstInit(Type *t)
{
    if (t->kind == TK::SArray && isSym("(")) {
        Pos pos = next().pos;
        auto *ctor = prog_.make<ArrayCtor>(pos);
        ctor->type = t;
        for (int64_t i = t->lo; i <= t->hi; ++i) {
            ctor->items.push_back(parseTypedConstInit(t->elem));
            if (i < t->hi)
                expectSym(",");
        }
        expectSym(")");
        return ctor;
    }
    Pos pos = tok().pos;
    return coerce(parseExpr(), t, pos);
}

// In "A, B: T = X", every name gets its own slot and its own assignment, but all the assignments
// share the single parsed initializer node.
void Compiler::parseVarSection(Block *initInto)
{
    while (tok().type == TT::Ident && !isReserved(tok().lower)) {
        std::vector<std::pair<QString, Pos>> names;
        do {
            Pos p;
            QString n = expectIdent(&p);
            names.push_back({n, p});
        } while (acceptSym(","));
        expectSym(":");
        Type *t = parseType();
        Expr *init = nullptr;
        if (acceptSym("="))
            init = parseTypedConstInit(t);
        expectSym(";");
        for (const auto &[n, p] : names) {
            Symbol s;
            s.kind = SymK::Var;
            s.type = t;
            s.level = level();
            s.slot = allocSlot(t);
            if (init)
                initInto->list.push_back(makeAssign(varNode(s, p), init, p));
            declare(n, s, p);
        }
    }
}

void Compiler::parseTypeSection()
{
    while (tok().type == TT::Ident && !isReserved(tok().lower)) {
        Pos pos;
        QString name = expectIdent(&pos);
        expectSym("=");
        Type *t = parseType();
        expectSym(";");
        // Only an unnamed type takes the declared name. An alias such as "type MyInt = Integer"
        // leaves the shared builtin's name unchanged.
        if (t->name.isEmpty() || t->kind == TK::Enum || t->kind == TK::SArray ||
            t->kind == TK::DArray || t->kind == TK::Set) {
            if (t->name.isEmpty())
                t->name = name;
        }
        Symbol s;
        s.kind = SymK::Type;
        s.type = t;
        declare(name, s, pos);
    }
}

std::pair<int64_t, int64_t> Compiler::parseIndexRange(Type **indexType)
{
    // The index is either an ordinal type name standing alone before "," or "]", or a constant
    // range lo..hi. A plain integer type counts only when it is ranged or at most 16 bits wide:
    // array[Byte] gives 0..255, while array[Integer] fails.
    if (tok().type == TT::Ident && (lex_->peek(1).is(",") || lex_->peek(1).is("]"))) {
        if (Type *t = findType(tok().lower)) {
            Pos p = next().pos;
            if (!t->isOrdinal() || (t->kind == TK::Int && !t->ranged && t->ik != IntK::U8 &&
                                    t->ik != IntK::S8 && t->ik != IntK::U16 && t->ik != IntK::S16))
                fail(QStringLiteral("Ordinal type required"), p);
            *indexType = t;
            return {t->lo, t->hi};
        }
    }
    Pos p = tok().pos;
    Expr *lo = parseExpr();
    expectSym("..");
    Expr *hi = parseExpr();
    Value a = constValue(lo), b = constValue(hi);
    if (!lo->type->isOrdinal() || !hi->type->isOrdinal())
        fail(QStringLiteral("Ordinal type required"), p);
    if (a.i > b.i)
        fail(QStringLiteral("Low bound exceeds high bound"), p);
    *indexType = lo->type;
    return {a.i, b.i};
}

// Builds a static or dynamic array type. "array of const" returns the shared builtin type, and
// "array of T" returns a new dynamic array.
Type *Compiler::parseArrayType()
{
    if (acceptSym("[")) {
        std::vector<std::pair<int64_t, int64_t>> dims;
        std::vector<Type *> indexTypes;
        do {
            Type *it = nullptr;
            dims.push_back(parseIndexRange(&it));
            indexTypes.push_back(it);
        } while (acceptSym(","));
        expectSym("]");
        expectKw("of");
        Pos p = tok().pos;
        Type *elem = parseType();
        int64_t total = 1;
        // Dimensions are wrapped from last to first, so array[1..2, 0..4] of T becomes array[1..2]
        // of array[0..4] of T. dims.rend() - it - 1 maps the reverse iterator back to the
        // dimension's forward position, matching its index type.
        for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
            Type *a = prog_.newType(TK::SArray);
            a->lo = it->first;
            a->hi = it->second;
            a->elem = elem;
            Type *ix = indexTypes[size_t(dims.rend() - it - 1)];
            // The index type is kept only when it is not an integer type (enum, Char, Boolean or
            // their subranges), so High and Low can return it.
            a->index = ix && ix->kind != TK::Int ? ix : nullptr;
            uint64_t n = uint64_t(a->hi - a->lo) + 1;
            // Each dimension and the product of all of them are capped at 2^24 elements. [1..5000,
            // 1..5000] gives 25,000,000 > 16,777,216 and fails.
            if (n > (1u << 24) || (total *= int64_t(n)) > (1 << 24))
                fail(QStringLiteral("Data type too large"), p);
            elem = a;
        }
        return elem;
    }
    expectKw("of");
    if (acceptKw("const"))
        return const_cast<Type *>(&builtins().tConstArray);
    Type *a = prog_.newType(TK::DArray);
    a->elem = parseType();
    return a;
}

Type *Compiler::parseType()
{
    Pos pos = tok().pos;
    // This caps recursion on nested types. Unnest undoes the increment on every exit, including a
    // thrown error.
    if (++nesting_ > 100)
        fail(QStringLiteral("Type nested too deeply"), pos);
    struct Unnest {
        int &n;
        ~Unnest() { --n; }
    } un{nesting_};
    acceptKw("packed"); // layout hints mean nothing here
    if (acceptKw("array"))
        return parseArrayType();
    if (acceptKw("set")) {
        expectKw("of");
        Pos ep = tok().pos;
        Type *base = parseType();
        // set of Char holds the first 256 characters, as sets of byte-sized chars do.
        if (!base->isOrdinal() || base->lo < 0 || (base->hi > 255 && base->kind != TK::Char))
            fail(QStringLiteral("Sets may have at most 256 elements"), ep);
        Type *s = prog_.newType(TK::Set);
        s->elem = base;
        return s;
    }
    // Each enumerator is declared as a constant of the new type in the current scope, with values
    // 0, 1, 2 in the order listed.
    if (acceptSym("(")) {
        Type *e = prog_.newType(TK::Enum);
        e->ranged = true;
        int64_t n = 0;
        do {
            Pos p;
            QString name = expectIdent(&p);
            e->enumNames.push_back(name);
            Symbol s;
            s.kind = SymK::Const;
            s.type = e;
            s.value = Value::integer(n++);
            declare(name, s, p);
        } while (acceptSym(","));
        expectSym(")");
        e->lo = 0;
        e->hi = n - 1;
        return e;
    }
    if (isKw("record") || isKw("class") || isSym("^"))
        failHere(QStringLiteral("This kind of type declaration is not supported"));
    // An identifier followed by ".." starts a subrange such as Low..High. An identifier that is
    // known but is not a type, such as a constant, also falls through to subrange parsing.
    if (tok().type == TT::Ident && !isReserved(tok().lower) && !lex_->peek(1).is("..")) {
        if (Type *t = findType(tok().lower)) {
            next();
            if (t->kind == TK::Str && acceptSym("[")) {
                // String[N]: values stored into it are cut to N characters.
                Pos lp = tok().pos;
                Expr *n = parseExpr();
                Value len = constValue(n);
                expectSym("]");
                if (n->type->kind != TK::Int || len.i < 1)
                    fail(QStringLiteral("Constant expression violates subrange bounds"), lp);
                Type *limited = prog_.newType(TK::Str);
                *limited = *t;
                limited->maxLength = len.i;
                return limited;
            }
            return t;
        }
        if (!lookup(tok().lower))
            failHere(QStringLiteral("Undeclared identifier: '%1'").arg(tok().text));
    }
    // A subrange lo..hi of an ordinal type.
    Expr *lo = parseExpr();
    if (!isSym(".."))
        fail(QStringLiteral("Type expected"), pos);
    next();
    Expr *hi = parseExpr();
    Value a = constValue(lo), b = constValue(hi);
    if (!lo->type->isOrdinal())
        fail(QStringLiteral("Ordinal type required"), pos);
    if (a.i > b.i)
        fail(QStringLiteral("Low bound exceeds high bound"), pos);
    // The subrange copies its base type without the name. Integer subranges are widened to S64 and
    // limited only by lo and hi: 1..10 is an S64 with lo 1 and hi 10.
    Type *t = prog_.newType(lo->type->kind);
    *t = *lo->type;
    t->name.clear();
    if (t->kind == TK::Int)
        t->ik = IntK::S64;
    t->lo = a.i;
    t->hi = b.i;
    t->ranged = true;
    return t;
}

// Parses parameter groups after "(" has been consumed. A group without a type is Variant. A
// group's mode, type and default apply to every name in it. "out" is a mode only when a name
// follows, so a parameter may itself be called Out.
void Compiler::parseParams(Routine *r)
{
    if (acceptSym(")"))
        return;
    for (;;) {
        ParamMode mode = ParamMode::Value;
        if (acceptKw("var"))
            mode = ParamMode::Var;
        else if (acceptKw("const"))
            mode = ParamMode::Const;
        else if (tok().kw("out") && lex_->peek(1).type == TT::Ident) {
            next();
            mode = ParamMode::Out;
        }
        std::vector<QString> names;
        do
            names.push_back(expectIdent());
        while (acceptSym(","));
        Type *t = &const_cast<Builtins &>(builtins()).tVariant;
        if (acceptSym(":")) {
            if (acceptKw("array")) {
                if (!acceptKw("of")) {
                    // A bare "array" (host declarations use it) takes any open array.
                    t = prog_.newType(TK::OpenArray);
                    t->elem = &const_cast<Builtins &>(builtins()).tVariant;
                } else if (acceptKw("const")) {
                    t = const_cast<Type *>(&builtins().tConstArray);
                } else {
                    t = prog_.newType(TK::OpenArray);
                    t->elem = parseType();
                }
            } else {
                t = parseType();
            }
        }
        Value def;
        bool hasDef = false;
        if (acceptSym("=")) {
            Pos p = tok().pos;
            // A default is converted to the parameter type and must be constant.
            def = constValue(coerce(parseExpr(), t, p));
            hasDef = true;
        }
        for (const QString &n : names) {
            Param p;
            p.name = n;
            p.type = t;
            p.mode = mode;
            p.hasDefault = hasDef;
            p.defaultValue = def;
            r->params.push_back(p);
        }
        if (acceptSym(")"))
            return;
        expectSym(";");
        // "(A: Integer; B: string;)": many existing scripts close their lists so.
        if (acceptSym(")"))
            return;
    }
}

// Creates a new routine owned by prog_ from "Name(params): Type;", with the leading keyword
// already consumed. hasParams reports whether a parameter list in parentheses was present.
Routine *Compiler::parseHeader(bool isFunction, QString *name, Pos *namePos, bool *hasParams)
{
    *name = expectIdent(namePos);
    Routine *r = prog_.newRoutine();
    r->name = *name;
    r->declPos = *namePos;
    *hasParams = false;
    if (acceptSym("(")) {
        *hasParams = true;
        parseParams(r);
    }
    if (isFunction) {
        expectSym(":");
        r->ret = parseType();
    }
    expectSym(";");
    return r;
}

} // namespace pascal
