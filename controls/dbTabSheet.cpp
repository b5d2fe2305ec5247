/*
 * Builds a tab sheet from a project element, only under a page control: it takes its caption, page
 * index and tab visibility, is added to the pages, then gets its event wiring and shared settings.
 */
#include "controls/dbTabSheet.h"

#include "controls/Builders.h"
#include "controls/dbPageControl.h"

namespace controls
{

TdbTabSheet::TdbTabSheet(QWidget *parent) : QWidget(parent) {}

Created BuildTdbTabSheet(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *pages = qobject_cast<TdbPageControl *>(parent);
    // Under any other parent no sheet is made and an empty result is returned.
    if (!pages)
        return {};
    auto *c = new TdbTabSheet(pages);
    MarkControl(c);
    ApplyName(c, e);
    c->Caption = Text(e, "Caption");
    c->PageIndex = Int(e, "PageIndex", 0);
    c->TabVisible = Bool(e, "TabVisible", true);
    pages->addSheet(c);
    ApplyEventNames(c, e);
    WireEvents(c, c, ctx.router, {{WidgetEvent::Resize, "OnDefaultResize"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, NoVisible);
    return {c, false};
}

} // namespace controls
