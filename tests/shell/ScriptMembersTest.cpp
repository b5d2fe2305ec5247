// Scripts working on the controls of a real project: the routers that ask the script before
// something happens, the events scripts attach themselves, and the members of the controls.
// The project is tests/fixtures/script-members; its procedures report through ShowMessage.

#include "StartupHarness.h"
#include "TestSupport.h"

#include "controls/GridParts.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbPageControl.h"
#include "controls/dbStringGridEx.h"
#include "script/ScriptHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace
{

// Copies every file under the script-members fixture folder into the harness through write,
// keeping each file's path relative to that folder, so the project starts with the fixture's
// nested layout.
struct MembersProject : StartupHarness {
    MembersProject()
    {
        rt.setScriptHooks(nullptr);
        const QString source = testsupport::fixturesFolder() + "/script-members";
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be opened is skipped silently, so the project starts without it.
            if (file.open(QIODevice::ReadOnly))
                write(QDir(source).relativeFilePath(path), file.readAll());
        }
    }
    // Starts the project and clears what start-up showed.
    bool started()
    {
        // Returns false before showing anything when start-up does not complete; each test ASSERTs
        // on this, so no test touches controls of a half-started project.
        if (!start().completed)
            return false;
        mainForm->show();
        // Clearing here means the first shown() in a test lists only what the test's own actions
        // produced, not the start-up messages.
        ui.messages.clear();
        return true;
    }
    // Calls the named script procedure with no arguments; tests that pass a folder path call
    // callFunction on the engine directly instead.
    void run(const char *procedure) { mainForm->scriptHost()->engine()->callFunction(procedure); }
    template <typename T> T *control(const char *name)
    {
        // findChild searches all descendants of the main form and returns null when no child of
        // type T has that name, which is why the tests ASSERT on the result.
        return mainForm->findChild<T *>(QString::fromLatin1(name));
    }
    // What the script showed since the last call.
    QStringList shown()
    {
        // Reading and clearing together make each call return only the messages since the previous
        // call; a bare p.shown() just discards them.
        const QStringList texts = ui.texts();
        ui.messages.clear();
        return texts;
    }
};

// Sends press then release synchronously through sendEvent at the same local point; the release
// carries NoButton because no button is held once it is up.
void click(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(ScriptMembers, PageChangingAsksTheScriptWhichMayKeepThePage)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    auto *pages = p.control<controls::TdbPageControl>("pages");
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->currentIndex(), 0);
    QTabBar *bar = pages->tabBar();

    // A user click first asks the script with the page being left (0), then reports the new page
    // (1).
    click(bar, bar->tabRect(1).center());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(p.shown(), (QStringList{"changing 0", "changed 1"}));

    // After KeepPages, a click, Ctrl+Tab on the control and Left on the tab bar each ask once with
    // the current page 1, and none of them moves the page.
    p.run("KeepPages");
    click(bar, bar->tabRect(0).center());
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(pages, &ctrlTab);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(bar, &left);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(p.shown(), (QStringList{"changing 1", "changing 1", "changing 1"}));

    // The program's own changes are not asked about.
    pages->setCurrentIndex(0);
    // A change made from code gives only the changed report, with no changing question before it.
    EXPECT_EQ(p.shown(), QStringList{"changed 0"});
}

TEST(ScriptMembers, GridHeaderSortAndFooterProceduresGetTheColumn)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    p.run("Fill");
    auto *grid = p.control<controls::TdbStringGridEx>("grid");
    ASSERT_EQ(grid->RowCount(), 2);
    p.shown();

    QHeaderView *header = grid->horizontalHeader();
    // Emitting sectionClicked stands in for a header click; a second click on the same column
    // flips up to down, and each click yields sort, sorted and header in that order.
    emit header->sectionClicked(1);
    EXPECT_EQ(p.shown(), (QStringList{"sort 1 up", "sorted 1 a", "header 1"}));
    emit header->sectionClicked(1);
    EXPECT_EQ(p.shown(), (QStringList{"sort 1 down", "sorted 1 b", "header 1"}));

    auto *footer = grid->findChild<controls::GridFooter *>();
    ASSERT_TRUE(footer);
    // Aims 3 pixels right of column 1's left edge in the viewport; this relies on the footer
    // placing its columns at the same x as the grid viewport.
    click(footer, QPoint(grid->columnViewportPosition(1) + 3, 3));
    EXPECT_EQ(p.shown(), QStringList{"footer 1"});
}

