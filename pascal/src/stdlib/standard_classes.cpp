/*
 * Implements the helpers declared in register.h and the entry point that installs the standard
 * classes into an engine. registerStandardClasses first declares the exception classes from the
 * table, then runs the component, stream, strings and INI registrations in that order. The helpers
 * turn host values into script results (objects with their script class, Chars as QChar) and check
 * engine limits before file access.
 */
#include "standard_classes.h"
#include "engine_impl.h"
#include "register.h"

namespace pascal
{

namespace
{

// Exception classes of the standard classes, with their ancestors.
const char *const exceptionClasses[][2] = {
    {"EStreamError", "Exception"},     {"EFOpenError", "EStreamError"},
    {"EFCreateError", "EStreamError"}, {"EReadError", "EStreamError"},
    {"EWriteError", "EStreamError"},   {"EComponentError", "Exception"},
    {"EStringListError", "Exception"},
};

} // namespace

// cls comes from the StdError; an unknown class falls back to Exception.
void raiseStd(Call &c, const StdError &err)
{
    c.raise(err.message, err.cls); // an unknown class gives Exception
}

void setObjectResult(Call &c, QObject *o)
{
    c.setObjectResult(o, scriptClassOf(o));
}

// Invalid variants, null variants and QObject pointers go to setObjectResult, so nil and objects
// carry their script class; an int, for example, goes to setResult unchanged.
void setValueResult(Call &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull() || (v.metaType().flags() & QMetaType::PointerToQObject))
        setObjectResult(c, objectOf(v));
    else
        c.setResult(v);
}

void setCharResult(Call &c, QChar ch)
{
    c.setResult(QVariant::fromValue(ch));
}

QChar charArg(Call &c, int i)
{
    // A Char arrives as a one-character string, or as its code where no signature says Char.
    QVariant v = c.arg(i);
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return QChar(char16_t(v.toInt()));
    QString s = v.toString();
    // An empty string gives a null QChar rather than raising.
    return s.isEmpty() ? QChar() : s[0];
}

void requireFileAccess(Call &c)
{
    if (!c.engine().limits().fileAccess)
        c.raise(QStringLiteral("File access is disabled"), QStringLiteral("EFOpenError"));
}

// The filter captures a pointer to the engine's registry. An object with no wrapper there counts
// as not freed.
ObjectFilter freedByScript(Call &c)
{
    const HostRegistry *reg = &c.engine().impl()->host;
    return [reg](const QObject *o) {
        HostObj *h = reg->wrappers.value(const_cast<QObject *>(o));
        return h && h->freed;
    };
}

void registerStandardClasses(Engine &e)
{
    // Each ancestor comes before its descendants in the table, so EStreamError exists before
    // EFOpenError is added.
    for (const auto &ec : exceptionClasses)
        e.addClass(QLatin1String(ec[0]), QLatin1String(ec[1]));
    registerComponentClasses(e);
    registerStreamClasses(e);
    registerStringsClasses(e);
    registerIniClasses(e);
}

} // namespace pascal
