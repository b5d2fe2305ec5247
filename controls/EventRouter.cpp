/*
 * Attaches one EventBridge per widget as an event filter. The bridge turns Qt events into
 * WidgetEvent kinds and calls the router with the handler name wired for each kind. WireEvents
 * finds or creates the bridge and fills in its names, so repeated calls on one widget add to the
 * same bridge and keep the sender of the first call. The bridge is a child of the widget and goes
 * with it. Only key events the router consumes are swallowed; every other event still reaches the
 * widget.
 */
#include "controls/EventRouter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <array>

namespace controls
{

namespace
{

// Turns the window system's events of one widget into router calls.
class EventBridge : public QObject
{
public:
    // Every slot starts empty, so an event kind that is never wired routes nothing.
    EventBridge(QWidget *target, QObject *sender, EventRouter *router)
        : QObject(target), m_sender(sender), m_router(router), m_routerAlive(router->lifetime())
    {
        m_routers.fill(nullptr);
        target->installEventFilter(this);
    }

    // Wiring the same kind again replaces the earlier handler name.
    void add(WidgetEvent event, const char *router) { m_routers[size_t(event)] = router; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            route(WidgetEvent::MouseDown, event);
            break;
        case QEvent::MouseButtonRelease: {
            route(WidgetEvent::MouseUp, event);
            auto *me = static_cast<QMouseEvent *>(event);
            auto *w = static_cast<QWidget *>(watched);
            // A click needs a left press on this widget and a left release inside its rectangle.
            // Pressing, dragging out and releasing gives MouseUp but no Click.
            if (m_pressed && me->button() == Qt::LeftButton &&
                w->rect().contains(me->position().toPoint()))
                route(WidgetEvent::Click, event);
            m_pressed = false;
            break;
        }
        case QEvent::MouseButtonDblClick:
            route(WidgetEvent::DoubleClick, event);
            break;
        case QEvent::MouseMove:
            route(WidgetEvent::MouseMove, event);
            break;
        case QEvent::Enter:
            route(WidgetEvent::MouseEnter, event);
            break;
        case QEvent::Leave:
            route(WidgetEvent::MouseLeave, event);
            break;
        // Keyboard focus maps to Enter and Exit, while Qt's Enter and Leave map to the mouse
        // kinds.
        case QEvent::FocusIn:
            route(WidgetEvent::Enter, event);
            break;
        case QEvent::FocusOut:
            route(WidgetEvent::Exit, event);
            break;
        case QEvent::KeyPress:
            if (route(WidgetEvent::KeyDown, event))
                return true;
            // KeyPress is routed only when KeyDown was not consumed and the key produces text,
            // which a lone Shift does not.
            if (!static_cast<QKeyEvent *>(event)->text().isEmpty() &&
                route(WidgetEvent::KeyPress, event))
                return true;
            break;
        case QEvent::KeyRelease:
            if (route(WidgetEvent::KeyUp, event))
                return true;
            break;
        case QEvent::Resize:
            route(WidgetEvent::Resize, event);
            break;
        case QEvent::Show:
            route(WidgetEvent::Show, event);
            break;
        case QEvent::Close:
            route(WidgetEvent::Close, event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // True when the router consumed the event.
    bool route(WidgetEvent kind, QEvent *event)
    {
        const char *router = m_routers[size_t(kind)];
        // Stops when the kind has no handler, or when the sender or the router's lifetime object
        // has been destroyed.
        if (!router || !m_sender || !m_routerAlive)
            return false;
        m_router->routeEvent(router, m_sender, event);
        // Checked again after the call, so a router whose lifetime object went away during routing
        // is not touched.
        return m_routerAlive && m_router->takeConsumed();
    }

    QPointer<QObject> m_sender;
    EventRouter *m_router;
    QPointer<QObject> m_routerAlive;
    // Close is the last enumerator, so the array has one slot for each of the fifteen kinds.
    std::array<const char *, size_t(WidgetEvent::Close) + 1> m_routers;
    bool m_pressed = false;
};

} // namespace

QEvent::Type ValueEvent::eventType()
{
    // Registered once on the first call, so every ValueEvent shares one type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void WireEvents(QWidget *target, QObject *sender, EventRouter *router,
                std::initializer_list<Wire> wires)
{
    if (!router || !target)
        return;
    EventBridge *bridge = nullptr;
    // A bridge already on the widget is reused, and the sender and router given to this later call
    // are ignored.
    for (QObject *child : target->children())
        if (auto *existing = dynamic_cast<EventBridge *>(child))
            bridge = existing;
    if (!bridge)
        bridge = new EventBridge(target, sender, router);
    for (const Wire &w : wires)
        bridge->add(w.event, w.router);
}

// Focus changes and mouse enter and leave are always wired; the key events and press, move and
// release are added only when asked for.
void WireEnterExitKeysMouse(QWidget *target, QObject *sender, EventRouter *router, bool keys,
                            bool allMouse)
{
    WireEvents(target, sender, router,
               {{WidgetEvent::Enter, "OnDefaultEnter"},
                {WidgetEvent::Exit, "OnDefaultExit"},
                {WidgetEvent::MouseEnter, "OnDefaultMouseEnter"},
                {WidgetEvent::MouseLeave, "OnDefaultMouseLeave"}});
    if (keys)
        WireEvents(target, sender, router,
                   {{WidgetEvent::KeyDown, "OnDefaultKeyDown"},
                    {WidgetEvent::KeyPress, "OnDefaultKeyPress"},
                    {WidgetEvent::KeyUp, "OnDefaultKeyUp"}});
    if (allMouse)
        WireEvents(target, sender, router,
                   {{WidgetEvent::MouseDown, "OnDefaultMouseDown"},
                    {WidgetEvent::MouseMove, "OnDefaultMouseMove"},
                    {WidgetEvent::MouseUp, "OnDefaultMouseUp"}});
}

} // namespace controls
