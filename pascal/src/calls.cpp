// Run-time behaviour of the built-in routines the compiler expands in place.
#include "calls.h"
#include "convert.h"
#include "lib.h"

#include <random>

namespace pascal
{

// Runs the built-in routines that the compiler expands in place. Each node evaluates its operand
// expressions against a Frame and writes through the cell that dst->ref returns; a local keep
// Value holds any temporary that cell lives in. Length limits from the context are checked before
// memory is allocated, and errors are raised at the node's position with Delphi exception class
// names. For-in loops keep the collection in a hidden cell and the current index in another, and
// ForInElem reads both back on each pass.
std::mt19937_64 &randomEngine();

Flow PropSet::exec(Frame &f)
{
    // Without an index, the setter gets the new value as its only argument. With an index, the
    // index values come first and the new value last, matching the member's signature.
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
    NativeCall c{*f.ctx,  args.data(), int(args.size()), o,
                 Value(), pos,         member->sig,      member->propType};
    member->setter(c);
    return Flow::Normal;
}

Value RandomExpr::eval(Frame &f)
{
    auto &rng = randomEngine();
    // Without a range the result is a real in [0, 1). With a range n it is an integer from 0 to
    // n-1, so Random(6) gives 0 to 5. An n of 0 or less gives 0.
    if (!range)
        return Value::real(std::uniform_real_distribution<double>(0.0, 1.0)(rng));
    int64_t n = range->evalInt(f);
    if (n <= 0)
        return Value::integer(0);
    return Value::integer(
        int64_t(std::uniform_int_distribution<uint64_t>(0, uint64_t(n) - 1)(rng)));
}

// Handles one dimension d and then recurses into each element for the next one. SetLength(a, 2, 3)
// makes two elements and then resizes each of them to 3.
static void resizeArray(Ctx &c, Value &cell, Type *t, const std::vector<int64_t> &dims, size_t d)
{
    int64_t n = dims[d];
    if (n == 0) {
        cell = Value(Tag::Array, 0);
        return;
    }
    ArrayObj *a = cell.tag == Tag::Array ? arrOf(cell) : nullptr;
    // A cell that is not an array, or one whose array has other holders (rc > 1), gets a new
    // ArrayObj holding at most n of the old elements. The resize below then never changes the
    // shared array.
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
        // The product saturates at maxArrayLength + 1 instead of overflowing. With a limit of 16M,
        // dimensions 5000 and 5000 give a product of 25M, so the test below fails. Zero dimensions
        // count as 1.
        if (v > 0 && total > c.limits.maxArrayLength / v)
            total = c.limits.maxArrayLength + 1;
        else
            total *= std::max<int64_t>(v, 1);
    }
    // Strings check only their length. Arrays must fit the limit on their own, and together with
    // liveArrayCells they must stay within four times the limit.
    if (t->kind == TK::Str ? n[0] > c.limits.maxStringLength
                           : (total > c.limits.maxArrayLength ||
                              liveArrayCells + total > 4 * c.limits.maxArrayLength))
        raiseAt(pos, QStringLiteral("Out of memory"), "EOutOfMemory");
    Value keep;
    Value *cell = dst->ref(f, keep);
    if (t->kind == TK::Str) {
        QString &s = mutableStr(*cell);
        // New characters are #0.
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
    // Builds a new set from a copy instead of editing in place, so other values that share the old
    // set keep it unchanged. rc is reset so that the new Value starts as the copy's only holder.
    auto *s = new SetObj;
    if (cell->h)
        *s = *setOf(*cell);
    s->rc = 0;
    // Excluding an element outside 0..255 does nothing.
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
    // Frees only a non-nil object, but always stores nil.
    if (cell->tag == Tag::Obj && cell->h)
        objOf(*cell)->free();
    *cell = Value(Tag::Obj, 0);
    return Flow::Normal;
}

QString WriteArg::evalStr(Frame &f)
{
    QString s;
    if (decimals && real) {
        // Decimals are clamped to 0..64 and apply only to real arguments.
        int64_t d = std::clamp<int64_t>(decimals->evalInt(f), 0, 64);
        s = QString::number(real->evalReal(f), 'f', int(d));
    } else {
        s = str->evalStr(f);
    }
    if (width) {
        int64_t w = width->evalInt(f);
        checkStringLength(*f.ctx, w);
        // Pads on the left: 'ab':5 gives '   ab'. A width that is not greater than the text's
        // length leaves the text unchanged.
        if (w > s.size())
            s = QString(qsizetype(w - s.size()), ' ') + s;
    }
    return s;
}

Value ArrayCopy::eval(Frame &f)
{
    Value src = arr->eval(f);
    const std::vector<Value> *v = src.tag == Tag::Array && src.h ? &arrOf(src)->v : nullptr;
    int64_t n = v ? int64_t(v->size()) : 0;
    // Index and count are clamped to the source. With 5 elements, Copy(a, 3, 10) takes elements 3
    // and 4.
    int64_t from = index ? std::clamp<int64_t>(index->evalInt(f), 0, n) : 0;
    int64_t cnt = count ? std::clamp<int64_t>(count->evalInt(f), 0, n - from) : n - from;
    if (cnt <= 0)
        return Value(Tag::Array, 0);
    auto *a = new ArrayObj;
    Value r = Value::heap(Tag::Array, a);
    a->v.reserve(size_t(cnt));
    for (int64_t i = from; i < from + cnt; ++i)
        a->v.push_back(copyStatic(elem, (*v)[size_t(i)]));
    a->recount();
    return r;
}

Value IfThenExpr::eval(Frame &f)
{
    bool c = cond->evalInt(f) != 0;
    // Both branches are evaluated before one is chosen, so the side effects of both take place.
    Value x = a->eval(f), y = b->eval(f);
    return c ? x : y;
}

Flow ValStmt::exec(Frame &f)
{
    QString s = src->evalStr(f);
    Value keep;
    Value *cell = dst->ref(f, keep);
    int64_t err = 0;
    // For reals, a trailing space counts as failure, and the code is then the text's length (at
    // least 1). On failure the target cell is not written.
    if (dst->type->kind == TK::Real) {
        double d;
        if (parseFloat(s, &d) && !s.endsWith(' '))
            cell->d = roundReal(dst->type->rk, d);
        else
            err = std::max<qsizetype>(s.size(), 1);
    } else {
        int64_t v;
        if (parseIntStrict(s, &v) && v >= dst->type->lo && v <= dst->type->hi) {
            cell->i = v;
        } else {
            // The position of the first character that cannot belong to the number.
            qsizetype i = 0;
            while (i < s.size() && s[i] == ' ')
                ++i;
            if (i < s.size() && (s[i] == '-' || s[i] == '+'))
                ++i;
            while (i < s.size() && s[i].isDigit())
                ++i;
            // The code is a 1-based position, capped at the text's length. For '12x', i stops at
            // 2, so the code is 3. For '300' into a Byte, the range check fails and the code is
            // min(3, 2) + 1 = 3.
            err = std::min<qsizetype>(i, std::max<qsizetype>(s.size() - 1, 0)) + 1;
        }
    }
    Value keep2;
    code->ref(f, keep2)->i = err;
    return Flow::Normal;
}

Flow AssertStmt::exec(Frame &f)
{
    if (cond->evalInt(f))
        return Flow::Normal;
    Ctx &c = *f.ctx;
    QString m = msg ? msg->evalStr(f) : QString();
    if (m.isEmpty())
        m = QStringLiteral("Assertion failed");
    QString file = c.fileNames.value(pos.file);
    raiseAt(pos, QStringLiteral("%1 (%2, line %3)").arg(m, file).arg(pos.line), "EAssertionFailed");
}

Flow HaltStmt::exec(Frame &f)
{
    // Halt leaves by exception, unwinding every exec above it rather than returning a Flow.
    throw HaltRequest{code ? int(code->evalInt(f)) : 0};
}

Flow ForInStmt::exec(Frame &f)
{
    Ctx &c = *f.ctx;
    Value keep, keepPos;
    Value *h = hidden->ref(f, keep);
    *h = coll->eval(f);
    int64_t n = 0, first = 0;
    // Array and string bounds are fixed here, at the start. Strings run from 1 because their
    // characters are 1-based, and sets scan the ordinals 0 to 255.
    if (kind == Array)
        n = h->h ? int64_t(arrOf(*h)->v.size()) : 0;
    else if (kind == String)
        n = strRef(*h).size(), first = 1;
    else if (kind == Set)
        n = 256;
    else
        liveObject(*h, coll->pos);
    for (int64_t k = first;; ++k) {
        if (kind == List) {
            // A list's count is evaluated again on every pass, so the loop follows a list that
            // grows or shrinks in the body.
            if (k >= count->evalInt(f))
                break;
        } else if (k >= n + first) {
            break;
        }
        if (kind == Set && !(h->h && setOf(*h)->has(k)))
            continue;
        // The index is stored before assign runs, because assign reads the element through
        // ForInElem.
        at->ref(f, keepPos)->i = k;
        c.step();
        c.pos = assign->pos;
        assign->exec(f);
        if (body) {
            c.pos = body->pos;
            Flow r = body->exec(f);
            if (r == Flow::Break)
                break;
            if (r == Flow::Exit)
                return r;
        }
        h = hidden->ref(f, keep); // the frame's cells stay put, but be safe after calls
    }
    return Flow::Normal;
}

int64_t ForInElem::evalInt(Frame &f)
{
    Value keep;
    int64_t k = at->evalInt(f);
    if (kind == ForInStmt::Set)
        return k;
    const Value &h = *hidden->ref(f, keep);
    if (kind == ForInStmt::String)
        return strRef(h)[qsizetype(k - 1)].unicode();
    return arrOf(h)->v[size_t(k)].i;
}

Value ForInElem::eval(Frame &f)
{
    // Only arrays hold whole Values; the other kinds give back their integer ordinal tagged with
    // the element type.
    if (kind != ForInStmt::Array)
        return Value(tagFor(type), evalInt(f));
    Value keep;
    int64_t k = at->evalInt(f);
    return arrOf(*hidden->ref(f, keep))->v[size_t(k)];
}

} // namespace pascal
