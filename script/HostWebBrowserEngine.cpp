// The web browser module: a page of the toolkit's web engine behind WebBrowserPage. Built as
// a module of its own so that only a program that shows a browser loads the engine.

#include "HostWebBrowserPage.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace
{

class EnginePage final : public script::WebBrowserPage
{
public:
    EnginePage(QWidget *parent, Events events) : m_view(new QWebEngineView(parent))
    {
        QWebEnginePage *page = m_view->page();
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [events] {
            if (events.loadStarted)
                events.loadStarted();
        });
        QObject::connect(page, &QWebEnginePage::loadProgress, m_view, [events](int percent) {
            if (events.loadProgress)
                events.loadProgress(percent);
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [events](bool ok) {
            if (events.loadFinished)
                events.loadFinished(ok);
        });
        // The engine has no status bar text of its own; the link under the mouse is what a
        // browser's status bar shows.
        QObject::connect(page, &QWebEnginePage::linkHovered, m_view, [events](const QString &url) {
            if (events.statusText)
                events.statusText(url);
        });
    }
    ~EnginePage() override { delete m_view; }

    QWidget *widget() override { return m_view; }
    void navigate(const QUrl &url) override { m_view->load(url); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }
    void runJavaScript(const QString &code, std::function<void(const QVariant &)> done) override
    {
        m_view->page()->runJavaScript(
            code, [done = std::move(done)](const QVariant &value) { done(value); });
    }

private:
    QWebEngineView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT script::WebBrowserPage *
orvaneCreateWebBrowserPage(QWidget *parent, const QString &userAgent,
                           script::WebBrowserPage::Events events)
{
    QWebEngineProfile::defaultProfile()->setHttpUserAgent(userAgent);
    return new EnginePage(parent, std::move(events));
}
