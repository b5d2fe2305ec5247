// Registering host types, classes, objects and routines, and the calls that cross between
// scripts and host code.
#include "convert.h"
#include "engine_impl.h"
#include "nodes.h"

#include <QDateTime>
#include <QMetaObject>

namespace pascal
{

// --- host objects ----------------------------------------------------------------------------

HostObj::~HostObj()
{
    // The registry entry is removed only if it still points to this wrapper. wrap may have
    // replaced it with a newer wrapper for the same address, and that one must stay. reg is null
    // once the registry is gone.
    if (reg) {
        auto it = reg->wrappers.find(key);
        if (it != reg->wrappers.end() && it.value() == this)
            reg->wrappers.erase(it);
    }
}

void HostObj::onFree()
{
    // Only objects attached by a constructor through setCreated are destroyed here. Objects
    // registered by the host, or wrapped from results, are left alone.
    if (!created || !obj)
        return;
    if (owned)
        delete obj.data();
    else
        obj->deleteLater(); // it may still be busy (a control whose event is running)
}

// alive is a shared pointer; ScriptProcedure keeps weak copies of it to notice when the engine is
// gone.
HostRegistry::HostRegistry(Engine *e) : engine(e), alive(std::make_shared<Engine *>(e)) {}

HostRegistry::~HostRegistry()
{
    // alive is reset first, so any later ScriptProcedure call does nothing. Wrappers that outlive
    // the registry get reg cleared, so their destructors do not reach into it.
    alive.reset();
    syms.clear();
    for (HostObj *h : std::as_const(wrappers))
        h->reg = nullptr;
    wrappers.clear();
    // Deletes the owned objects that are still alive. Ones already deleted read as null, and
    // deleting null does nothing.
    for (const QPointer<QObject> &o : owned)
        delete o.data();
}

ClassInfo *HostRegistry::findClass(const QString &name) const
{
    // Host symbols are keyed in lower case, so class names match in any case. A host name that is
    // not a class falls back to builtinClass.
    auto it = syms.constFind(name.toLower());
    if (it != syms.constEnd() && it->kind == SymK::Type && it->type->kind == TK::Class)
        return it->type->cls;
    return builtinClass(name);
}

ClassInfo *HostRegistry::classOf(QObject *o) const
{
    // Walks from the object's own meta-object up through its ancestors. A subclass that was never
    // registered therefore uses the class of its nearest registered ancestor.
    for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
        if (ClassInfo *c = byMeta.value(m))
            return c;
    // With no registered ancestor, uses TComponent if the host has one, and TObject otherwise.
    if (ClassInfo *c = findClass(QStringLiteral("TComponent")))
        return c;
    return builtins().tobject;
}

Value HostRegistry::wrap(QObject *o, ClassInfo *cls)
{
    if (!o)
        return Value(Tag::Obj, 0);
    auto it = wrappers.constFind(o);
    // An existing wrapper is reused only while it still points to o and is not freed; in that case
    // the cls argument is ignored. A stale entry (a freed wrapper, or a deleted object whose
    // address has been reused) is overwritten by the insert below.
    if (it != wrappers.constEnd() && it.value()->obj == o && !it.value()->freed)
        return Value::heap(Tag::Obj, it.value());
    auto *h = new HostObj;
    h->cls = cls ? cls : classOf(o);
    // One field slot for each field of the class, inherited fields included, since fieldCount
    // starts from the parent's count.
    h->fields.resize(size_t(h->cls->fieldCount));
    h->obj = o;
    h->key = o;
    h->reg = this;
    wrappers.insert(o, h);
    return Value::heap(Tag::Obj, h);
}

ClassInfo *HostRegistry::newClass(const QString &name, ClassInfo *parent)
{
    auto c = std::make_unique<ClassInfo>();
    c->name = name;
    c->parent = parent;
    // Field numbering continues after the parent's fields. Each class gets both a class type and a
    // class-reference type that point back to it, and the registry's classes vector owns the
    // ClassInfo.
    c->fieldCount = parent ? parent->fieldCount : 0;
    c->host = true;
    c->type = prog.newType(TK::Class);
    c->type->name = name;
    c->type->cls = c.get();
    c->refType = prog.newType(TK::ClassRef);
    c->refType->name = name;
    c->refType->cls = c.get();
    classes.push_back(std::move(c));
    return classes.back().get();
}

Routine *HostRegistry::parseDeclaration(const QString &text, QString *name, QString *kind)
{
    // Uses a compiler with no loader, scoped to the host symbols, so a declaration can name host
    // types registered earlier.
    Compiler c(prog, nullptr);
    c.setHostScope(&syms);
    return c.parseHostDeclaration(text, name, kind);
}

Type *HostRegistry::typeNamed(const QString &name)
{
    // Parses the text as a type in the host scope. A failure throws CompileError, and every caller
    // in this file catches it.
    Compiler c(prog, nullptr);
    c.setHostScope(&syms);
    return c.parseHostType(name);
}

ScriptObject::ScriptObject(ObjInst *obj) : obj_(obj)
{
    // Each ScriptObject holds one reference on its script object, taken here and dropped in the
    // destructor.
    retain(obj_);
}
ScriptObject::ScriptObject(const ScriptObject &other) : obj_(other.obj_)
{
    retain(obj_);
}
ScriptObject &ScriptObject::operator=(const ScriptObject &other)
{
    // Retains before releasing, so assigning a handle that holds the same object never lets the
    // count reach zero in between.
    retain(other.obj_);
    release(obj_);
    obj_ = other.obj_;
    return *this;
}
ScriptObject::~ScriptObject()
{
    release(obj_);
}
QString ScriptObject::className() const
{
    return obj_ ? obj_->cls->name : QString();
}

// --- values crossing over ----------------------------------------------------------------------

static const QDate dayZero(1899, 12, 30);

QObject *hostObject(const Value &v0, Pos pos)
{
    // Returns the QObject behind a host-class instance. Non-objects, nil and instances of script
    // classes give null. A freed wrapper, or one whose QObject was deleted, raises
    // EAccessViolation at pos instead.
    const Value &v = v0.deref();
    if (v.tag != Tag::Obj || !v.h)
        return nullptr;
    ObjInst *o = objOf(v);
    if (!o->cls->host)
        return nullptr;
    auto *h = static_cast<HostObj *>(o); // instances of host classes are always HostObj
    if (h->freed)
        raiseAt(pos, QStringLiteral("Access violation: the object has been freed"),
                "EAccessViolation");
    if (!h->obj)
        raiseAt(pos, QStringLiteral("Access violation: the object no longer exists"),
                "EAccessViolation");
    return h->obj.data();
}

Value toValue(const QVariant &v, HostRegistry &reg)
{
    // An invalid QVariant becomes Unassigned, whereas a null-pointer variant becomes Null.
    if (!v.isValid())
        return Value();
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return Value::null();
    case QMetaType::Bool:
        return Value::boolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value::integer(v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // Wider integer types stay Integer when the value fits in 32 bits and become Int64
        // otherwise: a UInt of 3000000000 gives Int64.
        qlonglong x = v.toLongLong();
        return x >= INT32_MIN && x <= INT32_MAX ? Value::integer(x) : Value::int64(x);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Value::real(v.toDouble());
    case QMetaType::QString:
        return Value::string(v.toString());
    case QMetaType::QChar:
        return Value::string(QString(v.toChar()));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // Dates count days from dayZero, 1899-12-30, with the time of day as a fraction:
        // 1900-01-01 at 18:00 gives 2 + 0.75 = 2.75.
        return Value::real(double(dayZero.daysTo(dt.date())) +
                               dt.time().msecsSinceStartOfDay() / 86400000.0,
                           Tag::Date);
    }
    case QMetaType::QDate:
        return Value::real(double(dayZero.daysTo(v.toDate())), Tag::Date);
    case QMetaType::QObjectStar:
        return reg.wrap(v.value<QObject *>());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        auto *a = new ArrayObj;
        Value r = Value::heap(Tag::Array, a);
        // Elements convert recursively, so a nested list becomes a nested array.
        for (const QVariant &e : v.toList())
            a->v.push_back(toValue(e, reg));
        a->recount();
        return r;
    }
    default:
        // A ScriptObject gives back the script object it holds, and QObject-derived pointers are
        // wrapped. Anything else that converts to text becomes a string; the rest becomes
        // Unassigned.
        if (v.typeId() == qMetaTypeId<ScriptObject>()) {
            ObjInst *o = v.value<ScriptObject>().get();
            return o ? Value::heap(Tag::Obj, o) : Value(Tag::Obj, 0);
        }
        if (v.canConvert<QObject *>())
            return reg.wrap(v.value<QObject *>());
        if (v.canConvert<QString>())
            return Value::string(v.toString());
        return Value();
    }
}

