#include "dbImage.h"

#include "Builders.h"

namespace controls
{

TdbImage::TdbImage(QWidget *parent) : PictureView(parent) {}

Created BuildTdbImage(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbImage(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->FFileName = Text(e, "dbFileName");
    c->Proportional = ExactTrue(e, "Proportional");
    c->Stretch = ExactTrue(e, "Stretch");
    c->Transparent = ExactTrue(e, "Transparent");
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->Center = Bool(e, "Center", false);
    ApplyEventNames(c, e);
    WireEvents(
        c, c, ctx.router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, 0);
    return {c, false};
}

} // namespace controls