TEST(ScriptMembers, ProceduresTheScriptAttachesHearTheirEvents)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    p.run("Fill");
    auto *calendar = p.control<QCalendarWidget>("cal");
    // Setting January before Attach means the month the calendar asks for at once is 1, and moving
    // to February then gives 2.
    calendar->setCurrentPage(2024, 1);
    // Counts the key presses that reach the edit after the script's procedures.
    struct KeyCounter : QObject {
        int count = 0;
        int last = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress) {
                ++count;
                last = static_cast<QKeyEvent *>(e)->key();
            }
            return false;
        }
    } counter;
    // Qt runs the most recently installed event filter first, so a filter the script installs
    // later sees each key before this counter, and the counter counts only what the script lets
    // through.
    p.control<QLineEdit>("ed")->installEventFilter(&counter);
    // References, so the later checks read the counter's current values.
    const int &keys = counter.count;
    const int &last = counter.last;
    p.shown();
    p.run("Attach");
    // The calendar asks for the month it shows at once.
    EXPECT_EQ(p.shown(), QStringList{"month 1"});
    calendar->setCurrentPage(2024, 2);
    EXPECT_EQ(p.shown(), QStringList{"month 2"});
    EXPECT_EQ(calendar->dateTextFormat(QDate(2024, 2, 15)).fontWeight(), QFont::Bold);
    EXPECT_EQ(calendar->dateTextFormat(QDate(2024, 2, 1)).fontWeight(), QFont::Bold);
    EXPECT_NE(calendar->dateTextFormat(QDate(2024, 2, 2)).fontWeight(), QFont::Bold);

    auto *grid = p.control<controls::TdbStringGridEx>("grid");
    const QModelIndex cell = grid->model()->index(1, 0);
    // The cell is row 1, column 0, and the script reports column first: "cell 0,1". contains is
    // used because the click may show other messages as well.
    click(grid->viewport(), grid->visualRect(cell).center());
    EXPECT_TRUE(p.shown().contains("cell 0,1"));

    // An edit typed into a cell and confirmed with Enter.
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText("c");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents(); // the delegate commits after the editor saw the key
    EXPECT_EQ(p.shown(), QStringList{"edited 0,1 c"});

    // A move to the top is refused and undone; another one is taken.
    QHeaderView *rows = grid->verticalHeader();
    // Moving row 1 to the top is asked about and refused, so logical row 1 stays at visual 1;
    // moving row 0 to position 1 is taken, and only the taken move gives a moved message.
    rows->moveSection(1, 0);
    EXPECT_EQ(rows->visualIndex(1), 1);
    rows->moveSection(0, 1);
    EXPECT_EQ(rows->visualIndex(0), 1);
    EXPECT_EQ(p.shown(), (QStringList{"move 1 0", "move 0 1", "moved 0 1"}));

    // The wheel over an edit reaches the form's procedure once, though the edit passes it on.
    auto *edit = p.control<QLineEdit>("ed");
    // Each wheel event gets its own timestamp, 1010 then 1020, so the two events differ in time as
    // well as in modifiers.
    quint64 time = 1000;
    for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier}) {
        // An angle delta of 0,120 is one notch upward with no pixel delta; the script reports the
        // 120.
        QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, m, Qt::NoScrollPhase, false);
        wheel.setTimestamp(time += 10);
        QApplication::sendEvent(edit, &wheel);
    }
    EXPECT_EQ(p.shown(), (QStringList{"wheel 120", "wheel 120"}));

    // The key press procedure changes the typed character.
    edit->setFocus();
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(edit, &x);
    EXPECT_EQ(edit->text(), "y");
    EXPECT_EQ(p.shown(), QStringList{"text y"});

    // The key down procedure drops a key or puts another in its place (the counter, installed
    // before the procedure was attached, sees what passed it).
    const QString before = edit->text();
    // Reset here so that only the q and w presses below are counted.
    counter.count = 0;
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(edit, &q);
    // q never reached the counter, so the script dropped it; w reached it as Key_E, and the edit's
    // text stays as it was for both keys.
    EXPECT_EQ(keys, 0);
    QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QApplication::sendEvent(edit, &w);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(last, int(Qt::Key_E));
    EXPECT_EQ(edit->text(), before);
}

