#pragma once

#include "project/Element.h"
#include "controls/EventRouter.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

namespace platform
{
class Runtime;
}
namespace project
{
class TAForm;
}

namespace controls
{

class PictureView;

// What every control builder needs: the form that owns the control and where events go.
struct BuildContext {
    platform::Runtime &runtime;
    project::TAForm &form;
    EventRouter *router;
};

// Attribute groups that a control kind takes part in.
enum SharedGroup : unsigned {
    GroupFont = 1,         // FontName … FontStyle
    GroupTabOrder = 2,     // TabStop, TabOrder
    GroupAlignment = 4,    // Alignment
    GroupBevels = 8,       // BevelInner, BevelOuter, BevelKind
    GroupBorder = 16,      // BorderStyle
    GroupColorFace = 32,   // Color, default button face
    GroupColorWindow = 64, // Color, default window background
    NoCursorHint = 128,    // the kind reads no Cursor, BiDiMode, Hint, ShowHint
    NoVisible = 256,       // the kind reads no dbVisible
    IsPanel = 512,         // bevel and border defaults of panels
};

// Small readers of attribute texts.
QString Text(const project::Element &e, const char *name);
int Int(const project::Element &e, const char *name, int defaultValue);
bool Bool(const project::Element &e, const char *name, bool defaultValue);
// True only when the text is exactly "True".
bool ExactTrue(const project::Element &e, const char *name);
// "\r\n" written as four characters becomes a real line break.
QString WithLineBreaks(const QString &text);

// The comparison code of a search field: "(" and ")" stand for "<" and ">"; a code that is
// not accepted reads as "=". Edits also accept "%s%" and "s%".
QString FilterCode(const QString &text, bool isEdit);

// Name; then the position and size (`readHeight` false skips Height); then the anchors.
void ApplyName(QWidget *control, const project::Element &e);
void ApplyBounds(QWidget *control, const project::Element &e, bool readHeight = true);
void ApplyAnchors(QWidget *control, const project::Element &e);
// All three in the usual order.
void ApplyPlacement(QWidget *control, const project::Element &e, bool readHeight = true);

// The attributes every kind reads after its own, in their fixed order.
void ApplyShared(QWidget *control, const project::Element &e, unsigned groups);

// Stores every attribute whose name begins with "dbOn" into the control's property of the
// same name.
void ApplyEventNames(QObject *control, const project::Element &e);

// Routes a signal of `control` to the router named `router` (the control is the sender).
// The connection ends with the router (its lifetime object is the context) or the control.
template <typename Sender, typename Signal>
void RouteSignal(Sender *control, Signal signal, EventRouter *router, const char *name)
{
    if (!router)
        return;
    QObject::connect(control, signal, router->lifetime(), [control, router, name] {
        router->routeEvent(name, control, nullptr);
    });
}
template <typename Source, typename Signal>
void RouteSignal(Source *source, Signal signal, QObject *control, EventRouter *router,
                 const char *name)
{
    if (!router)
        return;
    QObject::connect(source, signal, router->lifetime(),
                     [guard = QPointer<QObject>(control), router, name] {
                         if (guard)
                             router->routeEvent(name, guard.data(), nullptr);
                     });
}

// As above, with the signal's arguments handed to the router as a ValueEvent.
template <typename Class, typename Source, typename... Args>
void RouteSignalValues(Source *source, void (Class::*signal)(Args...), QObject *control,
                       EventRouter *router, const char *name)
{
    if (!router)
        return;
    QObject::connect(source, signal, router->lifetime(),
                     [guard = QPointer<QObject>(control), router, name](Args... args) {
                         if (!guard)
                             return;
                         ValueEvent event({QVariant::fromValue(std::decay_t<Args>(args))...});
                         router->routeEvent(name, guard.data(), &event);
                     });
}

// The wiring of single-line edits: change, click and double click to the given routers,
// then enter, exit, the keys and the mouse.
void WireLineEdit(QLineEdit *control, EventRouter *router, const char *change,
                  const char *doubleClick);

// The three picture switches, each on only for the exact text "True", and the wiring of
// the picture kinds: click, double click and the mouse.
void ApplyPictureSwitches(PictureView *control, const project::Element &e);
void WirePicture(PictureView *control, EventRouter *router);

// Sets a property declared by the class; unknown names are left alone.
void SetDeclared(QObject *control, const char *name, const QVariant &value);

} // namespace controls
