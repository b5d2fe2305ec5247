#pragma once

#include <QEvent>
#include <QObject>
#include <QVariantList>

#include <initializer_list>
#include <utility>

class QEvent;
class QWidget;

namespace controls
{

// Receives the events of forms and controls; `router` names the handler that stands for
// the event (OnDefaultClick, OnButtonClick, …), `sender` is the form or control.
class EventRouter
{
public:
    virtual ~EventRouter() = default;
    virtual void routeEvent(const char *router, QObject *sender, QEvent *event) = 0;

    // Lives exactly as long as the router. A router is usually a form as well, and a form's
    // children outlive the router part of it: while the form's base destroys them they may
    // still signal (a combo box closing its list). Connections made in the context of this
    // object, and checks of a QPointer to it, keep such late events away from the router.
    QObject *lifetime() { return &m_lifetime; }

    // Called by routeEvent to keep the event from the control (a key the script dropped).
    void consumeEvent() { m_consumed = true; }
    // Whether the event just routed was consumed; clears the mark.
    bool takeConsumed() { return std::exchange(m_consumed, false); }

private:
    QObject m_lifetime;
    bool m_consumed = false;
};

// The values of an event that is not a window-system event (a signal's arguments, a question
// such as "may the page change?"), in order. The router writes back the values a script
// procedure changed, so the control reads its answer from here after routing.
class ValueEvent : public QEvent
{
public:
    explicit ValueEvent(QVariantList v) : QEvent(eventType()), values(std::move(v)) {}
    static QEvent::Type eventType();
    QVariantList values;
};

// Events that every widget has, as the window system delivers them.
enum class WidgetEvent {
    Click,
    DoubleClick,
    Enter,
    Exit,
    KeyDown,
    KeyPress,
    KeyUp,
    MouseDown,
    MouseEnter,
    MouseLeave,
    MouseMove,
    MouseUp,
    Resize,
    Show,
    Close,
};

struct Wire {
    WidgetEvent event;
    const char *router;
};

// Connects widget events of `target` to routers; `sender` is what the router is told (the
// control, also when `target` is a part of it).
void WireEvents(QWidget *target, QObject *sender, EventRouter *router,
                std::initializer_list<Wire> wires);

// The usual wiring of enter, exit, the three key events and the five mouse events.
void WireEnterExitKeysMouse(QWidget *target, QObject *sender, EventRouter *router, bool keys = true,
                            bool allMouse = true);

} // namespace controls
