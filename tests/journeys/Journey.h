#pragma once

// Drives the real program the way a person does: the project is copied into a scratch
// folder, the program starts on it as `orvane --project` would, and each step of a journey
// acts only through the windows (mouse clicks and keys on buttons, grid cells, combo boxes,
// tabs, menus and the dialogs the program opens). Steps run one after another inside the
// program's own message loop, so a step that opens a modal form or a message box is
// followed by the steps that work in it. A step that fails stops the journey: the windows
// are pictured, every open window is closed and the failure names the step.

#include "project/AForm.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QList>
#include <QPointer>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <ostream>
#include <memory>

class QAbstractItemView;
class QCalendarWidget;
class QDateTimeEdit;
class QComboBox;
class QTableView;
class QToolButton;
class QAction;

namespace shell {
class Program;
}

// Test failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace journeys
{

// The desktop as the program sees it, except that documents the program hands to the
// desktop's own programs are only noted: a journey opens no other program.
class JourneyUi : public platform::QtUiServices
{
public:
    bool shellOpen(const QString &target) override
    {
        opened << target;
        return true;
    }
    // The journey's desktop has a program for every kind of document.
    bool canOpenType(const QString &) override { return true; }
    void beep() override { ++beeps; }
    QStringList opened;
    int beeps = 0;
};

class Journey
{
public:
    // `project`: a project folder; it is copied, the original is never touched.
    explicit Journey(const QString &project, const QStringList &arguments = {});
    ~Journey();

    // Starts the program on the copy; false (and a test failure) when start-up failed.
    bool start();

    // Adds a step: `action` does what a person does in one go.
    void step(const QString &name, std::function<void()> action);
    // Adds a step that waits, without blocking the windows, until `condition` holds.
    void waitUntil(const QString &name, std::function<bool()> condition, int timeoutMs = 15000);
    // Adds a step that waits for a message box and presses its button with this text.
    void answer(const QString &buttonText, const QString &expectedTextPart = QString());
    // Adds a step that waits for a file dialog and chooses `path` in it (typed into its
    // name box and confirmed with Enter).
    void chooseFile(const QString &path);

    // Runs the steps in the program's message loop until the main form closes. When the
    // steps end with the main form still open, the journey closes it through its menu.
    void run();

    JourneyUi &ui() { return m_ui; }
    QString folder() const { return m_copy.path(); }
    QString databaseFile() const;

    // --- finding what a person sees ---
    project::TAForm *form(const QString &name) const;
    // The named control of a form; fails the step when it is missing.
    template <class T> T *control(const QString &formName, const QString &name) const
    {
        return qobject_cast<T *>(findControl(formName, name));
    }
    QWidget *findControl(const QString &formName, const QString &name) const;
    // The modal window on top (a form, a message box, a dialog), or null.
    static QWidget *modalWindow();

    // --- input as a person gives it; each checks the target can be reached ---
    void click(QWidget *target, QPoint at = QPoint(-1, -1));
    void doubleClick(QWidget *target, QPoint at = QPoint(-1, -1));
    void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks into the field, selects what it holds and types `text` key by key.
    void typeInto(QWidget *field, const QString &text);
    void clickCell(QTableView *grid, int row, int column);
    void doubleClickCell(QTableView *grid, int row, int column);
    void clickHeader(QTableView *grid, int column);
    // Chooses the cell with a click and opens its editor with F2; the editor, or null (and a
    // failure) when none opened.
    QWidget *editCell(QTableView *grid, int row, int column);
    // Types a date or time into a date editor as a person does: a double click on each part
    // (the day, the month, the hour...) takes it, and the new part is typed over it.
    void typeDateTime(QDateTimeEdit *edit, const QDateTime &value);
    // Pages the calendar with its arrow buttons to the date's month and clicks the day.
    void pickDay(QCalendarWidget *calendar, const QDate &date);
    // Opens the combo box's list with a click and clicks the item with this text.
    void choose(QComboBox *combo, const QString &itemText);
    // Clicks the tab with this caption in a tab widget or page control.
    void clickTab(QWidget *pages, const QString &caption);
    // Clicks a menu bar title of the form and then the item with this text.
    void chooseMenu(QWidget *window, const QString &menuTitle, const QString &itemText);
    // Clicks the button with this text on the given dialog or window.
    void clickButton(QWidget *window, const QString &text);

    // The mouse comes over a control (the window system says so before any move).
    static void hover(QWidget *control);
    // The button that shows an action of a control (a line edit's button, a tool bar's),
    // wherever on the control's window it sits; null when none is shown.
    static QToolButton *actionButton(QWidget *control, QAction *action);

    // --- reading back ---
    // The texts of one column of a grid, top to bottom.
    static QStringList columnTexts(const QTableView *grid, int column);
    // The column whose header says `caption` (a failure and 0 when none does).
    static int columnNamed(const QTableView *grid, const QString &caption);
    // Rows of a query on the project's database, read through a connection of its own;
    // every value as text (NULL as "<null>").
    QList<QStringList> rows(const QString &sql) const;
    QString value(const QString &sql) const;

    // Saves every visible window as a picture into the journey's picture folder.
    QString picture(const QString &name) const;

private:
    struct Step {
        QString name;
        std::function<bool()> attempt; // false: try again shortly
        int timeoutMs;
        qint64 started = -1;
        bool expectsMessage = false;
    };
    void addStep(const QString &name, std::function<bool()> attempt, int timeoutMs);
    void runNext();
    void fail(const QString &why);
    void unwind();
    bool failed() const;

    QTemporaryDir m_home;
    QTemporaryDir m_copy;
    QByteArray m_savedEnvironment[3];
    platform::Runtime m_runtime;
    JourneyUi m_ui;
    std::unique_ptr<shell::Program> m_program;
    QList<Step> m_steps;
    int m_next = 0;
    // For each step still acting, the window on top when it began.
    QList<QPointer<QWidget>> m_acting;
    int m_hold = 0;
    bool m_finished = false;
    QTimer m_timer;
    QTimer m_unwindTimer;
    QStringList m_ran;
    bool m_aborted = false;
    QString m_pictureFolder;
    int m_unwindTicks = 0;
};

} // namespace journeys
