// Run-time behaviour of the built-in routines the compiler expands in place.
#include "calls.h"
#include "lib.h"

#include <random>

namespace pascal
{

std::mt19937_64 &randomEngine();

Flow PropSet::exec(Frame &f)
{
    if (index.empty()) {
        Value v = value->eval(f);
        Value o = obj->eval(f);
        liveObject(o, obj->pos);
        NativeCall c{*f.ctx, &v, 1, o, Value(), pos, nullptr, member->propType};
        member->setter(c);
        return Flow::Normal;
    }
    Value o = obj->eval(f);
    liveObject(o, obj->pos);
    std::vector<Value> args;
    args.reserve(index.size() + 1);
    for (Expr *e : index)
        args.push_back(e->eval(f));
    args.push_back(value->eval(f));
    NativeCall c{*f.ctx, args.data(), int(args.size()), o, Value(), pos, member->sig,
                 member->propType};
    member->setter(c);
    return Flow::Normal;
}

Value RandomExpr::eval(Frame &f)
{
    auto &rng = randomEngine();
    if (!range)
        return Value::real(std::uniform_real_distribution<double>(0.0, 1.0)(rng));
    int64_t n = range->evalInt(f);
    if (n <= 0)
        return Value::integer(0);
    return Value::integer(
        int64_t(std::uniform_int_distribution<uint64_t>(0, uint64_t(n) - 1)(rng)));
}

static void resizeArray(Ctx &c, Value &cell, Type *t, const std::vector<int64_t> &dims, size_t d)
{
    int64_t n = dims[d];
    if (n == 0) {
        cell = Value(Tag::Array, 0);
        return;
    }
    ArrayObj *a = cell.tag == Tag::Array ? arrOf(cell) : nullptr;
    if (!a || a->rc > 1) {
        // Shared arrays get a copy of their own, as in Delphi.
        auto *copy = new ArrayObj;
        if (a)
            copy->v.assign(a->v.begin(), a->v.begin() + std::min<size_t>(a->v.size(), size_t(n)));
        cell = Value::heap(Tag::Array, copy);
        a = copy;
    }
    size_t old = a->v.size();
    if (size_t(n) < old) {
        a->v.resize(size_t(n));
    } else {
        a->v.reserve(size_t(n));
        for (size_t i = old; i < size_t(n); ++i)
            a->v.push_back(defaultValue(t->elem));
    }
    a->recount();
    if (d + 1 < dims.size())
        for (Value &e : a->v)
            resizeArray(c, e, t->elem, dims, d + 1);
}

Flow SetLengthStmt::exec(Frame &f)
{
    Ctx &c = *f.ctx;
    std::vector<int64_t> n;
    int64_t total = 1;
    for (Expr *e : dims) {
        int64_t v = e->evalInt(f);
        if (v < 0)
            raiseAt(e->pos, QStringLiteral("Range check error"), "ERangeError");
        n.push_back(v);
        if (v > 0 && total > c.limits.maxArrayLength / v)
            total = c.limits.maxArrayLength + 1;
        else
            total *= std::max<int64_t>(v, 1);
    }
    if (t->kind == TK::Str ? n[0] > c.limits.maxStringLength
                           : (total > c.limits.maxArrayLength ||
                              liveArrayCells + total > 4 * c.limits.maxArrayLength))
        raiseAt(pos, QStringLiteral("Out of memory"), "EOutOfMemory");
    Value keep;
    Value *cell = dst->ref(f, keep);
    if (t->kind == TK::Str) {
        QString &s = mutableStr(*cell);
        s.resize(qsizetype(n[0]), QChar(0));
        strEdited(*cell);
        return Flow::Normal;
    }
    resizeArray(c, *cell, t, n, 0);
    return Flow::Normal;
}

Flow SetInclude::exec(Frame &f)
{
    int64_t e = elem->evalInt(f);
    Value keep;
    Value *cell = dst->ref(f, keep);
    auto *s = new SetObj;
    if (cell->h)
        *s = *setOf(*cell);
    s->rc = 0;
    if (include)
        s->add(e);
    else if (e >= 0 && e < 256)
        s->w[e >> 6] &= ~(uint64_t(1) << (e & 63));
    *cell = Value::heap(Tag::Set, s);
    return Flow::Normal;
}

Flow FreeAndNilStmt::exec(Frame &f)
{
    Value keep;
    Value *cell = dst->ref(f, keep);
    if (cell->tag == Tag::Obj && cell->h)
        objOf(*cell)->free();
    *cell = Value(Tag::Obj, 0);
    return Flow::Normal;
}

QString WriteArg::evalStr(Frame &f)
{
    QString s;
    if (decimals && real) {
        int64_t d = std::clamp<int64_t>(decimals->evalInt(f), 0, 64);
        s = QString::number(real->evalReal(f), 'f', int(d));
    } else {
        s = str->evalStr(f);
    }
    if (width) {
        int64_t w = width->evalInt(f);
        checkStringLength(*f.ctx, w);
        if (w > s.size())
            s = QString(qsizetype(w - s.size()), ' ') + s;
    }
    return s;
}

} // namespace pascal
