// The adapters behind the events a script attaches itself (Grid.OnCellClick := MyProc): each
// turns the native signal or window event into a call with the event's parameters and
// copies the var parameters back into the native event.

#include "EventRouting.h"
#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"

#include <pascal/engine.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <functional>

namespace script
{

namespace
{

using pascal::ScriptProcedure;

// The one attachment of an event on an object: connections made in its context and the
// event filter it may be end when it goes, so assigning another procedure (or nil) first
// removes the old one.
class Attachment : public QObject
{
public:
    using Filter = std::function<bool(QObject *watched, QEvent *event)>;
    Attachment(QObject *target, const QString &name, const ScriptProcedure &p)
        : QObject(target), proc(p)
    {
        setObjectName(name);
    }
    Filter filter;
    ScriptProcedure proc;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return filter && filter(watched, event);
    }
};

QString attachmentName(const char *event)
{
    return QStringLiteral("scriptEvent:") + QLatin1String(event);
}

Attachment *attach(QObject *target, const char *event, const ScriptProcedure &proc)
{
    delete target->findChild<Attachment *>(attachmentName(event), Qt::FindDirectChildrenOnly);
    return proc.isAssigned() ? new Attachment(target, attachmentName(event), proc) : nullptr;
}

// The procedure attached to an event of the object, if any.
const ScriptProcedure *attached(QObject *target, const char *event)
{
    auto *a = target->findChild<Attachment *>(attachmentName(event), Qt::FindDirectChildrenOnly);
    return a ? &a->proc : nullptr;
}

QVariant object(QObject *o)
{
    return QVariant::fromValue<QObject *>(o);
}

// Shift state bits of the key events: 1 shift, 2 alt, 4 control.
int shiftBits(Qt::KeyboardModifiers m)
{
    return (m.testFlag(Qt::ShiftModifier) ? 1 : 0) | (m.testFlag(Qt::AltModifier) ? 2 : 0) |
           (m.testFlag(Qt::ControlModifier) ? 4 : 0);
}

// A key event the adapter sends in place of the one the script changed is not adapted again.
bool g_replacing = false;

void sendReplacement(QObject *target, const QKeyEvent *original, int qtKey, const QString &text)
{
    QKeyEvent copy(original->type(), qtKey, original->modifiers(), text);
    g_replacing = true;
    QCoreApplication::sendEvent(target, &copy);
    g_replacing = false;
}

// (Sender; var Key: Word; Shift: Integer) for key down or key up: a key set to 0 is dropped,
// another key takes the place of the pressed one.
pascal::EventConnector keyAdapter(ScriptHost &host, const char *event, QEvent::Type type)
{
    return [&host, event, type](QObject *target, const ScriptProcedure &proc) {
        Attachment *a = attach(target, event, proc);
        if (!a)
            return;
        a->filter = [&host, target, type, proc](QObject *watched, QEvent *e) {
            if (e->type() != type || g_replacing)
                return false;
            auto *key = static_cast<QKeyEvent *>(e);
            const int vk = VirtualKeyOf(key->key());
            QVariantList args{object(target), vk, shiftBits(key->modifiers())};
            if (!host.callProcedure(proc, args))
                return false;
            const int back = args.value(1).toInt();
            if (back == vk)
                return false;
            if (back != 0)
                sendReplacement(watched, key, QtKeyOfVirtualKey(back), QString());
            return true;
        };
        target->installEventFilter(a);
    };
}

// (Sender; var Key: Char): #0 drops the character, another one is typed instead.
pascal::EventConnector keyPressAdapter(ScriptHost &host)
{
    return [&host](QObject *target, const ScriptProcedure &proc) {
        Attachment *a = attach(target, "OnKeyPress", proc);
        if (!a)
            return;
        a->filter = [&host, target, proc](QObject *watched, QEvent *e) {
            if (e->type() != QEvent::KeyPress || g_replacing)
                return false;
            auto *key = static_cast<QKeyEvent *>(e);
            if (key->text().isEmpty())
                return false;
            const QString typed = key->text().left(1);
            QVariantList args{object(target), typed};
            if (!host.callProcedure(proc, args))
                return false;
            const QString back = args.value(1).toString().left(1);
            if (back == typed)
                return false;
            if (!back.isEmpty() && back.at(0).unicode() != 0)
                sendReplacement(watched, key, 0, back);
            return true;
        };
        target->installEventFilter(a);
    };
}

// (Sender) on a window event of the object.
pascal::EventConnector windowEventAdapter(ScriptHost &host, const char *event, QEvent::Type type)
{
    return [&host, event, type](QObject *target, const ScriptProcedure &proc) {
        Attachment *a = attach(target, event, proc);
        if (!a)
            return;
        a->filter = [&host, target, type, proc](QObject *, QEvent *e) {
            if (e->type() == type) {
                QVariantList args{object(target)};
                host.callProcedure(proc, args);
            }
            return false;
        };
        target->installEventFilter(a);
    };
}

// (Sender) on a signal without arguments the script needs.
template <typename T, typename Signal>
pascal::EventConnector signalAdapter(ScriptHost &host, const char *event, Signal signal)
{
    return [&host, event, signal](QObject *target, const ScriptProcedure &proc) {
        auto *sender = qobject_cast<T *>(target);
        Attachment *a = sender ? attach(target, event, proc) : nullptr;
        if (!a)
            return;
        QObject::connect(sender, signal, a, [&host, target, proc] {
            QVariantList args{object(target)};
            host.callProcedure(proc, args);
        });
    };
}

using Grid = controls::TdbStringGridEx;

std::vector<EventHandler> gridEvents(ScriptHost &host)
{
    // (Sender; ACol, ARow) of the clicked cell, or of the current one when the row changed.
    const auto cellClick = [&host](QObject *target, const ScriptProcedure &proc) {
        auto *grid = qobject_cast<Grid *>(target);
        Attachment *a = grid ? attach(target, "OnCellClick", proc) : nullptr;
        if (a)
            QObject::connect(grid, &QAbstractItemView::clicked, a,
                             [&host, grid, proc](const QModelIndex &index) {
                                 QVariantList args{object(grid), index.column(), index.row()};
                                 host.callProcedure(proc, args);
                             });
    };
    const auto change = [&host](QObject *target, const ScriptProcedure &proc) {
        auto *grid = qobject_cast<Grid *>(target);
        Attachment *a = grid ? attach(target, "OnChange", proc) : nullptr;
        if (a)
            QObject::connect(grid, &Grid::changed, a, [&host, grid, proc] {
                const QModelIndex current = grid->currentIndex();
                QVariantList args{object(grid), current.isValid() ? current.column() : -1,
                                  current.isValid() ? current.row() : -1};
                host.callProcedure(proc, args);
            });
    };
    // (Sender; ACol, ARow; Value) once an edited value is in the cell.
    const auto afterEdit = [&host](QObject *target, const ScriptProcedure &proc) {
        auto *grid = qobject_cast<Grid *>(target);
        Attachment *a = grid ? attach(target, "OnAfterEdit", proc) : nullptr;
        if (!a)
            return;
        // The view takes the editor's value first (it connected before us).
        QObject::connect(grid->itemDelegate(), &QAbstractItemDelegate::commitData, a,
                         [&host, grid, proc] {
                             const QModelIndex cell = grid->currentIndex();
                             if (!cell.isValid())
                                 return;
                             QVariantList args{object(grid), cell.column(), cell.row(),
                                               grid->Cells(cell.column(), cell.row())};
                             host.callProcedure(proc, args);
                         });
    };
    // Rows move through the row header: (Sender; FromPos, ToPos; var Accept) may refuse a
    // move, which is then undone; an accepted one is followed by the after-move procedure.
    const auto rowMoves = [&host](QObject *target, const char *event, const ScriptProcedure &proc) {
        auto *grid = qobject_cast<Grid *>(target);
        if (!grid)
            return;
        attach(target, event, proc);
        QHeaderView *rows = grid->verticalHeader();
        if (rows->property("scriptRowMoves").toBool())
            return;
        rows->setProperty("scriptRowMoves", true);
        QObject::connect(rows, &QHeaderView::sectionMoved, grid,
                         [&host, grid, rows](int, int from, int to) {
                             if (rows->signalsBlocked())
                                 return;
                             if (const ScriptProcedure *ask = attached(grid, "OnRowMove")) {
                                 QVariantList args{object(grid), from, to, true};
                                 if (!host.callProcedure(*ask, args))
                                     return;
                                 if (!args.value(3).toBool()) {
                                     const bool was = rows->blockSignals(true);
                                     rows->moveSection(to, from);
                                     rows->blockSignals(was);
                                     return;
                                 }
                             }
                             if (const ScriptProcedure *after = attached(grid, "OnAfterRowMove")) {
                                 QVariantList args{object(grid), from, to};
                                 host.callProcedure(*after, args);
                             }
                         });
    };
    const auto rowMove = [rowMoves](QObject *target, const ScriptProcedure &proc) {
        rowMoves(target, "OnRowMove", proc);
    };
    const auto afterRowMove = [rowMoves](QObject *target, const ScriptProcedure &proc) {
        rowMoves(target, "OnAfterRowMove", proc);
    };
    return {
        {"OnCellClick", cellClick}, {"OnChange", change},
        {"OnAfterEdit", afterEdit}, {"OnKeyUp", keyAdapter(host, "OnKeyUp", QEvent::KeyRelease)},
        {"OnRowMove", rowMove},     {"OnAfterRowMove", afterRowMove},
    };
}

// (Sender; Shift, Alt, Ctrl; WheelDelta, X, Y; var Handled) for a wheel turned anywhere over
// the form, before the control under the mouse sees it; Handled keeps it from that control.
pascal::EventConnector mouseWheelAdapter(ScriptHost &host)
{
    return [&host](QObject *target, const ScriptProcedure &proc) {
        auto *form = qobject_cast<QWidget *>(target);
        Attachment *a = form ? attach(target, "OnMouseWheel", proc) : nullptr;
        if (!a)
            return;
        // A wheel event not taken by a control goes on to its parents as a new event with
        // the same time and place: the form hears of each turn once.
        struct Turn {
            quint64 time = 0;
            QPointF at;
            QPoint delta;
        };
        auto last = std::make_shared<Turn>();
        a->filter = [&host, form, proc, last](QObject *watched, QEvent *e) {
            if (e->type() != QEvent::Wheel)
                return false;
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || w->window() != form)
                return false;
            auto *wheel = static_cast<QWheelEvent *>(e);
            const Turn turn{wheel->timestamp(), wheel->globalPosition(), wheel->angleDelta()};
            if (turn.time == last->time && turn.at == last->at && turn.delta == last->delta)
                return false;
            *last = turn;
            const Qt::KeyboardModifiers m = wheel->modifiers();
            const QPoint at = wheel->globalPosition().toPoint();
            QVariantList args{object(form),
                              m.testFlag(Qt::ShiftModifier),
                              m.testFlag(Qt::AltModifier),
                              m.testFlag(Qt::ControlModifier),
                              wheel->angleDelta().y(),
                              at.x(),
                              at.y(),
                              false};
            return host.callProcedure(proc, args) && args.value(7).toBool();
        };
        qApp->installEventFilter(a);
    };
}