QVariant toVariant(const Value &v0, const Type *t)
{
    const Value &v = v0.deref();
    // A Char is stored as its code in v.i. The declared type must therefore be known to send it as
    // a one-letter string rather than a number.
    if (t && t->kind == TK::Char)
        return QVariant(QString(QChar(char16_t(v.i))));
    switch (v.tag) {
    case Tag::Unassigned:
        return QVariant();
    case Tag::Null:
        return QVariant::fromValue(nullptr);
    case Tag::Bool:
        return QVariant(v.i != 0);
    case Tag::Int:
        return QVariant(int(v.i));
    case Tag::Int64:
        return QVariant(qlonglong(v.i));
    case Tag::Real:
    case Tag::Currency:
        return QVariant(v.d);
    case Tag::Date: {
        // Uses floor, not truncation: -0.25 gives day -1 plus 0.75 of a day, which is 1899-12-29
        // at 18:00, while 2.5 gives 1900-01-01 at 12:00.
        double days = std::floor(v.d);
        qint64 ms = qint64(std::llround((v.d - days) * 86400000.0));
        return QVariant(QDateTime(dayZero.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms))));
    }
    case Tag::Str:
        return QVariant(strRef(v));
    case Tag::Obj: {
        if (!v.h)
            return QVariant::fromValue<QObject *>(nullptr);
        ObjInst *o = objOf(v);
        // Script-class objects travel as ScriptObject handles. Host objects travel as their
        // QObject, or as null once freed.
        if (!o->cls->host)
            return QVariant::fromValue(ScriptObject(o));
        auto *h = static_cast<HostObj *>(o);
        return QVariant::fromValue<QObject *>(!h->freed ? h->obj.data() : nullptr);
    }
    case Tag::Array: {
        QVariantList list;
        if (v.h)
            for (const Value &e : arrOf(v)->v)
                list << toVariant(e, t && t->elem ? t->elem : nullptr);
        return list;
    }
    case Tag::Set: {
        // Sets travel as bit masks of their first 64 ordinals.
        return QVariant(qulonglong(v.h ? setOf(v)->w[0] : 0));
    }
    case Tag::ClassRef:
        // A class reference is sent as its class name, or as an empty string when there is no
        // class.
        return QVariant(v.cls ? v.cls->name : QString());
    case Tag::Ref:
        break;
    }
    return QVariant();
}

