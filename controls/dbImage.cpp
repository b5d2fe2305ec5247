#include "controls/dbImage.h"

#include "controls/Builders.h"

namespace controls
{

TdbImage::TdbImage(QWidget *parent) : PictureView(parent) {}

Created BuildTdbImage(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbImage(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->FFileName = Text(e, "dbFileName");
    ApplyPictureSwitches(c, e);
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->Center = Bool(e, "Center", false);
    ApplyEventNames(c, e);
    WirePicture(c, ctx.router);
    ApplyShared(c, e, 0);
    return {c, false};
}

} // namespace controls