// Days of a month in bold: bit 0 of the mask is day 1.
void applyBoldDays(QCalendarWidget *calendar, int year, int month, quint32 mask)
{
    const QDate first(year, month, 1);
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        QTextCharFormat format = calendar->dateTextFormat(date);
        format.setFontWeight((mask >> (day - 1)) & 1 ? QFont::Bold : QFont::Normal);
        calendar->setDateTextFormat(date, format);
    }
}

// (Sender; Month; var MonthBoldInfo) whenever the calendar shows a month, and at once.
pascal::EventConnector monthInfoAdapter(ScriptHost &host)
{
    return [&host](QObject *target, const ScriptProcedure &proc) {
        auto *calendar = qobject_cast<QCalendarWidget *>(target);
        Attachment *a = calendar ? attach(target, "OnGetMonthInfo", proc) : nullptr;
        if (!a)
            return;
        const auto ask = [&host, calendar, proc](int year, int month) {
            QVariantList args{object(calendar), month, 0};
            if (host.callProcedure(proc, args))
                applyBoldDays(calendar, year, month, quint32(args.value(2).toLongLong()));
        };
        QObject::connect(calendar, &QCalendarWidget::currentPageChanged, a, ask);
        ask(calendar->yearShown(), calendar->monthShown());
    };
}

