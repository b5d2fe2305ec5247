#pragma once

// The seam between TWebBrowser and the web engine. The engine is large, so the program does
// not link it: the page lives in a module of its own, loaded the first time a script creates
// a browser. Both sides include only this header; no web engine type crosses it.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace script
{

class WebBrowserPage
{
public:
    // What the page reports as it loads; each may be empty.
    struct Events {
        std::function<void()> loadStarted;
        std::function<void(int percent)> loadProgress;
        std::function<void(bool ok)> loadFinished;
        std::function<void(const QString &text)> statusText;
    };

    virtual ~WebBrowserPage() = default;

    // The view that shows the page; the page deletes it when it goes.
    virtual QWidget *widget() = 0;

    virtual void navigate(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    // Runs code in the page's main frame; done gets the value of its last expression (an
    // invalid QVariant when the page went before it answered). The answer always comes later,
    // through the event loop.
    virtual void runJavaScript(const QString &code, std::function<void(const QVariant &)> done) = 0;
};

// The module's one entry point: a page in a new view with parent as its parent widget,
// sending its requests with userAgent (for every page of the process) and reporting to events.
using CreateWebBrowserPageFn = WebBrowserPage *(*)(QWidget *parent, const QString &userAgent,
                                                   WebBrowserPage::Events events);

// The name the module exports its entry point under.
inline constexpr const char *createWebBrowserPageSymbol = "orvaneCreateWebBrowserPage";

} // namespace script
