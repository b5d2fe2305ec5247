// The run-time value: a 16-byte tagged cell. Typed code reads the union member its static
// type names without looking at the tag; the tag matters for Variants and for releasing
// the reference-counted heap objects.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace pascal
{

enum class Tag : uint8_t {
    Unassigned,
    Null,
    Bool,
    Int,   // 32-bit range values (Variant type Integer)
    Int64, // values that were Int64 statically
    Real,
    Currency,
    Date,
    Ref,      // internal: a var parameter (points at the caller's cell)
    ClassRef, // internal: a class used as a value (Exception in "is Exception")
    // Everything from here on holds a reference-counted HeapObj (possibly null).
    Str,
    Obj,
    Array,
    Set,
};

struct HeapObj {
    int rc = 0;
    virtual ~HeapObj() = default;
};

struct ClassInfo;

inline void retain(HeapObj *h)
{
    if (h)
        ++h->rc;
}
inline void release(HeapObj *h)
{
    if (h && --h->rc == 0)
        delete h;
}

struct Value {
    Tag tag = Tag::Unassigned;
    union {
        int64_t i;
        double d;
        HeapObj *h;
        Value *ref;
        ClassInfo *cls;
    };

    Value() : i(0) {}
    Value(Tag t, int64_t v) : tag(t), i(v) {}
    ~Value()
    {
        if (managed())
            release(h);
    }
    Value(const Value &o) : tag(o.tag), i(o.i)
    {
        if (managed())
            retain(h);
    }
    Value(Value &&o) noexcept : tag(o.tag), i(o.i) { o.tag = Tag::Unassigned; }
    Value &operator=(const Value &o)
    {
        if (o.managed())
            retain(o.h);
        if (managed())
            release(h);
        tag = o.tag;
        i = o.i;
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            if (managed())
                release(h);
            tag = o.tag;
            i = o.i;
            o.tag = Tag::Unassigned;
        }
        return *this;
    }

    bool managed() const { return tag >= Tag::Str; }

    static Value integer(int64_t v) { return Value(Tag::Int, v); }
    static Value int64(int64_t v) { return Value(Tag::Int64, v); }
    static Value boolean(bool v) { return Value(Tag::Bool, v ? 1 : 0); }
    static Value real(double v, Tag t = Tag::Real)
    {
        Value r;
        r.tag = t;
        r.d = v;
        return r;
    }
    static Value null() { return Value(Tag::Null, 0); }
    static Value string(const QString &s);
    static Value string(QString &&s);
    static Value heap(Tag t, HeapObj *o)
    {
        Value r;
        r.tag = t;
        r.h = o;
        retain(o);
        return r;
    }
    static Value classRef(ClassInfo *c)
    {
        Value r;
        r.tag = Tag::ClassRef;
        r.cls = c;
        return r;
    }
    static Value reference(Value *p)
    {
        Value r;
        r.tag = Tag::Ref;
        r.ref = p;
        return r;
    }
    // A var parameter cell resolves to the caller's cell.
    Value &deref() { return tag == Tag::Ref ? *ref : *this; }
    const Value &deref() const { return tag == Tag::Ref ? *ref : *this; }
};

// UTF-16 units held by live string values of this thread, so that the total can be limited
// (many large strings in a deep recursion, not only one large string).
inline thread_local int64_t liveStringUnits = 0;

struct StrObj : HeapObj {
    QString s;
    int64_t counted;
    explicit StrObj(QString v) : s(std::move(v)), counted(s.size()) { liveStringUnits += counted; }
    ~StrObj() override { liveStringUnits -= counted; }
    void recount()
    {
        liveStringUnits += s.size() - counted;
        counted = s.size();
    }
};

// Elements held by live arrays of this thread, limited in total like strings.
inline thread_local int64_t liveArrayCells = 0;

struct ArrayObj : HeapObj {
    std::vector<Value> v;
    int64_t counted = 0;
    ~ArrayObj() override { liveArrayCells -= counted; }
    void recount()
    {
        liveArrayCells += int64_t(v.size()) - counted;
        counted = int64_t(v.size());
    }
};

struct SetObj : HeapObj {
    uint64_t w[4] = {0, 0, 0, 0};
    bool has(int64_t e) const { return e >= 0 && e < 256 && (w[e >> 6] >> (e & 63)) & 1; }
    void add(int64_t e)
    {
        if (e >= 0 && e < 256)
            w[e >> 6] |= uint64_t(1) << (e & 63);
    }
};

// An instance of a class known to the engine. Built-in classes keep their state in
// fields; host classes (later) attach their own payload through a subclass.
struct ObjInst : HeapObj {
    ClassInfo *cls = nullptr;
    bool freed = false;
    std::vector<Value> fields;
    // Free/Destroy: host objects delete what they own.
    virtual void onFree() {}
    void free()
    {
        if (!freed) {
            freed = true;
            onFree();
        }
    }
};

inline Value Value::string(const QString &s)
{
    if (s.isEmpty())
        return Value(Tag::Str, 0);
    return heap(Tag::Str, new StrObj(s));
}
inline Value Value::string(QString &&s)
{
    if (s.isEmpty())
        return Value(Tag::Str, 0);
    return heap(Tag::Str, new StrObj(std::move(s)));
}

inline const QString &strRef(const Value &v)
{
    static const QString empty;
    return v.h ? static_cast<StrObj *>(v.h)->s : empty;
}
inline ArrayObj *arrOf(const Value &v)
{
    return static_cast<ArrayObj *>(v.h);
}
inline SetObj *setOf(const Value &v)
{
    return static_cast<SetObj *>(v.h);
}
inline ObjInst *objOf(const Value &v)
{
    return static_cast<ObjInst *>(v.h);
}

// Replaces the string held in a String-typed cell, reusing the holder when unshared.
inline void setStr(Value &cell, QString &&s)
{
    if (cell.tag == Tag::Str && cell.h && cell.h->rc == 1) {
        auto *o = static_cast<StrObj *>(cell.h);
        o->s = std::move(s);
        o->recount();
        return;
    }
    cell = Value::string(std::move(s));
}

// After editing a string in place (through mutableStr).
inline void strEdited(Value &cell)
{
    if (cell.tag == Tag::Str && cell.h)
        static_cast<StrObj *>(cell.h)->recount();
}

// Makes the string in a String-typed cell unshared so that it can be edited in place.
inline QString &mutableStr(Value &cell)
{
    if (cell.tag != Tag::Str || !cell.h) {
        cell = Value::heap(Tag::Str, new StrObj(QString()));
    } else if (cell.h->rc > 1) {
        cell = Value::heap(Tag::Str, new StrObj(static_cast<StrObj *>(cell.h)->s));
    }
    return static_cast<StrObj *>(cell.h)->s;
}

} // namespace pascal
