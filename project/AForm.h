#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

namespace platform {
class Runtime;
}

namespace project {

// Base of every form of a project, the main form included. Controls live on the client
// area, below the menu bar when the form has one.
class TAForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAForm(platform::Runtime &runtime, QWidget *parent = nullptr);

    platform::Runtime &runtime() const { return m_runtime; }
    QWidget *client() const { return m_client; }

    QString dbAction;
    QPointer<TAForm> CalledForm;

    QString dbOnClick;
    QString dbOnClose;
    QString dbOnDoubleClick;
    QString dbOnKeyDown;
    QString dbOnKeyPress;
    QString dbOnKeyUp;
    QString dbOnMouseDown;
    QString dbOnMouseEnter;
    QString dbOnMouseLeave;
    QString dbOnMouseMove;
    QString dbOnMouseUp;
    QString dbOnResize;
    QString dbOnShow;

private:
    platform::Runtime &m_runtime;
    QWidget *m_client;
};

} // namespace project