TEST(ScriptMembers, GridRowsCellsColumnsAndFiles)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    p.run("Fill");
    p.shown();
    QTemporaryDir dir;
    // The folder path ends in a slash and is passed as the procedure's one argument.
    p.mainForm->scriptHost()->engine()->callFunction("GridMembers", {dir.path() + u'/'});
    // The messages are joined with " | " and compared as one string, so both their order and their
    // count are checked.
    EXPECT_EQ(p.shown().join(" | ").toStdString(),
              "cell 2 3 False | now 7 255 65280 True seven | visible False | height 30 | "
              "selected True False | columns 3 TNxNumberColumn | loaded 1 a 1 | deleted 2 b | "
              "sort 0 up | sorted 0 a | sorted 0 a | ERangeError: Column index out of bounds (5)");
    // A cell the script dressed shows so.
    p.run("Dress");
    auto *grid = p.control<controls::TdbStringGridEx>("grid");
    // Row 1, column 1 is the dressed cell; row 0 of the same column must have no background at
    // all.
    const QModelIndex dressed = grid->model()->index(1, 1);
    EXPECT_EQ(dressed.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(dressed.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(dressed.data(Qt::ToolTipRole).toString(), "dressed");
    EXPECT_FALSE(grid->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    // Returns an empty string when the file is missing, so a file the script did not write fails
    // the comparisons below instead of stopping the test.
    const auto read = [&](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The hidden record-id column stays out of files.
    EXPECT_EQ(read("rows.txt"), "b;7\r\na;1\r\n");
    // Without AllRows only the selected row; the style sheet and footer as asked.
    const QString selected = read("rows.html");
    EXPECT_TRUE(selected.contains("<th>Name</th><th>Age</th>"));
    EXPECT_TRUE(selected.contains("<td>a</td><td>1</td>"));
    EXPECT_FALSE(selected.contains("<td>b</td>"));
    EXPECT_TRUE(selected.contains("<style>"));
    EXPECT_FALSE(selected.contains("<tfoot>"));
    const QString all = read("all.html");
    EXPECT_TRUE(all.contains("<td>b</td><td>7</td>"));
    EXPECT_TRUE(all.contains("<tfoot>"));
    EXPECT_FALSE(all.contains("<style>"));
}

TEST(ScriptMembers, ControlsTransactionsAndTheMediaPlayer)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    QTemporaryDir dir;
    // OtherMembers takes the temporary folder with a trailing slash as its one argument.
    p.mainForm->scriptHost()->engine()->callFunction("OtherMembers", {dir.path() + u'/'});
    EXPECT_EQ(p.shown().join(" | ").toStdString(),
              "edit made frmMain | grid 2 False | memo world | memo hello there | combo 1 | "
              "dropped | transaction True | nested True | count 1 | EFOpenError | notify True");
    auto *picker = p.control<controls::TdbDateTimePicker>("picker");
    ASSERT_TRUE(picker->editor()->calendarWidget());
    EXPECT_TRUE(picker->editor()->calendarWidget()->isVisible());
    // Hides the window that holds the calendar rather than the calendar widget, and closing it
    // that way is what reports "closed".
    picker->editor()->calendarWidget()->window()->hide();
    EXPECT_EQ(p.shown(), QStringList{"closed"});
}

TEST(ScriptMembers, AnErrorInAnAttachedProcedureReachesTheErrorDisplay)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    // After AttachBroken, setText on the edit runs the attached procedure, and its error is
    // expected both as exactly one shown message starting "broken ed" and as one uncaught error on
    // the script host.
    p.run("AttachBroken");
    p.control<QLineEdit>("ed")->setText("x");
    const QStringList shown = p.shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("broken ed")) << shown[0].toStdString();
    EXPECT_EQ(p.mainForm->scriptHost()->uncaughtErrors(), 1);
}

TEST(ScriptMembers, TheLibraryRegistersWithoutRefusals)
{
    MembersProject p;
    ASSERT_TRUE(p.started());
    // An empty join means nothing at all was logged under "script library" while the project
    // started.
    EXPECT_EQ(p.logged("script library").join("\n").toStdString(), "");
}
