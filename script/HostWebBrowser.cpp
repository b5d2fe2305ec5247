// TWebBrowser: a web page that scripts navigate, read and fill in. The page's answers come
// asynchronously while scripts wait for a result, so every question to the page runs a short
// local event loop that gives up after a while: a page that never answers costs the script a
// few seconds and an empty answer, never the program.

#include "HostWebBrowser.h"

#include "HostLibrary.h"
#include "HostWebBrowserPage.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include <pascal/engine.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <memory>

namespace script
{

namespace
{

using pascal::Call;
using pascal::ScriptProcedure;

// The user agent every page of the process sends once a script has made a browser.
const char *const userAgent = "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/57.0.2987.133 Safari/537.36";

// How long a script waits for a page that is still loading, and for an answer of the page.
constexpr int loadWaitMs = 10000;
constexpr int answerWaitMs = 5000;

// The load states as scripts know them (READYSTATE_UNINITIALIZED, _LOADING, _COMPLETE).
// The engine does not tell when a document becomes interactive, so states 2 and 3 never show.
enum ReadyState { Uninitialized = 0, Loading = 1, Complete = 4 };

// The engine's module, loaded once for the process. Empty with the reason when it cannot be.
CreateWebBrowserPageFn pageFactory(QString &why)
{
    static CreateWebBrowserPageFn factory = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Beside the program, or in the library folder next to its folder (the build tree).
        const QString here = QCoreApplication::applicationDirPath();
        QStringList errors;
        for (const QString &dir : {here + QStringLiteral("/../lib"), here}) {
            auto *module = new QLibrary(QDir(dir).filePath(QStringLiteral("orvane_webbrowser")));
            factory = reinterpret_cast<CreateWebBrowserPageFn>(
                module->resolve(createWebBrowserPageSymbol));
            if (factory) {
                static QLibrary *loaded = module; // stays loaded for the rest of the process
                Q_UNUSED(loaded);
                break;
            }
            errors << module->errorString();
            delete module;
        }
        if (!factory)
            failure = QStringLiteral("The web browser module could not be loaded: ") +
                      errors.join(QStringLiteral("; "));
    }
    why = failure;
    return factory;
}

// The engine ends the whole process when it runs as the system administrator with its
// sandbox on; a script gets this refusal instead.
QString sandboxRefusal()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox") ||
        QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox")))
        return {};
    return QStringLiteral("The web browser cannot run as root with its sandbox on "
                          "(QTWEBENGINE_DISABLE_SANDBOX=1 turns the sandbox off)");
}

// Values reach the page's code as JSON literals, never as code: (function(...){...}) applied
// to ["value", ...].
QString javaScriptCall(const char *function, const QJsonArray &arguments)
{
    return QStringLiteral("(%1).apply(null, %2)")
        .arg(QLatin1String(function),
             QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
}

const char *const htmlBody = "function() { return document.body ? document.body.innerHTML : ''; }";

const char *const clickElement = R"(function(tag, text) {
    var elements = document.getElementsByTagName(tag);
    for (var i = 0; i < elements.length; ++i)
        if (elements[i].innerText === text) {
            elements[i].click();
            return true;
        }
    return false;
})";

const char *const allInnerText = R"(function(tag) {
    var texts = [];
    var elements = document.getElementsByTagName(tag);
    for (var i = 0; i < elements.length; ++i)
        texts.push(elements[i].innerText);
    return texts.join('\r\n');
})";

// Check boxes and radio buttons take checked, the other inputs, lists and text areas a value.
const char *const fillElement = R"(function(how, key, value, checked) {
    var element = how === 'id' ? document.getElementById(key)
                               : document.getElementsByName(key)[0];
    if (!element)
        return false;
    var tag = element.tagName.toUpperCase();
    if (tag === 'INPUT') {
        var type = (element.getAttribute('type') || '').toLowerCase();
        if (type === 'checkbox' || type === 'radio')
            element.checked = checked;
        else
            element.value = value;
        return true;
    }
    if (tag === 'SELECT' || tag === 'TEXTAREA') {
        element.value = value;
        return true;
    }
    return false;
})";

