// The web browser module: a page of the toolkit's web engine behind WebBrowserPage. Built as
// a module of its own so that only a program that shows a browser loads the engine.

#include "HostWebBrowserPage.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// The toolkit's shared context, set as its start-up sets it when the program asks for one.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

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
    // Drawing pages with OpenGL needs a context shared from the program's first moment, which
    // would cost every start of the program a context (a tenth of a second without a graphics
    // card). Without one, pages are drawn in software; the engine still reads the shared
    // context's settings, so an empty one (never made current, no driver loaded) stands in.
    static const bool drawingChosen = [] {
        if (!QOpenGLContext::globalShareContext()) {
            qt_gl_set_global_share_context(new QOpenGLContext(qApp));
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
        return true;
    }();
    Q_UNUSED(drawingChosen);
    QWebEngineProfile::defaultProfile()->setHttpUserAgent(userAgent);
    return new EnginePage(parent, std::move(events));
}
