#pragma once

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QSystemTrayIcon;
class QTextEdit;

namespace pellory
{

class HttpServer;

// The small window around a running server: the log, "Show Log", "Clear Log", and the
// tray icon that shows and hides it. It also drives the server from its event loop.
class LogWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LogWindow(HttpServer &server, QWidget *parent = nullptr);
    ~LogWindow() override;

    void appendLine(const QString &line);
    // What a click on the tray icon does: hide a visible window, show a hidden one in
    // the middle of the screen.
    void toggleVisible();

    QTextEdit *log() const { return log_; }
    QCheckBox *showLog() const { return showLog_; }
    QPushButton *clearLog() const { return clearLog_; }
    QSystemTrayIcon *trayIcon() const { return tray_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    HttpServer &server_;
    QTextEdit *log_ = nullptr;
    QCheckBox *showLog_ = nullptr;
    QPushButton *clearLog_ = nullptr;
    QSystemTrayIcon *tray_ = nullptr;
    QTimer pump_;
};

} // namespace pellory
