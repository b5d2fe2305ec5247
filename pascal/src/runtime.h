// Compile-time types, routines, classes and the run-time context shared by the compiler,
// the tree of executable nodes and the system library.
#pragma once

#include "value.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace pascal
{

struct Pos {
    int32_t line = 0;
    int16_t col = 0;
    int16_t file = 0;
    bool valid() const { return line > 0; }
};

enum class TK : uint8_t {
    Void,
    Int,
    Bool,
    Char,
    Str,
    Real,
    Variant,
    Enum,
    Set,
    SArray,
    DArray,
    OpenArray,
    ConstArray, // "array of const"
    Class,
    ClassRef,
    Nil,
};
enum class IntK : uint8_t { S8, U8, S16, U16, S32, U32, S64 };
enum class RealK : uint8_t { Double, Single, Currency, Date };

struct Type {
    TK kind = TK::Void;
    QString name;
    IntK ik = IntK::S64;
    RealK rk = RealK::Double;
    Type *elem = nullptr;   // arrays, sets (base type)
    Type *index = nullptr;  // static arrays: the index type
    int64_t lo = 0, hi = 0; // static array bounds; ordinal range of enums/subranges
    bool ranged = false;    // a subrange or an enumeration with known bounds
    int64_t maxLength = 0;  // String[N]: at most N characters (0: no limit)
    // An enumeration whose members are also bit flags (mbYes or mbNo): the set type they
    // stand for, as sets of them cross to the host as bit masks.
    Type *flagsOf = nullptr;
    QStringList enumNames;
    ClassInfo *cls = nullptr;

    bool isOrdinal() const
    {
        return kind == TK::Int || kind == TK::Bool || kind == TK::Char || kind == TK::Enum;
    }
    bool isNumeric() const { return kind == TK::Int || kind == TK::Real; }
    bool isArray() const
    {
        return kind == TK::SArray || kind == TK::DArray || kind == TK::OpenArray ||
               kind == TK::ConstArray;
    }
};

struct Ctx;
struct Frame;
struct Stmt;
struct Expr;
struct Routine;

// A call into C++: arguments arrive already converted to the declared parameter types;
// var parameters arrive as references (use var()).
struct NativeCall {
    Ctx &ctx;
    Value *args;
    int argc;
    Value self; // the object for methods, the class (ClassRef) for constructors
    Value result;
    Pos pos;
    const Routine *sig = nullptr;     // the declared parameters, when known
    const Type *resultType = nullptr; // the declared type of result, when known

    const Value &arg(int i) const { return args[i].deref(); }
    Value &var(int i) { return args[i].deref(); }
    int64_t i(int n) const { return arg(n).i; }
    double d(int n) const { return arg(n).d; }
    const QString &s(int n) const { return strRef(arg(n)); }
};
using NativeFn = std::function<void(NativeCall &)>;

enum class ParamMode : uint8_t { Value, Var, Const, Out };

struct Param {
    QString name;
    Type *type = nullptr;
    ParamMode mode = ParamMode::Value;
    bool hasDefault = false;
    Value defaultValue;
    bool byRef() const { return mode == ParamMode::Var || mode == ParamMode::Out; }
};

struct Routine {
    QString name;
    std::vector<Param> params;
    Type *ret = nullptr; // null for procedures
    int level = 1;       // lexical level of the routine's own frame (globals are level 0)
    int frameSize = 0;
    std::vector<Type *> slotTypes; // slot 0 is Result for functions, then params, locals
    Stmt *body = nullptr;
    NativeFn native;
    std::vector<Tag> slotTags;    // initial tag of each slot
    std::vector<int> staticSlots; // slots holding static arrays (allocated per call)
    int64_t staticCellCount = 0;  // their elements, counted against the array limit
    std::vector<int> keepSlots;   // per parameter: hidden slot keeping a var argument's
                                  // container alive, or -1
    int paramBase() const { return ret ? 1 : 0; }
    bool defined = false;
    bool isForward = false;
    Pos declPos;
    // A system library routine whose header has not been parsed yet (null once it has):
    // most programs call few of them, so their headers are read on first use.
    std::atomic<const char *> lazyDecl{nullptr};
    int minArgs() const
    {
        int n = 0;
        for (const auto &p : params)
            if (!p.hasDefault)
                ++n;
        return n;
    }
};

// Properties with an index (Cells[c, r]) keep the index parameters in sig; events are
// properties whose value is the name of the script procedure attached to them.
enum class MemberKind : uint8_t { Method, Constructor, Property, ClassFunction, Event };

struct Member {
    QString name;
    MemberKind kind = MemberKind::Method;
    Routine *sig = nullptr; // parameters and result type; indexed properties: the indexes
    Type *propType = nullptr;
    NativeFn fn;                 // method body, or property getter
    NativeFn setter;             // property setter (null: read-only)
    Routine *eventSig = nullptr; // events: the parameters of the procedure
    bool indexed() const { return kind == MemberKind::Property && sig; }
};

// A class as seen by scripts. The engine's own classes (TObject, Exception and its
// descendants) are built at start-up; a host adds its own the same way.
struct ClassInfo {
    QString name;
    ClassInfo *parent = nullptr;
    int fieldCount = 0;
    std::vector<std::unique_ptr<Member>> members;
    Type *type = nullptr;                    // the object type
    Type *refType = nullptr;                 // the metaclass type
    bool host = false;                       // instances are host objects (HostObj)
    const Member *defaultProperty = nullptr; // obj[i]

    bool inherits(const ClassInfo *other) const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }
    const Member *findDefault() const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            if (c->defaultProperty)
                return c->defaultProperty;
        return nullptr;
    }
    const Member *find(const QString &lowerName) const
    {
        for (const ClassInfo *c = this; c; c = c->parent)
            for (const auto &m : c->members)
                if (m->name.toLower() == lowerName)
                    return m.get();
        return nullptr;
    }
};