// A value of any kind converted to a declared type, as an assignment would.
static Value toTyped(Value v, const Type *t)
{
    // With no declared type, the value passes through unchanged.
    if (!t)
        return v;
    switch (t->kind) {
    case TK::Void:
    case TK::Variant:
        return v;
    case TK::Str:
        if (v.tag == Tag::Str)
            return v;
        // Null and Unassigned give an empty string. Other tags fall through to convFromVariant,
        // which formats them with varToString.
        if (v.tag == Tag::Null || v.tag == Tag::Unassigned)
            return Value::string(QString());
        break;
    case TK::Set:
        if (v.tag == Tag::Set)
            return v;
        // An integer is taken as a bit mask, the reverse of toVariant: 5 gives the set of ordinals
        // 0 and 2. Any other tag gives an empty set.
        if (v.tag == Tag::Int || v.tag == Tag::Int64) {
            auto *s = new SetObj;
            s->w[0] = uint64_t(v.i);
            return Value::heap(Tag::Set, s);
        }
        return Value::heap(Tag::Set, new SetObj);
    case TK::SArray:
    case TK::DArray:
    case TK::OpenArray:
    case TK::ConstArray:
        // A value that is not an array becomes a nil array.
        return v.tag == Tag::Array ? v : Value(Tag::Array, 0);
    case TK::Class:
    case TK::Nil:
        if (v.tag == Tag::Obj)
            return v;
        if (v.tag == Tag::Null || v.tag == Tag::Unassigned)
            return Value(Tag::Obj, 0);
        break;
    case TK::Int:
    case TK::Bool:
    case TK::Enum:
    case TK::Real:
        // Null and Unassigned give zero with the type's tag, instead of raising in
        // convFromVariant.
        if (v.tag == Tag::Null || v.tag == Tag::Unassigned)
            return Value(tagFor(t), 0);
        break;
    default:
        break;
    }
    // Every other case converts by the Variant rules, which may raise EVariantTypeCastError.
    return convFromVariant(v, nullptr, t);
}

Value hostValue(const QVariant &v, const Type *t, HostRegistry &reg)
{
    return toTyped(toValue(v, reg), t);
}

// --- a call from a script ---------------------------------------------------------------------

static HostRegistry &registryOf(Engine &e)
{
    return e.impl()->host;
}