class WebBrowserObject : public QWidget
{
    Q_OBJECT
public:
    explicit WebBrowserObject(ScriptHost &host) : m_host(host)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(300, 150);
    }
    // The view goes before this widget deletes its children.
    ~WebBrowserObject() override { page.reset(); }

    // Makes the page; false with the reason when the engine is not there to make it.
    bool open(QString &why)
    {
        why = sandboxRefusal();
        if (!why.isEmpty())
            return false;
        CreateWebBrowserPageFn create = pageFactory(why);
        if (!create)
            return false;
        WebBrowserPage::Events events;
        events.loadStarted = [this] {
            m_state = Loading;
            fire(onDownloadBegin, {});
        };
        events.loadProgress = [this](int percent) { fire(onProgressChange, {percent, 100}); };
        events.loadFinished = [this](bool) {
            m_state = Complete;
            emit loadEnded();
            // -1: the download is complete.
            fire(onProgressChange, {-1, 100});
        };
        events.statusText = [this](const QString &text) { fire(onStatusTextChange, {text}); };
        page.reset(create(this, QString::fromLatin1(userAgent), std::move(events)));
        if (!page || !page->widget()) {
            why = QStringLiteral("The web engine made no page");
            return false;
        }
        layout()->addWidget(page->widget());
        return true;
    }

    void navigate(const QUrl &url)
    {
        // A jump within the same document loads nothing, so it does not start a load either.
        const bool sameDocument =
            url.hasFragment() && url.matches(page->url(), QUrl::RemoveFragment);
        if (!sameDocument)
            m_state = Loading;
        page->navigate(url);
    }
    void reload()
    {
        if (!page->url().isEmpty())
            m_state = Loading;
        page->reload();
    }
    void stop()
    {
        page->stop();
        if (m_state == Loading)
            m_state = Complete;
    }
    int readyState() const { return m_state; }

    // The value the code gives in the page, once the page has loaded; invalid when the page
    // gives none in time.
    QVariant evaluate(const QString &code)
    {
        QPointer<WebBrowserObject> alive(this);
        if (m_state == Loading) {
            QEventLoop loop;
            connect(this, &WebBrowserObject::loadEnded, &loop, &QEventLoop::quit);
            wait(loop, loadWaitMs);
        }
        if (!alive)
            return {};
        struct Answer {
            QVariant value;
            bool arrived = false;
            QPointer<QEventLoop> loop;
        };
        auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        answer->loop = &loop;
        // The answer may come after the wait has ended; it then finds nobody waiting.
        page->runJavaScript(code, [answer](const QVariant &value) {
            answer->value = value;
            answer->arrived = true;
            if (answer->loop)
                answer->loop->quit();
        });
        if (!answer->arrived)
            wait(loop, answerWaitMs);
        answer->loop = nullptr;
        return answer->value;
    }

    std::unique_ptr<WebBrowserPage> page;
    ScriptProcedure onDownloadBegin, onStatusTextChange, onProgressChange;

signals:
    void loadEnded();

private:
    // Runs loop until it is told to quit, the time is up or this browser goes. What the user
    // does meanwhile waits, so no click starts another script in the middle of this one.
    void wait(QEventLoop &loop, int ms)
    {
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    void fire(const ScriptProcedure &procedure, QVariantList rest)
    {
        if (!procedure.isAssigned())
            return;
        QVariantList args{QVariant::fromValue<QObject *>(this)};
        args << rest;
        m_host.callProcedure(procedure, args);
    }

    ScriptHost &m_host;
    ReadyState m_state = Uninitialized;
};

WebBrowserObject *browserSelf(Call &c)
{
    return selfAs<WebBrowserObject>(c, "a web browser");
}

