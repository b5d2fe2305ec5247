/*
 * Shared helpers for the chart pack's registration files: converting colours between QColor and
 * the scripts' integer encoding, fetching the typed object a call is made on, bounds-checking
 * point indexes, and building MemberHandler entries. field() turns a member pointer into a getter
 * and a setter, picking the value conversion from the field's type at compile time, while getter()
 * wraps handlers written by hand. addDeclared reads each declaration text to decide whether it is
 * a constructor, a method, an indexed property or a plain property. It then passes the handler to
 * the engine class that registration already created.
 */
#pragma once

// The helpers the chart pack's registration files share: colours in the scripts' encoding,
// the objects members are called on, and members declared beside their handlers.

#include "HostChartsModel.h"
#include "LibraryHandlers.h"

#include "project/Parsers.h"

#include <pascal/engine.h>

#include <QList>
#include <QString>

#include <type_traits>
#include <utility>

namespace script::charts
{

using pascal::Call;

// The default colour value maps to an invalid QColor, which callers treat as unset. An integer
// that ColorFromInteger cannot decode becomes black.
inline QColor colorOfValue(qint64 value)
{
    if (value == DefaultColor)
        return QColor();
    const QColor c = project::ColorFromInteger(int(value));
    return c.isValid() ? c : QColor(Qt::black);
}

inline qint64 valueOfColor(const QColor &c)
{
    // Red goes in the low byte, green in the next and blue above it. E.g. (255, 0, 0) gives 255
    // and (0, 0, 255) gives 16711680. An invalid colour maps back to the default value.
    return c.isValid() ? qint64(c.red() | (c.green() << 8) | (c.blue() << 16)) : DefaultColor;
}

inline ChartControl *chartSelf(Call &c)
{
    return selfAs<ChartControl>(c, "a chart");
}
inline ChartSeries *seriesSelf(Call &c)
{
    return selfAs<ChartSeries>(c, "a chart series");
}
inline ChartAxis *axisSelf(Call &c)
{
    return selfAs<ChartAxis>(c, "a chart axis");
}
inline ChartValueList *valuesSelf(Call &c)
{
    return selfAs<ChartValueList>(c, "a chart value list");
}
inline ChartPen *penSelf(Call &c)
{
    return selfAs<ChartPen>(c, "a chart pen");
}
inline ChartFont *fontSelf(Call &c)
{
    return selfAs<ChartFont>(c, "a chart font");
}
inline SeriesPointer *pointerSelf(Call &c)
{
    return selfAs<SeriesPointer>(c, "a series pointer");
}

inline ChartPoint pointOf(double x, double y, const QString &label = QString(),
                          const QColor &color = QColor())
{
    ChartPoint p;
    p.x = x;
    p.y = y;
    p.label = label;
    p.color = color;
    return p;
}

// The point at argument 0, or a list error.
inline const ChartPoint &pointAt(Call &c, ChartSeries *s)
{
    const qint64 i = c.intArg(0);
    if (i < 0 || i >= s->points.size())
        c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                QStringLiteral("EListError"));
    return s->points[int(i)];
}

// Reuses pointAt's bounds check, then returns the same point for writing.
inline ChartPoint &pointToChange(Call &c, ChartSeries *s)
{
    pointAt(c, s);
    return s->points[int(c.intArg(0))];
}

// A property that reads and writes one field of the object, and redraws the chart.
template <typename Obj, typename Field>
MemberHandler field(const char *name, Obj *(*get)(Call &), Field Obj::*member)
{
    MemberHandler h{name, {}, {}};
    // Reading picks the result type from Field at compile time. Any type not listed, such as an
    // integer or an enum, is returned as an integer.
    h.fn = [get, member](Call &c) {
        const Field &v = get(c)->*member;
        if constexpr (std::is_same_v<Field, bool>)
            c.setBoolResult(v);
        else if constexpr (std::is_same_v<Field, QString>)
            c.setStringResult(v);
        else if constexpr (std::is_same_v<Field, QColor>)
            c.setIntResult(valueOfColor(v));
        else if constexpr (std::is_same_v<Field, double>)
            c.setRealResult(v);
        else
            c.setIntResult(v);
    };
    // Writing converts the argument the same way, casting the integer to Field for enums. It then
    // calls changed() so the owning chart schedules a rebuild.
    h.setter = [get, member](Call &c) {
        Obj *o = get(c);
        if constexpr (std::is_same_v<Field, bool>)
            o->*member = c.boolArg(0);
        else if constexpr (std::is_same_v<Field, QString>)
            o->*member = c.stringArg(0);
        else if constexpr (std::is_same_v<Field, QColor>)
            o->*member = colorOfValue(c.intArg(0));
        else if constexpr (std::is_same_v<Field, double>)
            o->*member = c.realArg(0);
        else
            o->*member = Field(c.intArg(0));
        o->changed();
    };
    return h;
}

// Adds members declared here to a class the registration already made. Declarations the
// engine refuses show among the engine's registration errors.
inline void addDeclared(pascal::HostClass cls,
                        const QList<std::pair<QString, MemberHandler>> &members)
{
    if (!cls.isValid())
        return;
    // For the index branch, "Items[Index: Integer]: Double" gives name "Items", index type
    // "Integer" and type "Double". A '[' at position 0 does not count. Constructors and methods
    // receive only fn; the setter is passed on only for properties.
    for (const auto &[declaration, h] : members) {
        const QString text = declaration;
        if (text.startsWith(QLatin1String("constructor ")))
            cls.addConstructor(text, h.fn);
        else if (text.startsWith(QLatin1String("procedure ")) ||
                 text.startsWith(QLatin1String("function ")))
            cls.addMethod(text, h.fn);
        else if (const qsizetype open = text.indexOf(QLatin1Char('[')); open > 0) {
            // "Name[Index: Integer]: Type"
            const QString name = text.left(open).trimmed();
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            const QString index = text.mid(open + 1, close - open - 1).section(QLatin1Char(':'), 1);
            const QString type = text.mid(close + 1).section(QLatin1Char(':'), 1).trimmed();
            cls.addIndexProperty(name, index.trimmed(), type, h.fn, h.setter);
        } else {
            // "Name: Type"
            cls.addProperty(text.section(QLatin1Char(':'), 0, 0).trimmed(),
                            text.section(QLatin1Char(':'), 1).trimmed(), h.fn, h.setter);
        }
    }
}

// The name is left empty because addDeclared takes it from the declaration. Leaving setter empty
// passes an empty setter handler.
inline MemberHandler getter(pascal::HostFn fn, pascal::HostFn setter = {})
{
    return {"", std::move(fn), std::move(setter)};
}

} // namespace script::charts
