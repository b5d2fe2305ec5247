#include "log_window.h"

#include "http_server.h"
#include "startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>

#include <ctime>

namespace pellory
{

namespace
{
// A long session with logging on would otherwise grow the log without end.
constexpr int MaxLogLines = 10000;
// While the network is quiet the loop sleeps this long between looks at it.
constexpr int IdleSleepMs = 10;
} // namespace

LogWindow::LogWindow(HttpServer &server, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      server_(server)
{
    setWindowTitle(QString::fromStdString(server.settings().Title));
    resize(200, 100);
    move(200, 100);

    log_ = new QTextEdit(this);
    log_->setReadOnly(true);
    log_->document()->setMaximumBlockCount(MaxLogLines);
    log_->setGeometry(0, 0, 200, 60);
    appendLine(QString::fromStdString(listeningLine(std::time(nullptr), server.port())));

    showLog_ = new QCheckBox(QStringLiteral("Show Log"), this);
    showLog_->setGeometry(10, 70, 80, 22);
    clearLog_ = new QPushButton(QStringLiteral("Clear Log"), this);
    clearLog_->setGeometry(100, 70, 80, 22);

    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion), this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A double click arrives as a click first; counting both would undo the toggle.
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context)
            toggleVisible();
    });
    connect(clearLog_, &QPushButton::clicked, log_, &QTextEdit::clear);
    connect(showLog_, &QCheckBox::toggled, this, [this](bool on) { server_.setLogRequests(on); });
    server_.setLogRequests(false);
    server_.setLogSink(
        [this](const std::string &line) { appendLine(QString::fromStdString(line)); });

    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
    else
        show(); // with no tray there would be no way to reach a hidden window

    connect(&pump_, &QTimer::timeout, this, [this] { server_.poll(IdleSleepMs); });
    pump_.start(0);
}

LogWindow::~LogWindow()
{
    server_.setLogSink({});
}

void LogWindow::appendLine(const QString &line)
{
    // Inserted as plain text: requested names come from the network and must not be
    // taken for markup.
    QTextCursor cursor(log_->document());
    cursor.movePosition(QTextCursor::End);
    if (!log_->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    log_->moveCursor(QTextCursor::End);
}

void LogWindow::toggleVisible()
{
    if (isVisible()) {
        hide();
        return;
    }
    QRect frame = frameGeometry();
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
    show();
    raise();
    activateWindow();
}

void LogWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    log_->setGeometry(0, 0, w, std::max(0, h - 40));
    showLog_->move(10, h - 30);
    clearLog_->move(w - 100, h - 30);
}

void LogWindow::closeEvent(QCloseEvent *event)
{
    pump_.stop();
    server_.close();
    tray_->hide();
    event->accept();
    QCoreApplication::quit();
}

} // namespace pellory
