// The program frame: the script and its units, routines, and the code blocks that are read
// once the whole program has been declared.
#include "compiler.h"

#include <QDir>

namespace pascal
{

void Compiler::compileProgram(const QString &source, const QString &fileName)
{
    enterHostScopes();
    enter(); // the script's own global scope
    // Typed constants of routines are set before any code runs, a unit's main block included.
    routineConsts_ = prog_.make<Block>(Pos{});
    prog_.init.push_back(routineConsts_);
    lexOwner_ = std::make_unique<Lexer>(&prog_.fileNames, loader_);
    lex_ = lexOwner_.get();
    lex_->push(source, fileName);
    usedFiles_.insert(QDir::cleanPath(fileName));
    parseScript(false);
    compileDeferred();
    for (const auto &r : prog_.routines)
        if (!r->native && !r->defined)
            fail(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->name),
                 r->declPos);
}

void Compiler::parseScript(bool isUnit)
{
    if (acceptKw("program") || acceptKw("unit")) {
        expectIdent();
        expectSym(";");
    }
    if (acceptKw("uses"))
        parseUses();
    auto *init = prog_.make<Block>(tok().pos);
    parseDeclarations(init);
    prog_.init.push_back(init);
    if (isKw("begin")) {
        Deferred main;
        main.scope = scope_;
        main.pos = tok().pos;
        if (isUnit) {
            main.initIndex = int(prog_.init.size());
            prog_.init.push_back(prog_.make<Block>(main.pos)); // replaced by the block itself
        }
        deferBlock(std::move(main));
        if (!isSym("."))
            failHere(QStringLiteral("'.' expected"));
        // Nothing after the final "end." is read.
        return;
    }
    if (isKw("end")) { // a declarations-only script may still close with "end."
        next();
        if (!isSym("."))
            failHere(QStringLiteral("'.' expected"));
        return;
    }
    if (tok().type != TT::End)
        failHere(QStringLiteral("'BEGIN' expected"));
}

void Compiler::parseUses()
{
    for (;;) {
        if (tok().type != TT::Str) {
            // Plain unit names (SysUtils, Classes) are accepted and ignored.
            expectIdent();
        } else {
            Token t = next();
            QString path, text;
            if (lex_->replaying()) {
                // A compiled form: the unit's tokens follow on the same tape.
                if (!lex_->replayUnit(&path))
                    fail(QStringLiteral("The compiled script is damaged: unit '%1' is missing")
                             .arg(t.text),
                         t.pos);
            } else {
                if (!loader_ || !loader_(t.text, &path, &text))
                    fail(QStringLiteral("File not found: '%1'").arg(t.text), t.pos);
                lex_->recordUnit(path);
            }
            // Each unit is read once, however many units name it and in whatever circle;
            // its routines are known to all code because bodies are read last.
            if (!usedFiles_.contains(path)) {
                usedFiles_.insert(path);
                if (usedFiles_.size() > 64)
                    fail(QStringLiteral("Too many units"), t.pos);
                Lexer unitLex(&prog_.fileNames, loader_);
                unitLex.push(text, path);
                Lexer *saved = lex_;
                lex_ = &unitLex;
                parseScript(true);
                lex_ = saved;
            }
        }
        if (!acceptSym(","))
            break;
    }
    expectSym(";");
}

void Compiler::parseRoutine(bool isFunction)
{
    QString name;
    Pos pos;
    bool hasParams;
    Routine *r = parseHeader(isFunction, &name, &pos, &hasParams);
    bool isForward = false;
    for (;;) {
        if (acceptKw("forward"))
            isForward = true;
        else if (!(acceptKw("overload") || acceptKw("register") || acceptKw("stdcall")))
            break;
        expectSym(";");
    }
    Symbol *existing =
        scope_->syms.contains(name.toLower()) ? &scope_->syms[name.toLower()] : nullptr;
    if (existing && existing->kind == SymK::Routine && existing->routine->isForward &&
        !existing->routine->defined && !isForward) {
        Routine *f = existing->routine;
        if (hasParams && f->params.size() != r->params.size())
            fail(QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name),
                 pos);
        r->defined = true; // the header copy is never called
        r = f;
    } else {
        Symbol s;
        s.kind = SymK::Routine;
        s.routine = r;
        declare(name, s, pos);
    }
    r->level = level() + 1;
    if (isForward) {
        r->isForward = true;
        return;
    }
    if (!scope_->routine) {
        // A top-level routine's body may call routines declared further down, or in a unit
        // that uses this one: it is read after all declarations.
        r->defined = true;
        Deferred body;
        body.routine = r;
        body.scope = scope_;
        body.pos = pos;
        deferBlock(std::move(body));
    } else {
        parseRoutineBody(r, pos);
    }
    expectSym(";");
}