int Call::count() const
{
    return c_.argc;
}
// The declared type of argument i. A property setter's value comes after the indexes (if
// any) and has the property's type.
static const Type *argType(const NativeCall &c, int i)
{
    int declared = c.sig ? int(c.sig->params.size()) : 0;
    if (i < declared)
        return c.sig->params[size_t(i)].type;
    // Arguments past the declared parameters have no type, except for one extra argument when
    // exactly one is passed: the setter value. With one index parameter and argc 2, argument 1
    // gets resultType, the property's type. With argc 3, neither extra argument is typed.
    return i == declared && c.argc == declared + 1 ? c.resultType : nullptr;
}
QVariant Call::arg(int i) const
{
    // The declared type lets a Char argument arrive as a one-letter string.
    return toVariant(c_.arg(i), argType(c_, i));
}
qint64 Call::intArg(int i) const
{
    const Value &v = c_.arg(i);
    // Integer-like tags are read directly. Others go through varToInt, so a Real 2.5 gives 2 and
    // the string '12' gives 12.
    if (v.tag == Tag::Int || v.tag == Tag::Int64 || v.tag == Tag::Bool)
        return v.i;
    return varToInt(v);
}
double Call::realArg(int i) const
{
    const Value &v = c_.arg(i);
    // Real-like tags are read directly. Others go through varToReal, so True gives -1.
    if (v.tag == Tag::Real || v.tag == Tag::Currency || v.tag == Tag::Date)
        return v.d;
    return varToReal(v);
}
QString Call::stringArg(int i) const
{
    const Value &v = c_.arg(i);
    if (v.tag == Tag::Str)
        return strRef(v);
    const Type *t = argType(c_, i);
    // A Char argument holds its code in v.i. Other non-strings follow the lenient rule, so Null
    // gives an empty string.
    if (t && t->kind == TK::Char)
        return QString(QChar(char16_t(v.i)));
    return varToStrLenient(v);
}
bool Call::boolArg(int i) const
{
    const Value &v = c_.arg(i);
    // Strings go through varToBool, so 'TRUE' gives true and '0' gives false.
    if (v.tag == Tag::Bool || v.tag == Tag::Int || v.tag == Tag::Int64)
        return v.i != 0;
    return varToBool(v);
}
QObject *Call::objectArg(int i) const
{
    return hostObject(c_.arg(i), c_.pos);
}
QObject *Call::self() const
{
    // Unlike objectArg, a nil self raises here, because a method needs an object.
    QObject *o = hostObject(c_.self, c_.pos);
    if (!o)
        raiseAt(c_.pos, QStringLiteral("Access violation: the object is nil"), "EAccessViolation");
    return o;
}
void Call::setVar(int i, const QVariant &value)
{
    // The host value is converted to the var parameter's declared type before it is written back.
    c_.var(i) = toTyped(toValue(value, registryOf(engine_)), argType(c_, i));
}
void Call::setResult(const QVariant &value)
{
    c_.result = toTyped(toValue(value, registryOf(engine_)), c_.resultType);
}
void Call::setIntResult(qint64 value)
{
    const Type *t = c_.resultType;
    // An integer result is fitted to the declared integer kind with wrapInt directly. Any other
    // result type goes through toTyped.
    if (t && t->kind == TK::Int)
        c_.result = Value(tagFor(t), wrapInt(t->ik, value));
    else
        c_.result = toTyped(Value::int64(value), t);
}
void Call::setRealResult(double value)
{
    const Type *t = c_.resultType;
    // A real result is rounded to the declared real kind directly. Any other result type goes
    // through toTyped.
    if (t && t->kind == TK::Real)
        c_.result = Value::real(roundReal(t->rk, value), tagFor(t));
    else
        c_.result = toTyped(Value::real(value), t);
}
void Call::setStringResult(const QString &value)
{
    c_.result = toTyped(Value::string(value), c_.resultType);
}
void Call::setBoolResult(bool value)
{
    c_.result = toTyped(Value::boolean(value), c_.resultType);
}
void Call::setObjectResult(QObject *object, const QString &className)
{
    HostRegistry &reg = registryOf(engine_);
    // An empty name lets wrap pick the class from the object's meta-object. A name that is not
    // found gives null, with the same effect.
    ClassInfo *cls = className.isEmpty() ? nullptr : reg.findClass(className);
    c_.result = toTyped(reg.wrap(object, cls), c_.resultType);
}
void Call::setCreated(QObject *object, bool owned)
{
    HostRegistry &reg = registryOf(engine_);
    // Only acts when self is a host wrapper, such as the instance a constructor is building.
    // Otherwise, or when object is null, nothing is attached.
    auto *h = c_.self.tag == Tag::Obj && c_.self.h ? dynamic_cast<HostObj *>(objOf(c_.self))
                                                   : nullptr;
    if (!h || !object)
        return;
    // The wrapper now stands for object. It is registered under the object's address, and created
    // makes onFree destroy the object.
    h->obj = object;
    h->key = object;
    h->reg = &reg;
    h->created = true;
    h->owned = owned;
    reg.wrappers.insert(object, h);
    // An owned object also goes on the registry's list, so it is deleted with the registry if it
    // is still alive then.
    if (owned)
        reg.owned.emplace_back(object);
}
void Call::raise(const QString &message, const QString &exceptionClass) const
{
    // An unknown class, or one not descended from Exception, falls back to Exception itself. The
    // error is thrown at the call's position.
    ClassInfo *c = registryOf(engine_).findClass(exceptionClass);
    if (!c || !c->inherits(builtins().exception))
        c = builtins().exception;
    throw ScriptError{makeException(c, message), c_.pos};
}

