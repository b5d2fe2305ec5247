#include "controls/dbPageControl.h"

#include "controls/Builders.h"
#include "controls/dbTabSheet.h"

#include <QTabBar>

namespace controls
{

TdbPageControl::TdbPageControl(QWidget *parent) : QTabWidget(parent) {}

QList<TdbTabSheet *> TdbPageControl::sheets() const
{
    QList<TdbTabSheet *> list;
    for (int i = 0; i < count(); ++i)
        if (auto *s = qobject_cast<TdbTabSheet *>(widget(i)))
            list << s;
    return list;
}

void TdbPageControl::addSheet(TdbTabSheet *sheet)
{
    addTab(sheet, sheet->Caption);
    // Every page moves to the place it asks for; each page is active once on the way, and
    // the last place stays active until the stored tab is chosen.
    const int n = count();
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            auto *page = qobject_cast<TdbTabSheet *>(widget(i));
            if (page && page->PageIndex == k && i != k)
                tabBar()->moveTab(i, k);
            setCurrentIndex(i);
        }
    }
    for (int i = 0; i < count(); ++i)
        if (auto *page = qobject_cast<TdbTabSheet *>(widget(i)))
            setTabVisible(i, page->TabVisible);
}

void TdbPageControl::activateStoredTab()
{
    if (FdbTabIndex >= 0 && FdbTabIndex < count())
        setCurrentIndex(FdbTabIndex);
}

Created BuildTdbPageControl(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbPageControl(parent);
    MarkControl(c);
    ApplyName(c, e);
    ApplyBounds(c, e);
    const QString style = Text(e, "Style");
    if (style == u"tsTabs" || style == u"tsFlatButtons" || style == u"tsButtons")
        c->setProperty("Style", style);
    const QString position = Text(e, "TabPosition");
    if (position == u"tpTop")
        c->setTabPosition(QTabWidget::North);
    else if (position == u"tpBottom")
        c->setTabPosition(QTabWidget::South);
    else if (position == u"tpLeft")
        c->setTabPosition(QTabWidget::West);
    else if (position == u"tpRight")
        c->setTabPosition(QTabWidget::East);
    ApplyAnchors(c, e);
    c->setProperty("HotTrack", Bool(e, "HotTrack", false));
    c->setProperty("Multiline", Bool(e, "Multiline", false));
    c->setProperty("RaggedRight", Bool(e, "RaggedRight", false));
    c->setProperty("ScrollOpposite", Bool(e, "ScrollOpposite", false));
    c->FdbTabIndex = Int(e, "TabIndex", 0);
    ApplyEventNames(c, e);
    RouteSignal(c, &QTabWidget::currentChanged, ctx.router, "OnDefaultChange");
    WireEvents(c, c, ctx.router, {{WidgetEvent::Resize, "OnDefaultResize"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, GroupFont | GroupTabOrder);
    return {c, true};
}

} // namespace controls
