/*
 * Turns form elements into controls by looking up each element's name in a table of builder
 * functions and handing the builder a BuildContext made of the runtime, the form and the router.
 * An element whose name is not in the table yields an empty Created. makesControl uses the same
 * table, but a tab sheet counts only when its parent element is a page control. The remaining
 * methods are hooks the form calls for itself: finding which controls hold children, opening
 * stored tabs, re-remembering anchored places after scaling, and wiring the form's default event
 * handlers.
 */
#include "controls/ControlBuilder.h"

#include "project/AForm.h"
#include "controls/Anchors.h"
#include "controls/Builders.h"
#include "controls/dbGroupBox.h"
#include "controls/dbPageControl.h"
#include "controls/dbPanel.h"
#include "controls/dbTabSheet.h"
#include "ui/LiveChildren.h"

#include <QHash>

namespace controls
{

// Sets the dynamic Qt property "dbControl" to true on the widget, which other code can read back
// with property().
void MarkControl(QWidget *control)
{
    control->setProperty("dbControl", true);
}

namespace
{

// A function-local static built on the first call; create and makesControl share it, and lookups
// compare element names exactly, with case.
const QHash<QString, Builder> &builders()
{
    // Element names are exact; the grid's element lacks the "Ex" of its class.
    static const QHash<QString, Builder> table = {
        {QStringLiteral("TdbButton"), BuildTdbButton},
        {QStringLiteral("TdbEdit"), BuildTdbEdit},
        {QStringLiteral("TdbEditCount"), BuildTdbEditCount},
        {QStringLiteral("TdbMemo"), BuildTdbMemo},
        {QStringLiteral("TdbCheckBox"), BuildTdbCheckBox},
        {QStringLiteral("TdbDateTimePicker"), BuildTdbDateTimePicker},
        {QStringLiteral("TdbMonthCalendar"), BuildTdbMonthCalendar},
        {QStringLiteral("TdbComboBox"), BuildTdbComboBox},
        {QStringLiteral("TdbStringGrid"), BuildTdbStringGridEx},
        {QStringLiteral("TdbLabel"), BuildTdbLabel},
        {QStringLiteral("TdbPanel"), BuildTdbPanel},
        {QStringLiteral("TdbGroupBox"), BuildTdbGroupBox},
        {QStringLiteral("TdbPageControl"), BuildTdbPageControl},
        {QStringLiteral("TdbTabSheet"), BuildTdbTabSheet},
        {QStringLiteral("TdbImage"), BuildTdbImage},
        {QStringLiteral("TdbImageDataBase"), BuildTdbImageDataBase},
        {QStringLiteral("TdbFileToDatabase"), BuildTdbFileToDatabase},
        {QStringLiteral("TdbMap"), BuildTdbMap},
    };
    return table;
}

} // namespace

ControlBuilder::ControlBuilder(platform::Runtime &runtime, EventRouter *router)
    : m_runtime(runtime), m_router(router)
{
}

project::ControlFactory::Created ControlBuilder::create(const project::Element &element,
                                                        QWidget *parent, project::TAForm &form)
{
    // QHash::value gives an empty, default-constructed Builder for a name that is not in the
    // table, so an unknown element makes nothing.
    const Builder build = builders().value(element.name);
    if (!build)
        return {};
    // A fresh context for each element carries the runtime, the form being built and the router
    // into the builder.
    BuildContext ctx{m_runtime, form, m_router};
    return build(element, parent, ctx);
}

bool ControlBuilder::makesControl(const project::Element &element,
                                  const project::Element &parentElement) const
{
    // A tab sheet is in the table but becomes a control only under a page control; under a panel,
    // for example, this returns false.
    if (element.name == u"TdbTabSheet")
        return parentElement.name == u"TdbPageControl";
    return builders().contains(element.name);
}

QWidget *ControlBuilder::containerOf(QWidget *control)
{
    // Only these four kinds hold child controls, and the control itself is their parent; every
    // other kind, such as a TdbButton, gives nullptr.
    if (qobject_cast<TdbPanel *>(control) || qobject_cast<TdbGroupBox *>(control) ||
        qobject_cast<TdbPageControl *>(control) || qobject_cast<TdbTabSheet *>(control))
        return control;
    return nullptr;
}

void ControlBuilder::activateStoredTabs(project::TAForm &form)
{
    // Each page control found under the form is asked to open its stored tab.
    for (TdbPageControl *pages : platform::LiveChildren<TdbPageControl>(form))
        pages->activateStoredTab();
}

void ControlBuilder::formScaled(project::TAForm &form)
{
    // Works on the form's client area, the widget the controls sit on, not on the form window
    // itself.
    RememberAnchoredPlaces(form.client());
}

void ControlBuilder::wireFormEvents(project::TAForm &form, bool includeClose)
{
    // Mouse events are taken from the client area while keys, resize, show and close come from the
    // form. The sender is the form in every case.
    WireEvents(form.client(), &form, m_router,
               {{WidgetEvent::Click, "OnDefaultClick"},
                {WidgetEvent::DoubleClick, "OnDefaultDblClick"},
                {WidgetEvent::MouseDown, "OnDefaultMouseDown"},
                {WidgetEvent::MouseEnter, "OnDefaultMouseEnter"},
                {WidgetEvent::MouseLeave, "OnDefaultMouseLeave"},
                {WidgetEvent::MouseMove, "OnDefaultMouseMove"},
                {WidgetEvent::MouseUp, "OnDefaultMouseUp"}});
    WireEvents(&form, &form, m_router,
               {{WidgetEvent::KeyDown, "OnDefaultKeyDown"},
                {WidgetEvent::KeyPress, "OnDefaultKeyPress"},
                {WidgetEvent::KeyUp, "OnDefaultKeyUp"},
                {WidgetEvent::Resize, "OnDefaultResize"},
                {WidgetEvent::Show, "OnDefaultShow"}});
    // Both calls on the form reach the same bridge, because WireEvents reuses the one already
    // attached, so the close handler is simply added to it.
    if (includeClose)
        WireEvents(&form, &form, m_router, {{WidgetEvent::Close, "OnDefaultClose"}});
}

} // namespace controls