// The events every edit and the memo offer with the standard adapters.
template <typename T> std::vector<EventHandler> editEvents(ScriptHost &host, bool keys)
{
    std::vector<EventHandler> events;
    if constexpr (std::is_base_of_v<QLineEdit, T>)
        events.push_back(
            {"OnChange", signalAdapter<QLineEdit>(host, "OnChange", &QLineEdit::textChanged)});
    else
        events.push_back({"OnChange", signalAdapter<QPlainTextEdit>(host, "OnChange",
                                                                    &QPlainTextEdit::textChanged)});
    events.push_back({"OnEnter", windowEventAdapter(host, "OnEnter", QEvent::FocusIn)});
    events.push_back({"OnExit", windowEventAdapter(host, "OnExit", QEvent::FocusOut)});
    if (keys) {
        events.push_back({"OnKeyPress", keyPressAdapter(host)});
        events.push_back({"OnKeyDown", keyAdapter(host, "OnKeyDown", QEvent::KeyPress)});
        events.push_back({"OnKeyUp", keyAdapter(host, "OnKeyUp", QEvent::KeyRelease)});
    }
    return events;
}

} // namespace

QStringList registerHostEvents(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    errors << registerClassEvents(e, "TdbStringGridEx", gridEvents(host));
    errors << registerClassEvents(
        e, "TAForm", std::vector<EventHandler>{{"OnMouseWheel", mouseWheelAdapter(host)}});
    errors << registerClassEvents(
        e, "TdbMonthCalendar",
        std::vector<EventHandler>{{"OnGetMonthInfo", monthInfoAdapter(host)}});
    errors << registerClassEvents(e, "TdbEdit", editEvents<controls::TdbEdit>(host, true));
    errors << registerClassEvents(e, "TdbEditCount",
                                  editEvents<controls::TdbEditCount>(host, true));
    errors << registerClassEvents(e, "TdbMemo", editEvents<controls::TdbMemo>(host, false));
    return errors;
}

} // namespace script
