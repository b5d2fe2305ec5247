/*
 * Builds a read-only plain-text label from a project element, with optional word wrap and auto
 * size, a vertical alignment taken from the Layout setting, and a filled background only when the
 * label is not transparent.
 */
#include "controls/dbLabel.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

namespace controls
{

TdbLabel::TdbLabel(QWidget *parent) : QLabel(parent) {}

Created BuildTdbLabel(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbLabel(parent);
    MarkControl(c);
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->setWordWrap(Bool(e, "WordWrap", false));
    ApplyName(c, e);
    c->setText(Text(e, "Caption"));
    c->setTextFormat(Qt::PlainText);
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    // Runs after the bounds are applied, so an AutoSize label ends at its text's size rather than
    // the stored one.
    if (c->property("AutoSize").toBool())
        c->adjustSize();
    const auto layout = project::StrToTextLayout(Text(e, "Layout"));
    const Qt::Alignment vertical = layout == project::TTextLayout::tlCenter   ? Qt::AlignVCenter
                                   : layout == project::TTextLayout::tlBottom ? Qt::AlignBottom
                                                                              : Qt::AlignTop;
    // Only the vertical bits change; the horizontal ones are kept, and any layout other than
    // center or bottom means top.
    c->setAlignment((c->alignment() & Qt::AlignHorizontal_Mask) | vertical);
    c->Transparent = Bool(e, "Transparent", true);
    ApplyEventNames(c, e);
    WireEvents(
        c, c, ctx.router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, GroupFont | GroupAlignment | GroupColorFace);
    // Transparent defaults to true, so an element that does not set it gets no filled background.
    c->setAutoFillBackground(!c->Transparent);
    return {c, false};
}

} // namespace controls