// --- registration --------------------------------------------------------------------------------

static NativeFn bind(Engine *e, HostFn fn)
{
    // An empty host function gives an empty NativeFn, which the callers test for.
    if (!fn)
        return {};
    // Builds a Call around each native call, so host code sees the Call interface rather than
    // NativeCall.
    return [e, fn = std::move(fn)](NativeCall &nc) {
        Call c(nc, *e);
        fn(c);
    };
}

QString HostClass::name() const
{
    return cls_ ? cls_->name : QString();
}

static Member *addMember(ClassInfo *c, const QString &name, MemberKind k)
{
    auto m = std::make_unique<Member>();
    m->name = name;
    m->kind = k;
    // A member registered again replaces the earlier one.
    auto &ms = c->members;
    // A member with the same name in any case and the same kind is replaced where it stands in the
    // list. A property and a method with the same name both stay.
    for (auto &old : ms)
        if (old->name.compare(name, Qt::CaseInsensitive) == 0 && old->kind == k) {
            old = std::move(m);
            return old.get();
        }
    ms.push_back(std::move(m));
    return ms.back().get();
}

// Adds a routine member from its declaration; false (and an error) when it does not parse.
static bool addRoutineMember(Engine *e, ClassInfo *cls, const QString &decl, HostFn fn,
                             bool classMethod)
{
    HostRegistry &reg = registryOf(*e);
    // Built-in classes are not host classes, so they reject new members.
    if (!cls->host) {
        reg.error(QStringLiteral("%1: the built-in class cannot take members: %2")
                      .arg(cls->name, decl));
        return false;
    }
    QString name, kind;
    try {
        Routine *r = reg.parseDeclaration(decl, &name, &kind);
        // The declaration's own keyword comes first: a 'constructor' declaration becomes a
        // constructor even when passed through addMethod. Otherwise classMethod chooses between a
        // class method and an instance method.
        MemberKind k = kind == QLatin1String("constructor") ? MemberKind::Constructor
                       : classMethod                       ? MemberKind::ClassFunction
                                                           : MemberKind::Method;
        Member *m = addMember(cls, name, k);
        m->sig = r;
        m->fn = bind(e, std::move(fn));
        // A method registered without a host function still gets a body, one that does nothing.
        if (!m->fn)
            m->fn = [](NativeCall &) {};
        return true;
    } catch (const CompileError &err) {
        reg.error(QStringLiteral("%1: %2: %3").arg(cls->name, decl, err.message));
        return false;
    }
}

HostClass &HostClass::addConstructor(const QString &declaration, HostFn fn)
{
    // addConstructor and addMethod pass the same flag, so the declaration text alone sets the
    // member kind.
    if (cls_)
        addRoutineMember(engine_, cls_, declaration, std::move(fn), false);
    return *this;
}
HostClass &HostClass::addMethod(const QString &declaration, HostFn fn)
{
    if (cls_)
        addRoutineMember(engine_, cls_, declaration, std::move(fn), false);
    return *this;
}
HostClass &HostClass::addClassMethod(const QString &declaration, HostFn fn)
{
    if (cls_)
        addRoutineMember(engine_, cls_, declaration, std::move(fn), true);
    return *this;
}

HostClass &HostClass::addProperty(const QString &name, const QString &typeName, HostFn getter,
                                  HostFn setter)
{
    // Calls on an empty HostClass, such as one returned by a failed addClass or findClass, do
    // nothing and still return the object for chaining.
    if (!cls_)
        return *this;
    HostRegistry &reg = registryOf(*engine_);
    try {
        // A type that fails to parse is recorded in the registry's errors, and the class is left
        // unchanged.
        Type *t = reg.typeNamed(typeName);
        Member *m = addMember(cls_, name, MemberKind::Property);
        m->propType = t;
        m->fn = bind(engine_, std::move(getter));
        if (!m->fn)
            m->fn = [](NativeCall &) {};
        // The setter stays empty when none is given, whereas the getter always gets a body.
        m->setter = bind(engine_, std::move(setter));
    } catch (const CompileError &err) {
        reg.error(QStringLiteral("%1.%2: %3").arg(cls_->name, name, err.message));
    }
    return *this;
}