void Compiler::parseRoutineBody(Routine *r, Pos pos)
{
    enter();
    scope_->level = r->level;
    scope_->routine = r;
    r->slotTypes.clear();
    r->frameSize = 0;
    if (r->ret) {
        Symbol res;
        res.kind = SymK::Var;
        res.type = r->ret;
        res.level = r->level;
        res.slot = allocSlot(r->ret);
        scope_->syms.insert("result", res);
    }
    for (const Param &p : r->params) {
        Symbol s;
        s.kind = SymK::Var;
        s.type = p.type;
        s.level = r->level;
        s.isRef = p.byRef();
        s.slot = allocSlot(p.byRef() ? nullptr : p.type);
        s.readOnly = p.mode == ParamMode::Const;
        declare(p.name, s, pos);
    }
    r->keepSlots.clear();
    for (const Param &p : r->params)
        r->keepSlots.push_back(p.byRef() ? allocSlot(nullptr) : -1);
    auto *init = prog_.make<Block>(pos);
    parseDeclarations(init);
    if (!isKw("begin"))
        failHere(QStringLiteral("'BEGIN' expected"));
    Block *body = parseCompound();
    if (!init->list.empty())
        body->list.insert(body->list.begin(), init->list.begin(), init->list.end());
    r->body = body;
    if (body->list.size() == 1) // the call sets the position the block would have set
        r->body = body->list[0];
    r->defined = true;
    finishFrame(r);
    leave();
}

// Takes the tokens of a routine's declarations and body, or of a main block, up to its final
// "end", counting the blocks that open and close on the way. Only when the input ends first
// is the code read at once, so that its error is the one reported.
void Compiler::deferBlock(Deferred d)
{
    const bool routine = d.routine != nullptr;
    int depth = 0;  // begin, try, case and record ... end
    int nested = 0; // nested routines whose body is still to come
    bool complete = false;
    while (!complete && tok().type != TT::End) {
        d.tokens.push_back(next());
        const Token &t = d.tokens.back();
        if (t.type != TT::Ident)
            continue;
        if (t.lower == "begin" || t.lower == "try" || t.lower == "case" || t.lower == "record") {
            ++depth;
        } else if (t.lower == "end") {
            if (--depth < 0 || (depth == 0 && nested-- == 0))
                complete = true;
        } else if (routine && depth == 0) {
            if (t.lower == "procedure" || t.lower == "function")
                ++nested;
            else if (t.lower == "forward" && nested > 0)
                --nested;
        }
    }
    Token end; // errors at the end of the block point at what follows it
    end.pos = tok().pos;
    d.tokens.push_back(end);
    deferred_.push_back(std::move(d));
    if (!complete)
        compileDeferred();
}

void Compiler::compileDeferred()
{
    struct Restore {
        Compiler &c;
        Lexer *lex;
        Scope *scope;
        ~Restore()
        {
            c.lex_ = lex;
            c.scope_ = scope;
        }
    } restore{*this, lex_, scope_};
    std::vector<Deferred> pending = std::move(deferred_);
    deferred_.clear();
    for (Deferred &d : pending) {
        Lexer lexer(&prog_.fileNames, nullptr);
        lexer.feed(std::move(d.tokens));
        lex_ = &lexer;
        scope_ = d.scope;
        if (d.routine) {
            parseRoutineBody(d.routine, d.pos);
        } else {
            Block *main = parseCompound();
            if (d.initIndex < 0)
                prog_.main = main;
            else
                prog_.init[size_t(d.initIndex)] = main;
        }
        if (tok().type != TT::End)
            failHere(QStringLiteral("';' expected"));
    }
}

} // namespace pascal
