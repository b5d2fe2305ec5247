/*
 * Draws and builds the bevelled panel. The constructor makes a raised panel frame with a filled
 * background. The paint handler draws the caption over the frame only when ShowCaption is set and
 * Caption has text, aligned by the Alignment property and VerticalAlignment. The builder sets
 * bevel width, border margins and caption settings from the project element and wires click,
 * double-click and resize events.
 */
#include "controls/dbPanel.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

#include <QPainter>

namespace controls
{

TdbPanel::TdbPanel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
}

void TdbPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!ShowCaption || Caption.isEmpty())
        return;
    QPainter painter(this);
    // Alignment 1 means right and 2 means centre; any other value means left.
    const int a = property("Alignment").toInt();
    Qt::Alignment align = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // VerticalAlignment 0 means top and 1 means bottom; any other value, including the default 2,
    // means centred.
    align |= VerticalAlignment == 0   ? Qt::AlignTop
             : VerticalAlignment == 1 ? Qt::AlignBottom
                                      : Qt::AlignVCenter;
    // The text is inset 2 pixels from the contents rectangle on every side.
    painter.drawText(contentsRect().adjusted(2, 2, -2, -2), int(align), Caption);
}

Created BuildTdbPanel(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbPanel(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->Caption.clear();
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    // The frame line is at least 1 pixel wide: a BevelWidth of 0 or less gives 1.
    c->setLineWidth(qMax(1, Int(e, "BevelWidth", 0)));
    c->setContentsMargins(QMargins() + qMax(0, Int(e, "BorderWidth", 0)));
    c->Caption = Text(e, "Caption");
    c->ShowCaption = Bool(e, "ShowCaption", false);
    // The parsed enum is stored as an int, which paintEvent reads as 0 top, 1 bottom or else
    // centre.
    c->VerticalAlignment = int(project::StrToVerticalAlignment(Text(e, "VerticalAlignment")));
    ApplyEventNames(c, e);
    WireEvents(c, c, ctx.router,
               {{WidgetEvent::Click, "OnDefaultClick"},
                {WidgetEvent::DoubleClick, "OnDefaultDblClick"},
                {WidgetEvent::Resize, "OnDefaultResize"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e,
                GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder | GroupColorFace |
                    IsPanel);
    return {c, true};
}

} // namespace controls