static void addIndexed(Engine *e, ClassInfo *cls, const QString &name, const QString &indexTypes,
                       const QString &typeName, HostFn getter, HostFn setter, bool isDefault)
{
    HostRegistry &reg = registryOf(*e);
    try {
        Compiler c(reg.prog, nullptr);
        c.setHostScope(&reg.syms);
        std::vector<Type *> idx = c.parseHostTypeList(indexTypes);
        Type *t = reg.typeNamed(typeName);
        // The indexes; the setter receives the new value after them.
        Routine *sig = reg.prog.newRoutine();
        sig->name = name;
        sig->defined = true;
        for (size_t i = 0; i < idx.size(); ++i) {
            Param p;
            p.name = QStringLiteral("Index%1").arg(i);
            p.type = idx[i];
            p.mode = ParamMode::Const;
            sig->params.push_back(p);
        }
        Member *m = addMember(cls, name, MemberKind::Property);
        m->propType = t;
        m->fn = bind(e, std::move(getter));
        if (!m->fn)
            m->fn = [](NativeCall &) {};
        m->setter = bind(e, std::move(setter));
        m->sig = sig;
        // A class keeps one default property; registering another one replaces it.
        if (isDefault)
            cls->defaultProperty = m;
    } catch (const CompileError &err) {
        reg.error(QStringLiteral("%1.%2: %3").arg(cls->name, name, err.message));
    }
}

HostClass &HostClass::addIndexProperty(const QString &name, const QString &indexTypes,
                                       const QString &typeName, HostFn getter, HostFn setter)
{
    if (cls_)
        addIndexed(engine_, cls_, name, indexTypes, typeName, std::move(getter),
                   std::move(setter), false);
    return *this;
}
HostClass &HostClass::addDefaultProperty(const QString &name, const QString &indexTypes,
                                         const QString &typeName, HostFn getter, HostFn setter)
{
    if (cls_)
        addIndexed(engine_, cls_, name, indexTypes, typeName, std::move(getter),
                   std::move(setter), true);
    return *this;
}

HostClass &HostClass::addEvent(const QString &name, const QString &parameters,
                               EventConnector connect)
{
    if (!cls_)
        return *this;
    HostRegistry &reg = registryOf(*engine_);
    try {
        Compiler c(reg.prog, nullptr);
        c.setHostScope(&reg.syms);
        Routine *params = c.parseHostParams(parameters);
        Member *m = addMember(cls_, name, MemberKind::Event);
        // An event appears to scripts as a string property holding the name of a script procedure.
        m->propType = const_cast<Type *>(&builtins().tString);
        m->eventSig = params;
        HostRegistry *r = &reg;
        Engine *e = engine_;
        QString event = name.toLower();
        // The getter returns the name attached to this object and event, or an empty string if
        // there is none. Keys use the lower-cased event name.
        m->fn = [r, event](NativeCall &nc) {
            QObject *o = hostObject(nc.self, nc.pos);
            nc.result = Value::string(r->attached.value({o, event}));
        };
        m->setter = [r, e, event, connect = std::move(connect)](NativeCall &nc) {
            QObject *o = hostObject(nc.self, nc.pos);
            if (!o)
                return;
            QString proc = strRef(nc.arg(0));
            // Assigning an empty name detaches the procedure.
            if (proc.isEmpty()) {
                r->attached.remove({o, event});
            } else {
                if (!r->attachedTo.contains(o)) {
                    // Forget the names when the object goes, so that a later object at
                    // the same address starts without them.
                    r->attachedTo.insert(o);
                    // The registry's context object bounds this connection: when that object is
                    // destroyed, Qt drops the lambda, which uses r.
                    QObject::connect(o, &QObject::destroyed, &r->context, [r, o] {
                        r->attachedTo.remove(o);
                        r->attached.removeIf([o](auto it) { return it.key().first == o; });
                    });
                }
                r->attached.insert({o, event}, proc);
            }
            // The host connector is called on every assignment, and receives an empty
            // ScriptProcedure when the name is cleared.
            if (connect)
                connect(o, proc.isEmpty() ? ScriptProcedure() : ScriptProcedure(e, proc));
        };
    } catch (const CompileError &err) {
        reg.error(QStringLiteral("%1.%2: %3").arg(cls_->name, name, err.message));
    }
    return *this;
}

static QStringList memberNames(const QString &members)
{
    QStringList out;
    // ' mbOK, ,mbYes ' gives mbOK and mbYes: empty and blank entries are dropped and the rest are
    // trimmed.
    for (const QString &m : members.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty())
            out << m.trimmed();
    return out;
}

static Type *declareEnum(HostRegistry &reg, const QString &typeName, const QString &members)
{
    Type *t = reg.prog.newType(TK::Enum);
    t->name = typeName;
    t->enumNames = memberNames(members);
    t->lo = 0;
    // The range spans the ordinals 0 to count minus 1. Each member also becomes a host constant
    // with its ordinal, replacing any symbol with the same lower-cased name.
    t->hi = t->enumNames.size() - 1;
    t->ranged = true;
    for (int i = 0; i < t->enumNames.size(); ++i) {
        Symbol s;
        s.kind = SymK::Const;
        s.type = t;
        s.value = Value::integer(i);
        reg.syms.insert(t->enumNames[i].toLower(), s);
    }
    return t;
}

