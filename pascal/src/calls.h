// Nodes for built-in routines that the compiler expands in place (Length, High, Inc, ...).
#pragma once

#include "stmts.h"

namespace pascal
{

struct PropExpr : NativeExpr {
    const Member *member = nullptr;
};

struct PropSet : Stmt {
    Expr *obj, *value;
    const Member *member;
    std::vector<Expr *> index; // indexed properties: the index values
    Flow exec(Frame &f) override;
};

// A value given where a var parameter wants a variable (a constant, an expression, a
// property): the routine works on a copy held in the argument's keep cell, and what it
// writes there is dropped afterwards. An object copy is the same object.
struct TempArg : Expr {
    Expr *value;
    explicit TempArg(Expr *v) : value(v) {}
    Value eval(Frame &f) override { return value->eval(f); }
    Value *ref(Frame &f, Value &keep) override
    {
        keep = value->eval(f);
        return &keep;
    }
    bool isLValue() const override { return true; }
};

// A value stored into a String[N] keeps its first N characters.
struct TruncStr : Expr {
    Expr *a;
    explicit TruncStr(Expr *x) : a(x) {}
    QString evalStr(Frame &f) override
    {
        QString s = a->evalStr(f);
        if (s.size() > type->maxLength)
            s.truncate(qsizetype(type->maxLength));
        return s;
    }
    Value eval(Frame &f) override { return Value::string(evalStr(f)); }
};

struct Retype : Expr {
    Expr *a;
    explicit Retype(Expr *x) : a(x) {}
    int64_t evalInt(Frame &f) override
    {
        int64_t v = a->evalInt(f);
        switch (type->kind) {
        case TK::Int:
            return wrapInt(type->ik, v);
        case TK::Char:
            return v & 0xFFFF;
        case TK::Bool:
            return v != 0;
        default:
            return v;
        }
    }
    Value eval(Frame &f) override { return Value(tagFor(type), evalInt(f)); }
};

struct LengthExpr : Expr {
    Expr *a;
    bool str;
    int64_t minus;
    LengthExpr(Expr *x, bool s, int64_t m) : a(x), str(s), minus(m) {}
    int64_t evalInt(Frame &f) override
    {
        if (str)
            return int64_t(a->evalStr(f).size()) - minus;
        Value v = a->eval(f);
        return (v.h ? int64_t(arrOf(v)->v.size()) : 0) - minus;
    }
    Value eval(Frame &f) override { return Value::integer(evalInt(f)); }
};

struct SuccPred : Expr {
    Expr *a;
    int64_t d;
    SuccPred(Expr *x, int64_t delta) : a(x), d(delta) {}
    int64_t evalInt(Frame &f) override
    {
        int64_t v = int64_t(uint64_t(a->evalInt(f)) + uint64_t(d));
        return type->kind == TK::Int ? wrapInt(type->ik, v) : v;
    }
    Value eval(Frame &f) override { return Value(tagFor(type), evalInt(f)); }
};

struct MathInt : Expr {
    Expr *a, *b;
    int kind; // 0 abs, 1 sqr, 2 min, 3 max
    MathInt(Expr *x, Expr *y, int k) : a(x), b(y), kind(k) {}
    int64_t evalInt(Frame &f) override
    {
        int64_t x = a->evalInt(f);
        int64_t r;
        switch (kind) {
        case 0:
            r = x < 0 ? int64_t(0 - uint64_t(x)) : x;
            break;
        case 1:
            r = int64_t(uint64_t(x) * uint64_t(x));
            break;
        case 2:
            r = std::min(x, b->evalInt(f));
            break;
        default:
            r = std::max(x, b->evalInt(f));
            break;
        }
        return wrapInt(type->ik, r);
    }
    Value eval(Frame &f) override { return Value(tagFor(type), evalInt(f)); }
};

struct MathReal : Expr {
    Expr *a, *b;
    int kind;
    MathReal(Expr *x, Expr *y, int k) : a(x), b(y), kind(k) {}
    double evalReal(Frame &f) override
    {
        double x = a->evalReal(f);
        switch (kind) {
        case 0:
            return std::fabs(x);
        case 1:
            return realChecked(pos, x * x, x, x);
        case 2:
            return std::min(x, b->evalReal(f));
        default:
            return std::max(x, b->evalReal(f));
        }
    }
    Value eval(Frame &f) override { return Value::real(evalReal(f), tagFor(type)); }
};

struct RandomExpr : Expr {
    Expr *range = nullptr;
    Value eval(Frame &f) override;
    int64_t evalInt(Frame &f) override { return eval(f).i; }
    double evalReal(Frame &f) override { return eval(f).d; }
};

struct SetLengthStmt : Stmt {
    Expr *dst;
    std::vector<Expr *> dims;
    Type *t;
    Flow exec(Frame &f) override;
};

struct SetInclude : Stmt {
    Expr *dst, *elem;
    bool include;
    Flow exec(Frame &f) override;
};

struct FreeAndNilStmt : Stmt {
    Expr *dst;
    Flow exec(Frame &f) override;
};

// Copy(A [, Index, Count]) of an array: a new dynamic array.
struct ArrayCopy : Expr {
    Expr *arr, *index = nullptr, *count = nullptr;
    Type *elem;
    Value eval(Frame &f) override;
};

// IfThen(Cond, A, B): both values are computed, as for any function's arguments.
struct IfThenExpr : Expr {
    Expr *cond, *a, *b;
    Value eval(Frame &f) override;
};

// Val(S, V, Code).
struct ValStmt : Stmt {
    Expr *src, *dst, *code;
    Flow exec(Frame &f) override;
};

struct AssertStmt : Stmt {
    Expr *cond, *msg = nullptr;
    Flow exec(Frame &f) override;
};

// Ends the program at once (Halt), with an exit code for the host.
struct HaltRequest {
    int code;
};
struct HaltStmt : Stmt {
    Expr *code = nullptr;
    Flow exec(Frame &f) override;
};

// for X in Collection do: the collection and the position live in hidden slots of the
// frame, so that recursion keeps each loop's own state.
struct ForInStmt : Stmt {
    enum Kind : uint8_t { Array, String, Set, List } kind = Array;
    Expr *coll;            // the collection, evaluated once
    Expr *hidden;          // the hidden slot holding it
    Expr *at;              // the hidden slot holding the position (Int64)
    Expr *count = nullptr; // lists: Count, asked again before each step
    Stmt *assign;          // X := the current element
    Stmt *body = nullptr;
    Flow exec(Frame &f) override;
};
// The current element of a for-in loop over an array, a string or a set.
struct ForInElem : Expr {
    ForInStmt::Kind kind;
    Expr *hidden, *at;
    Value eval(Frame &f) override;
    int64_t evalInt(Frame &f) override;
};

// One argument of Write/WriteLn, with the optional ":width:decimals".
struct WriteArg : Expr {
    Expr *str;  // the value as a string
    Expr *real; // the value as a real when decimals are given
    Expr *width = nullptr, *decimals = nullptr;
    QString evalStr(Frame &f) override;
    Value eval(Frame &f) override { return Value::string(evalStr(f)); }
};

} // namespace pascal
