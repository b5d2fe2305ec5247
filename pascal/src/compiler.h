// The compiler: parses, checks types and builds the typed node tree together, in one pass
// over the declarations and then one over the code blocks, so that code may call routines
// declared after it.
#pragma once

#include "lexer.h"
#include "program.h"

#include <QSet>

namespace pascal
{

enum class SymK : uint8_t { Var, Const, Type, Routine, Magic, Member };

enum class Magic : uint8_t {
    Write,
    WriteLn,
    Length,
    High,
    Low,
    SetLength,
    Inc,
    Dec,
    Ord,
    Chr,
    Succ,
    Pred,
    Exit,
    Break,
    Continue,
    Abs,
    Sqr,
    Assigned,
    Include,
    Exclude,
    Random,
    Min,
    Max,
    FreeAndNil,
    SizeOf,
    Copy,
    IfThen,
    Concat,
    Val,
    Str,
    Assert,
    Halt,
    CharInSet,
};

struct Symbol {
    SymK kind = SymK::Var;
    Type *type = nullptr;
    int level = 0;
    int slot = 0;
    bool isRef = false; // a var/out parameter
    bool readOnly = false;
    Value value; // constants
    Routine *routine = nullptr;
    Magic magic = Magic::Write;
    const Member *member = nullptr; // a member reached through "with"
};

struct Scope {
    Scope *parent = nullptr;
    QHash<QString, Symbol> syms;
    int level = 0;
    Routine *routine = nullptr; // null at the global level
    // A "with" scope: members of this class, reached through the object in withSlot.
    ClassInfo *withClass = nullptr;
    int withSlot = -1;
    Type *withType = nullptr;
};

class Compiler
{
public:
    Compiler(Program &prog, FileLoader loader);
    ~Compiler();
    // Throws CompileError.
    void compileProgram(const QString &source, const QString &fileName);
    // Names the host registered, seen between the system scope and the script's own.
    void setHostScope(const QHash<QString, Symbol> *syms) { hostSyms_ = syms; }
    // Parses a routine header registered by the host ("function F(A: Integer): string",
    // "constructor Create", a closing ";" optional) against the host scope. kind is the
    // first word in lower case. Throws CompileError.
    Routine *parseHostDeclaration(const QString &text, QString *name, QString *kind);
    // Parses a type name or an index type list ("Integer, string") the same way.
    Type *parseHostType(const QString &text);
    std::vector<Type *> parseHostTypeList(const QString &text);
    // An event's parameter list: "(Sender: TObject; var Key: Word)".
    Routine *parseHostParams(const QString &text);
    // Reads every library routine's header now rather than on first use. Throws CompileError.
    static void declareWholeSystem();

private:
    // the program, its units and the code read after the declarations (compiler_program.cpp)
    struct Deferred {
        Routine *routine = nullptr; // a routine's declarations and body; null: a main block
        Scope *scope = nullptr;     // where it stands
        Pos pos;
        int initIndex = -1; // a unit's main block: its place in prog_.init; -1: the program's
        std::vector<Token> tokens;
    };
    void parseScript(bool isUnit);
    void parseUses();
    void parseRoutine(bool isFunction);
    void parseRoutineBody(Routine *r, Pos pos);
    void deferBlock(Deferred d);
    void compileDeferred();
    std::vector<Deferred> deferred_;
    Block *routineConsts_ = nullptr;

    // declarations (compiler_decl.cpp)
    static const QHash<QString, Symbol> &systemSymbols();
    static void declareLazyRoutine(Routine *r);
    void declareSystem();
    void parseDeclarations(Block *initInto);
    void parseConstSection(Block *initInto);
    void parseVarSection(Block *initInto);
    void parseTypeSection();
    Routine *parseHeader(bool isFunction, QString *name, Pos *namePos, bool *hasParams);
    void parseParams(Routine *r);
    Type *parseType();
    Type *parseArrayType();
    std::pair<int64_t, int64_t> parseIndexRange(Type **indexType);
    Value constValue(Expr *e);
    Expr *parseTypedConstInit(Type *t);
    void declare(const QString &name, const Symbol &sym, Pos pos);
    int allocSlot(Type *t);
    void finishFrame(Routine *r);