static void declareType(HostRegistry &reg, const QString &name, Type *t)
{
    Symbol s;
    s.kind = SymK::Type;
    s.type = t;
    reg.syms.insert(name.toLower(), s);
}

bool Engine::addEnum(const QString &typeName, const QString &members)
{
    // Both a type name and at least one non-blank member are required.
    if (memberNames(members).isEmpty() || typeName.isEmpty()) {
        d->host.error(QStringLiteral("%1: an enumeration needs members").arg(typeName));
        return false;
    }
    declareType(d->host, typeName, declareEnum(d->host, typeName, members));
    return true;
}

bool Engine::addEnumSet(const QString &typeName, const QString &members)
{
    if (memberNames(members).isEmpty() || typeName.isEmpty()) {
        d->host.error(QStringLiteral("%1: a set needs members").arg(typeName));
        return false;
    }
    // The element type's name drops a trailing s, so TMsgDlgButtons gives TMsgDlgButton. Other
    // names get Element appended: TStyle gives TStyleElement.
    QString elemName = typeName.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)
                           ? typeName.chopped(1)
                           : typeName + QStringLiteral("Element");
    Type *elem = declareEnum(d->host, elemName, members);
    Type *set = d->host.prog.newType(TK::Set);
    set->name = typeName;
    set->elem = elem;
    elem->flagsOf = set; // scripts use the members as flags too: mbOK, mbYes or mbNo
    // An existing symbol with the element's name is kept. The members are declared as constants
    // either way, by declareEnum.
    if (!d->host.syms.contains(elemName.toLower()))
        declareType(d->host, elemName, elem);
    declareType(d->host, typeName, set);
    return true;
}

bool Engine::addConst(const QString &name, const QString &typeName, const QVariant &value)
{
    try {
        Type *t = d->host.typeNamed(typeName);
        Symbol s;
        s.kind = SymK::Const;
        s.type = t;
        // The value converts as an assignment would. A conversion that raises is recorded as a
        // registration error rather than escaping.
        s.value = toTyped(toValue(value, d->host), t);
        d->host.syms.insert(name.toLower(), s);
        return true;
    } catch (const CompileError &err) {
        d->host.error(QStringLiteral("%1: %2").arg(name, err.message));
    } catch (const ScriptError &err) {
        d->host.error(QStringLiteral("%1: %2").arg(name, exceptionMessage(err.exc)));
    }
    return false;
}

bool Engine::addType(const QString &name, const QString &typeText)
{
    try {
        declareType(d->host, name, d->host.typeNamed(typeText));
        return true;
    } catch (const CompileError &err) {
        d->host.error(QStringLiteral("%1: %2").arg(name, err.message));
    }
    return false;
}

HostClass Engine::addClass(const QString &name, const QString &ancestor, const QMetaObject *meta)
{
    // An empty ancestor means TObject. An unknown ancestor is an error and gives an empty
    // HostClass.
    ClassInfo *parent = ancestor.isEmpty() ? builtins().tobject : d->host.findClass(ancestor);
    if (!parent) {
        d->host.error(QStringLiteral("%1: unknown ancestor '%2'").arg(name, ancestor));
        return {};
    }
    // Registering a host class again with the same parent returns the existing class and only adds
    // the meta-object mapping. A different parent creates a new class, whose symbol replaces the
    // old one.
    if (ClassInfo *existing = d->host.findClass(name); existing && existing->host &&
                                                       existing->parent == parent) {
        if (meta)
            d->host.byMeta.insert(meta, existing);
        return HostClass(this, existing);
    }
    ClassInfo *c = d->host.newClass(name, parent);
    declareType(d->host, name, c->type);
    if (meta)
        d->host.byMeta.insert(meta, c);
    return HostClass(this, c);
}

HostClass Engine::findClass(const QString &name)
{
    ClassInfo *c = d->host.findClass(name);
    return c ? HostClass(this, c) : HostClass();
}

bool Engine::addObject(const QString &name, QObject *object, const QString &className)
{
    // With no class name, the class comes from the object's meta-object; a null object with no
    // class name is therefore an error. The object becomes a host constant, wrapped once here.
    ClassInfo *cls = className.isEmpty() ? (object ? d->host.classOf(object) : nullptr)
                                         : d->host.findClass(className);
    if (!cls) {
        d->host.error(QStringLiteral("%1: unknown class '%2'").arg(name, className));
        return false;
    }
    Symbol s;
    s.kind = SymK::Const;
    s.type = cls->type;
    s.value = d->host.wrap(object, cls);
    d->host.syms.insert(name.toLower(), s);
    return true;
}

