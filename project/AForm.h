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
    Q_PROPERTY(QString dbAction MEMBER dbAction)
    Q_PROPERTY(QString dbOnClick MEMBER dbOnClick)
    Q_PROPERTY(QString dbOnClose MEMBER dbOnClose)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER dbOnDoubleClick)
    Q_PROPERTY(QString dbOnKeyDown MEMBER dbOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER dbOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER dbOnKeyUp)
    Q_PROPERTY(QString dbOnMouseDown MEMBER dbOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER dbOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER dbOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER dbOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER dbOnMouseUp)
    Q_PROPERTY(QString dbOnResize MEMBER dbOnResize)
    Q_PROPERTY(QString dbOnShow MEMBER dbOnShow)
public:
    explicit TAForm(platform::Runtime &runtime, QWidget *parent = nullptr);

    platform::Runtime &runtime() const { return m_runtime; }
    QWidget *client() const { return m_client; }

    QString dbAction;
    QPointer<TAForm> CalledForm;
    // The table this form changed last; the form that opened it reads it when it closes.
    QString Hint;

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

    // Window frame: the ordinals of the border styles and border icons of project files.
    enum class Frame { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
    enum BorderIcon : quint32 { SystemMenu = 1, Minimize = 2, Maximize = 4, Help = 8 };
    enum class Placement { Designed, Default, DefaultPosOnly, DefaultSizeOnly, ScreenCenter,
                           DesktopCenter, MainFormCenter, OwnerFormCenter };
    enum class State { Normal, Minimized, Maximized };

    // The size of the client area; the window grows by its menu bar.
    void setClientSize(int width, int height);
    QSize clientSize() const { return m_clientSize; }
    void setFrame(Frame frame, quint32 borderIcons);
    Frame frame() const { return m_frame; }
    quint32 borderIcons() const { return m_borderIcons; }
    void setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight);

    Placement Position = Placement::ScreenCenter;
    State WindowState = State::Normal;
    int DefaultMonitor = 3;
    bool KeyPreview = false;
    bool Scaled = false;
    bool AutoScroll = false;
    bool TransparentColor = false;

    // Shows the form as its attributes ask: placement on first show, window state.
    void showAsDesigned();
    // The first show, however it is asked for, takes the designed window state.
    void setVisible(bool visible) override;

signals:
    // The form was closed (hidden by its close box, an action or a script).
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Enter and Escape that no control took press the form's default and cancel buttons
    // (push buttons that are default, or carry a true "Cancel" property).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFrame();
    // Puts the window where `Position` asks, the first time only.
    void placeOnce();

    platform::Runtime &m_runtime;
    QWidget *m_client;
    QSize m_clientSize{640, 480};
    Frame m_frame = Frame::Single;
    quint32 m_borderIcons = SystemMenu | Minimize;
    QSize m_minSize;
    QSize m_maxSize;
    bool m_placed = false;
    bool m_stateApplied = false;
};

} // namespace project
