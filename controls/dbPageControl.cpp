#include "controls/dbPageControl.h"

#include "controls/Builders.h"
#include "controls/dbTabSheet.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>

namespace controls
{

namespace
{

// A tab bar whose clicks, keys and wheel turns change the page only when the page control
// allows it.
class AskingTabBar : public QTabBar
{
public:
    explicit AskingTabBar(TdbPageControl *pages) : QTabBar(pages), m_pages(pages) {}

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel: {
            bool handled = false;
            m_pages->changeAsked([&] { handled = QTabBar::event(event); });
            return handled;
        }
        default:
            return QTabBar::event(event);
        }
    }

private:
    TdbPageControl *m_pages;
};

} // namespace

TdbPageControl::TdbPageControl(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new AskingTabBar(this));
}

void TdbPageControl::changeAsked(const std::function<void()> &handle)
{
    if (!allowChange) {
        handle();
        return;
    }
    // The input is handled with the bar silent, so that a change it makes can be taken back
    // before the page shows; a change that is allowed is then made for real.
    QTabBar *bar = tabBar();
    const int before = bar->currentIndex();
    const bool wasBlocked = bar->blockSignals(true);
    handle();
    const int after = bar->currentIndex();
    if (after != before)
        bar->setCurrentIndex(before);
    bar->blockSignals(wasBlocked);
    if (after == before)
        return;
    QPointer<QTabBar> alive(bar);
    if (allowChange() && alive)
        setCurrentIndex(after);
}

void TdbPageControl::keyPressEvent(QKeyEvent *event)
{
    changeAsked([&] { QTabWidget::keyPressEvent(event); });
}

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
    if (EventRouter *router = ctx.router)
        c->allowChange = [c, router, alive = QPointer<QObject>(router->lifetime())] {
            ValueEvent allow({true});
            if (alive)
                router->routeEvent("OnDefaultChanging", c, &allow);
            return allow.values.value(0).toBool();
        };
    WireEvents(c, c, ctx.router, {{WidgetEvent::Resize, "OnDefaultResize"}});
    WireEnterExitKeysMouse(c, c, ctx.router, false, true);
    ApplyShared(c, e, GroupFont | GroupTabOrder);
    return {c, true};
}

} // namespace controls