    // statements (compiler_stmt.cpp)
    Stmt *parseStatement();
    Block *parseCompound();
    Stmt *parseStatementList(const char *end1, const char *end2 = nullptr);
    Stmt *parseIf();
    Stmt *parseCase();
    Stmt *parseFor();
    Stmt *parseForIn(Symbol *sym, Pos vp);
    Stmt *parseWhile();
    Stmt *parseRepeat();
    Stmt *parseTry();
    Stmt *parseRaise();
    Stmt *parseWith();
    Stmt *parseSimpleStatement();
    Stmt *makeAssign(Expr *dst, Expr *src, Pos pos);
    Stmt *parseMagicStatement(Magic m, Pos pos);

    // expressions (compiler_expr.cpp, compiler_call.cpp)
    Expr *parseExpr();
    Expr *parseSimple();
    Expr *parseTerm();
    Expr *parseFactor();
    Expr *parseDesignator(bool statementStart);
    Expr *parseSuffixes(Expr *e);
    Expr *parseMember(Expr *obj, ClassInfo *cls, bool isClassRef, Pos pos);
    Expr *callMember(Expr *self, const Member *m, ClassInfo *ctorOf, Pos pos);
    Expr *parseCall(Routine *r, Pos pos);
    std::vector<Expr *> parseArgs(Routine *sig, Pos pos);
    Expr *parseMagic(Magic m, Pos pos);
    Expr *parseTypecast(Type *t, Pos pos);
    Expr *parseSetCtor();
    Expr *varNode(const Symbol &s, Pos pos);
    Expr *binary(int op, Expr *a, Expr *b, Pos pos);
    Expr *coerce(Expr *e, Type *to, Pos pos);
    Expr *toStringExpr(Expr *e, Pos pos);
    Expr *fold(Expr *e);
    Expr *constant(Type *t, Value v, Pos pos);
    Expr *requireBool(Expr *e);
    Expr *requireOrdinal(Expr *e);
    [[noreturn]] void incompatible(Type *to, Type *from, Pos pos);

    // tokens and names
    const Token &tok() { return lex_->peek(); }
    Token next() { return lex_->next(); }
    bool isSym(const char *s) { return tok().is(s); }
    bool isKw(const char *w) { return tok().kw(w); }
    bool acceptSym(const char *s);
    bool acceptKw(const char *w);
    void expectSym(const char *s);
    void expectKw(const char *w);
    QString expectIdent(Pos *pos = nullptr);
    [[noreturn]] void fail(const QString &msg, Pos pos);
    [[noreturn]] void failHere(const QString &msg) { fail(msg, tok().pos); }
    Symbol *lookup(const QString &lower);
    Type *findType(const QString &lower);
    void enter();
    void leave();
    int level() const { return scope_->level; }

    Program &prog_;
    FileLoader loader_;
    std::unique_ptr<Lexer> lexOwner_;
    Lexer *lex_ = nullptr;
    Scope *scope_ = nullptr;
    Scope *system_ = nullptr;
    std::vector<std::unique_ptr<Scope>> scopes_;
    int nesting_ = 0;     // expressions and types
    int stmtNesting_ = 0; // statements
    int loopDepth_ = 0;
    std::vector<std::pair<int, int>> forVars_; // control variables of the enclosing for loops
    void refuseForVariable();
    QSet<QString> usedFiles_;
    const QHash<QString, Symbol> *hostSyms_ = nullptr;

    void enterHostScopes();
    template <class F> auto parseHostText(const QString &text, const char *what, F parse);
    Expr *parseIndexedProperty(Expr *obj, const Member *m, Pos pos);
    Stmt *parseEventAssign(Expr *dst, Pos pos);
};

} // namespace pascal