bool Engine::addFunction(const QString &declaration, HostFn fn)
{
    QString name, kind;
    try {
        Routine *r = d->host.parseDeclaration(declaration, &name, &kind);
        // Constructors and other declaration kinds are refused, since a free routine belongs to no
        // class.
        if (kind != QLatin1String("procedure") && kind != QLatin1String("function"))
            throw CompileError{QStringLiteral("'PROCEDURE' or 'FUNCTION' expected"), {}};
        r->native = bind(this, std::move(fn));
        if (!r->native)
            r->native = [](NativeCall &) {};
        Symbol s;
        s.kind = SymK::Routine;
        s.routine = r;
        d->host.syms.insert(name.toLower(), s);
        return true;
    } catch (const CompileError &err) {
        d->host.error(QStringLiteral("%1: %2").arg(declaration, err.message));
    }
    return false;
}

// The named objects below o, nearest first, skipping the toolkit's own helpers.
static void namedBelow(QObject *o, QList<QObject *> &out)
{
    // Searches breadth-first, one level of children at a time, so objects nearer to o come before
    // deeper ones. Skipped objects still have their children searched.
    QList<QObject *> level = o->children();
    while (!level.isEmpty()) {
        QList<QObject *> nextLevel;
        for (QObject *c : std::as_const(level)) {
            QString n = c->objectName();
            if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
                out << c;
            nextLevel << c->children();
        }
        level = nextLevel;
    }
}

// A class for one object that also has its named descendants as members.
static ClassInfo *containerClass(HostRegistry &reg, QObject *o, ClassInfo *base)
{
    QList<QObject *> below;
    namedBelow(o, below);
    // With no named descendants, the base class serves as it is and no extra class is made.
    if (below.isEmpty())
        return base;
    // A new class with the same name, derived from base, adds one property for each named
    // descendant; each descendant gets its own container class recursively.
    ClassInfo *c = reg.newClass(base->name, base);
    QSet<QString> seen;
    for (QObject *child : std::as_const(below)) {
        QString lower = child->objectName().toLower();
        // Names match in any case, and the nearest object with a given name wins, because
        // namedBelow lists objects nearest first.
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        ClassInfo *childClass = containerClass(reg, child, reg.classOf(child));
        auto m = std::make_unique<Member>();
        m->name = child->objectName();
        m->kind = MemberKind::Property;
        m->propType = childClass->type;
        QPointer<QObject> ptr(child);
        HostRegistry *r = &reg;
        QString name = child->objectName();
        // The getter holds a QPointer, so a deleted child raises EAccessViolation instead of being
        // wrapped.
        m->fn = [r, ptr, childClass, name](NativeCall &nc) {
            if (!ptr)
                raiseAt(nc.pos, QStringLiteral("Access violation: '%1' no longer exists").arg(name),
                        "EAccessViolation");
            nc.result = r->wrap(ptr.data(), childClass);
        };
        // The member is appended directly rather than through addMember, so no replacement check
        // runs.
        c->members.push_back(std::move(m));
    }
    return c;
}

bool Engine::addForm(QObject *form, const QString &className)
{
    // The form is registered under its lower-cased object name as a host constant, so it must have
    // a name.
    if (!form || form->objectName().isEmpty()) {
        d->host.error(QStringLiteral("a form needs a name"));
        return false;
    }
    ClassInfo *base = className.isEmpty() ? d->host.classOf(form) : d->host.findClass(className);
    if (!base) {
        d->host.error(QStringLiteral("%1: unknown class '%2'").arg(form->objectName(), className));
        return false;
    }
    ClassInfo *cls = containerClass(d->host, form, base);
    Symbol s;
    s.kind = SymK::Const;
    s.type = cls->type;
    s.value = d->host.wrap(form, cls);
    d->host.syms.insert(form->objectName().toLower(), s);
    return true;
}

QStringList Engine::registrationErrors() const
{
    return d->host.errors;
}

bool Engine::checkDeclaration(const QString &declaration, QString *error)
{
    QString name, kind;
    try {
        // Only parses the declaration; nothing is added to the host symbols.
        d->host.parseDeclaration(declaration, &name, &kind);
        return true;
    } catch (const CompileError &err) {
        if (error)
            *error = err.message;
    }
    return false;
}

// Holds only a weak reference to the registry's alive pointer, so the procedure can outlive the
// engine.
ScriptProcedure::ScriptProcedure(Engine *engine, const QString &name)
    : engine_(engine->impl()->host.alive), name_(name)
{
}

bool ScriptProcedure::call(QVariantList &args) const
{
    std::shared_ptr<Engine *> e = engine_.lock();
    // With the engine gone, or no name set, there is nothing to run, and that counts as success.
    if (!e || name_.isEmpty())
        return true;
    (*e)->callFunction1(name_, args, Engine::ArgumentFit::Lenient);
    // Returns false only when the engine's error after the call is a runtime error.
    return (*e)->error().kind != ErrorInfo::Kind::Runtime;
}

} // namespace pascal
