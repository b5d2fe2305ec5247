/*
 * Builds a group box from a project element: it takes the element's name, caption as title,
 * bounds, anchors and script event names, then routes click and double-click to the router under
 * their default handler names.
 */
#include "controls/dbGroupBox.h"

#include "controls/Builders.h"

namespace controls
{

TdbGroupBox::TdbGroupBox(QWidget *parent) : QGroupBox(parent) {}

Created BuildTdbGroupBox(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbGroupBox(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->setTitle(Text(e, "Caption"));
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    ApplyEventNames(c, e);
    WireEvents(
        c, c, ctx.router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, GroupFont | GroupTabOrder);
    return {c, true};
}

} // namespace controls