// A script exception in flight: the exception object plus where it was raised.
struct ScriptError {
    Value exc;
    Pos pos;
};
// Stops a run without letting the script catch it (step limit).
struct HardStop {
    QString message;
};

struct Frame {
    Value *s;
    Frame *up; // the frame of the lexically enclosing routine
    Ctx *ctx;
};

struct Limits {
    int maxDepth = 1000;
    int64_t maxSteps = 0; // 0: unlimited
    int64_t maxStringLength = 256 * 1024 * 1024;
    int64_t maxArrayLength = 256 * 1024 * 1024;
    int64_t maxStackBytes = 4 * 1024 * 1024;
    int stackCells = 1 << 20;
};

struct Ctx {
    Value *stack = nullptr;
    Value *sp = nullptr;
    Value *stackEnd = nullptr;
    Value *globals = nullptr;
    Frame *globalFrame = nullptr;
    int depth = 0;
    int64_t liveStaticCells = 0;   // elements of the static arrays of all active frames
    int64_t budget = INT64_MAX;    // steps until the limits are looked at again
    int64_t stepsLeft = INT64_MAX; // steps allowed after the current budget
    int64_t deadlineMs = 0;        // steady-clock time to stop at; 0: none
    const char *stackBase = nullptr;
    QString *pendingWrite = nullptr; // the text of the Write whose arguments are being evaluated
    Pos pos;
    Limits limits;
    std::function<void(const QString &)> write;       // Write/WriteLn text
    std::function<void(const QString &)> showMessage; // ShowMessage
    QStringList fileNames;
    std::vector<ScriptError> raised; // exceptions being handled, innermost last (re-raise)

    void step()
    {
        if (--budget < 0)
            refill();
    }
    void refill(); // the step or time limit is reached, or the next time check is due
};

// Builds the exception object for a run-time error of the given class.
[[noreturn]] void raiseError(const QString &message, const char *className = "Exception");
[[noreturn]] void raiseAt(Pos pos, const QString &message, const char *className = "Exception");
Value makeException(ClassInfo *cls, const QString &message);
int64_t staticCells(const Type *t); // elements of a static array, nested arrays included
extern thread_local Ctx *currentCtx;

// The engine's own types, shared by all programs.
struct Builtins {
    Type tVoid, tInteger, tInt64, tByte, tWord, tCardinal, tShortInt, tSmallInt, tBoolean, tChar,
        tString, tDouble, tSingle, tCurrency, tDateTime, tVariant, tNil, tConstArray, tSetAny;
    ClassInfo *tobject = nullptr, *exception = nullptr;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::vector<std::unique_ptr<Type>> ownedTypes;
    std::vector<std::unique_ptr<Routine>> sigs;
};
const Builtins &builtins();
ClassInfo *builtinClass(const QString &name);
QString exceptionMessage(const Value &exc);
void checkStringLength(Ctx &ctx, int64_t n);
int64_t steadyMs(); // a monotonic clock in milliseconds

} // namespace pascal