QString evaluateString(Call &c, const QString &code)
{
    return browserSelf(c)->evaluate(code).toString();
}

bool evaluateBool(Call &c, const QString &code)
{
    return browserSelf(c)->evaluate(code).toBool();
}

// FillElementByID and FillElementByName: a check box is checked by "y", "yes" or "true" in
// any case and unchecked by anything else.
pascal::HostFn fill(const char *how)
{
    return [how](Call &c) {
        const QString value = c.stringArg(1);
        const QString lower = value.toLower();
        const bool checked = lower == u"y" || lower == u"yes" || lower == u"true";
        c.setBoolResult(evaluateBool(
            c, javaScriptCall(fillElement, {QLatin1String(how), c.stringArg(0), value, checked})));
    };
}

// Each event keeps the script's procedure on the browser; nil removes it.
pascal::EventConnector keep(ScriptProcedure WebBrowserObject::*slot)
{
    return [slot](QObject *target, const ScriptProcedure &procedure) {
        if (auto *browser = qobject_cast<WebBrowserObject *>(target))
            browser->*slot = procedure;
    };
}

} // namespace

QStringList registerWebBrowser(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors = registerClassMembers(
        e, "TWebBrowser",
        std::vector<MemberHandler>{
            {"Create",
             [&host](Call &c) {
                 QObject *owner = c.objectArg(0);
                 auto browser = std::make_unique<WebBrowserObject>(host);
                 QString why;
                 if (!browser->open(why))
                     c.raise(why);
                 AdoptScriptOwner(browser.get(), owner);
                 c.setCreated(browser.release(), owner == nullptr);
             }},
            {"Navigate",
             [](Call &c) {
                 const QString address = c.stringArg(0);
                 const QUrl url = QUrl::fromUserInput(address);
                 if (!url.isValid() || url.isEmpty())
                     c.raise(QStringLiteral("Not a web address: \"%1\"").arg(address));
                 browserSelf(c)->navigate(url);
             }},
            {"Refresh", [](Call &c) { browserSelf(c)->reload(); }},
            {"Refresh2", [](Call &c) { browserSelf(c)->reload(); }},
            {"Stop", [](Call &c) { browserSelf(c)->stop(); }},
            {"GoBack", [](Call &c) { browserSelf(c)->page->back(); }},
            {"GoForward", [](Call &c) { browserSelf(c)->page->forward(); }},
            {"GetHTMLBody",
             [](Call &c) { c.setStringResult(evaluateString(c, javaScriptCall(htmlBody, {}))); }},
            {"ClickElement",
             [](Call &c) {
                 c.setBoolResult(evaluateBool(
                     c, javaScriptCall(clickElement, {c.stringArg(0), c.stringArg(1)})));
             }},
            {"GetAllInnerText",
             [](Call &c) {
                 c.setStringResult(
                     evaluateString(c, javaScriptCall(allInnerText, {c.stringArg(0)})));
             }},
            {"FillElementByID", fill("id")},
            {"FillElementByName", fill("name")},
            {"LocationName",
             [](Call &c) {
                 WebBrowserPage &page = *browserSelf(c)->page;
                 const QString title = page.title();
                 c.setStringResult(title.isEmpty() ? page.url().toString() : title);
             }},
            {"LocationURL",
             [](Call &c) { c.setStringResult(browserSelf(c)->page->url().toString()); }},
            {"ReadyState", [](Call &c) { c.setIntResult(browserSelf(c)->readyState()); }},
        },
        &WebBrowserObject::staticMetaObject);
    errors << registerClassEvents(
        e, "TWebBrowser",
        std::vector<EventHandler>{
            {"OnDownloadBegin", keep(&WebBrowserObject::onDownloadBegin)},
            {"OnStatusTextChange", keep(&WebBrowserObject::onStatusTextChange)},
            {"OnProgressChange", keep(&WebBrowserObject::onProgressChange)},
        });
    return errors;
}

} // namespace script

#include "HostWebBrowser.moc"
