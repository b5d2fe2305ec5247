/*
 * A project form built on a main window whose central widget is the client area where controls
 * live. The size, frame and constraint setters store their values and then call applyFrame, which
 * rebuilds the window flags and the window size from all of them together. On the first show,
 * setVisible applies the designed window state and showEvent centres the window once. Enter and
 * Escape that no control handled press the form's default or cancel button, and an accepted close
 * emits closed.
 */
#include "project/AForm.h"

#include "runtime/Runtime.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace project {

TAForm::TAForm(platform::Runtime &runtime, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_runtime(runtime), m_client(new QWidget(this))
{
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // This runs applyFrame with the default frame (Single, system menu and minimise), so a new
    // form starts with a fixed 640x480 client area.
    setClientSize(640, 480);
}

void TAForm::setClientSize(int width, int height)
{
    // Negative sizes are clamped to 0.
    m_clientSize = QSize(qMax(0, width), qMax(0, height));
    // The client area takes its size at once, so that controls anchored to it measure
    // their distances against the designed size.
    m_client->resize(m_clientSize);
    applyFrame();
}

void TAForm::setFrame(Frame frame, quint32 borderIcons)
{
    m_frame = frame;
    m_borderIcons = borderIcons;
    applyFrame();
}

void TAForm::setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_minSize = QSize(minWidth, minHeight);
    m_maxSize = QSize(maxWidth, maxHeight);
    applyFrame();
}

void TAForm::applyFrame()
{
    // Single and Sizeable keep the plain window flag; Dialog and the tool kinds replace it.
    Qt::WindowFlags flags = Qt::Window;
    switch (m_frame) {
    case Frame::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case Frame::Dialog:
        flags = Qt::Dialog;
        break;
    case Frame::ToolWindow:
    case Frame::SizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    // A frameless window gets no title bar or border icons, whatever borderIcons holds.
    if (m_frame != Frame::None) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons & SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((m_borderIcons & Minimize) && m_frame != Frame::Dialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((m_borderIcons & Maximize) && m_frame != Frame::Dialog)
            flags |= Qt::WindowMaximizeButtonHint;
        if (m_borderIcons & Help)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    // Changing the flags hides a visible widget, so it is shown again. Comparing first avoids a
    // hide and show when nothing changed.
    if (windowFlags() != flags) {
        const bool wasVisible = isVisible();
        setWindowFlags(flags);
        if (wasVisible)
            show();
    }

    // The menu bar's height is added so the client area keeps its designed size. For example, a
    // 640x480 client with a 22-pixel menu gives a 640x502 window.
    const int extra = (menuWidget() && !menuWidget()->isHidden())
                          ? menuWidget()->sizeHint().height()
                          : 0;
    const QSize window(m_clientSize.width(), m_clientSize.height() + extra);
    const bool sizeable = m_frame == Frame::Sizeable || m_frame == Frame::SizeToolWin;
    if (sizeable) {
        // A minimum height of 0 means no minimum, so the menu height is added only to a nonzero
        // one. A maximum of 0 or less means unbounded; for example, 800x600 with a 22-pixel menu
        // gives 800x622.
        setMinimumSize(m_minSize.width(), m_minSize.height() ? m_minSize.height() + extra : 0);
        setMaximumSize(m_maxSize.width() > 0 ? m_maxSize.width() : QWIDGETSIZE_MAX,
                       m_maxSize.height() > 0 ? m_maxSize.height() + extra : QWIDGETSIZE_MAX);
        resize(window);
    } else {
        // Every frame other than Sizeable and SizeToolWin cannot be resized by the user.
        setFixedSize(window);
    }
}

void TAForm::showAsDesigned()
{
    switch (WindowState) {
    case State::Minimized:
        showMinimized();
        break;
    case State::Maximized:
        showMaximized();
        break;
    case State::Normal:
        show();
        break;
    }
}

void TAForm::setVisible(bool visible)
{
    // m_stateApplied limits this to the first show; later shows keep whatever state the window
    // then has.
    if (visible && !m_stateApplied) {
        m_stateApplied = true;
        // Only the minimised and maximised bits are replaced, and the other state bits are kept.
        Qt::WindowStates state = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (WindowState == State::Minimized)
            state |= Qt::WindowMinimized;
        else if (WindowState == State::Maximized)
            state |= Qt::WindowMaximized;
        // Moving a maximised window would restore it: the normal place is settled first.
        if (state != windowState())
            placeOnce();
        setWindowState(state);
    }
    QMainWindow::setVisible(visible);
}

void TAForm::closeEvent(QCloseEvent *event)
{
    // closed is emitted only if the base handler or an override left the event accepted.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void TAForm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    // The keypad modifier is ignored, so keypad Enter acts like Return.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((!enter && !escape) || mods != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // Windows are main windows here, so the toolkit's dialog-button logic does not apply.
    const auto usable = [this](QPushButton *b) { return b->isEnabled() && b->isVisibleTo(this); };
    QPushButton *target = nullptr;
    // A focused button takes Enter itself, as the default one would.
    if (auto *focused = qobject_cast<QPushButton *>(focusWidget());
        enter && focused && usable(focused))
        target = focused;
    // findChildren searches recursively, so buttons inside containers count; the first usable
    // match in list order wins. Escape never goes to the focused button.
    const QList<QPushButton *> buttons = m_client->findChildren<QPushButton *>();
    for (qsizetype i = 0; !target && i < buttons.size(); ++i) {
        QPushButton *b = buttons[i];
        if (usable(b) && (enter ? b->isDefault() : b->property("Cancel").toBool()))
            target = b;
    }
    if (!target) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // Accepting keeps the key from going on to the parent.
    event->accept();
    target->click();
}

void TAForm::showEvent(QShowEvent *event)
{
    placeOnce();
    QMainWindow::showEvent(event);
}

void TAForm::placeOnce()
{
    // The flag is set before anything else, so a form whose placement gives no area is never moved
    // later either.
    if (!m_placed) {
        m_placed = true;
        QRect area;
        // Both centring kinds use the primary screen's available area.
        if (Position == Placement::ScreenCenter || Position == Placement::DesktopCenter) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                area = screen->availableGeometry();
        } else if (Position == Placement::MainFormCenter ||
                   Position == Placement::OwnerFormCenter) {
            // The form that called this one takes precedence over the main form. A form that would
            // centre on itself is left where it is.
            if (QWidget *owner = CalledForm ? CalledForm.data() : m_runtime.mainForm())
                if (owner != this)
                    area = owner->frameGeometry();
        }
        // The top-left corner is the area's centre minus half the window size. For example, centre
        // (959,519) and a 640x502 window give (639,268).
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

} // namespace project
