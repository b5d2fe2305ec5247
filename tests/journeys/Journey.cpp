/*
 * Drives the whole program inside a test as a person would, from a queue of named steps that a
 * single-shot timer feeds one at a time while the program's own event loop runs. The constructor
 * points the per-user folder variables at a folder of the journey, copies the project into a
 * scratch folder and builds the runtime paths from a parsed command line; start() then creates the
 * program, and run() enters its loop until the main form closes. A step that returns false is
 * retried every 20 ms until its timeout. A failed check, an unexpected message box or the overall
 * time limit stops the journey, saves pictures of the open windows and lets the unwind timer close
 * one window per tick. The helpers for clicking, typing, choosing and querying report problems as
 * gtest failures rather than throwing, and runNext notices them after each step.
 */
#include "Journey.h"

#include "TestSupport.h"
#include "db/SqliteDatabase.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QMessageBox>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace journeys
{

namespace
{

// The per-user folder variables that the constructor redirects and the destructor restores, in
// this order. Both loops count to 3, so this array and those loops must change together.
const char *const HomeVariables[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};

// A whole journey never takes longer than this; a hang is reported, not waited out.
constexpr int JourneyLimitMs = 240000;

// Copies every file below `from`, hidden ones included, into `to` and recreates the subfolders on
// the way. Only files are visited, so empty folders are not recreated. It returns false at the
// first folder that cannot be made or file that cannot be copied, which leaves a partial copy
// behind. QFile::copy does not overwrite, so an existing target file also counts as a failure.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Example: with from "/p" and the file "/p/sub/x.txt", the relative path is "sub/x.txt"
        // and the target is to + "/sub/x.txt".
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Names a widget in failure messages as its class name plus its quoted object name, for example
// "QPushButton 'ok'". A null widget gives "(nothing)", so callers may pass a window that is
// missing.
QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    return QStringLiteral("%1 '%2'").arg(w->metaObject()->className(), w->objectName());
}

// Whether a person could click the widget: shown on a shown window and enabled.
bool reachable(const QWidget *w, QString *why)
{
    // `why` must point to a string, because every refusal writes its reason there. isVisible is
    // true only when the widget and all its ancestors are shown, so a control on a hidden tab page
    // is refused here.
    if (!w) {
        *why = QStringLiteral("there is no such control");
        return false;
    }
    if (!w->isVisible()) {
        *why = describe(w) + QStringLiteral(" is not shown");
        return false;
    }
    if (!w->isEnabled()) {
        *why = describe(w) + QStringLiteral(" is disabled");
        return false;
    }
    return true;
}

QPoint centreOr(const QWidget *w, QPoint at)
{
    // (-1, -1) is the marker callers pass to mean "click the centre". Any other point is taken in
    // the target's own coordinates.
    return at == QPoint(-1, -1) ? w->rect().center() : at;
}

// The window system hands a click to the innermost widget under the pointer (the text
// field inside a date editor, the label on a panel); `at` becomes its coordinates.
QWidget *underPointer(QWidget *w, QPoint &at)
{
    // childAt gives null when the point lies on w itself rather than on a child; w then takes the
    // click and `at` stays as it was.
    QWidget *inner = w->childAt(at);
    if (!inner)
        return w;
    // Example: a point (40, 10) on the editor, whose inner field starts at (2, 2), becomes (38, 8)
    // in the field.
    at = inner->mapFrom(w, at);
    return inner;
}

// The widget that takes a person's keys inside `target`: its focused child when it has one.
QWidget *keyTarget(QWidget *target)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == target || target->isAncestorOf(focus)))
        return focus;
    // An editable combo whose children have no focus yet still sends keys to its line edit, where
    // the text goes.
    if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->lineEdit())
        return combo->lineEdit();
    return target;
}

} // namespace

// The variables are changed before the Program exists, so anything it reads from them at start-up
// lands under the journey's folder. The previous values are kept for the destructor. A failed copy
// is recorded, but construction goes on with whatever was copied.
Journey::Journey(const QString &project, const QStringList &arguments)
{
    // Settings, caches and per-user values of the run stay in a folder of the journey.
    for (int i = 0; i < 3; ++i) {
        m_savedEnvironment[i] = qgetenv(HomeVariables[i]);
        qputenv(HomeVariables[i], QDir(m_home.path()).filePath(HomeVariables[i]).toUtf8());
    }
    const QString projectFolder = m_copy.path() + QStringLiteral("/project");
    if (!copyFolder(project, projectFolder))
        ADD_FAILURE() << "cannot copy the project " << project.toStdString();
    // The program name is fixed, the copied project folder follows, and then the test's extra
    // arguments. The paths therefore come from the same parser the program itself uses.
    QStringList argv{QStringLiteral("orvane"), QStringLiteral("--project"), projectFolder};
    argv += arguments;
    const shell::CommandLine cl = shell::ParseCommandLine(argv);
    m_runtime.paths.ProgramFileName = cl.programName;
    m_runtime.paths.ProjectFolder = cl.projectFolder;
    m_runtime.paths.Arguments = cl.arguments;
    m_runtime.setUi(&m_ui);

    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Pictures go under the folder named by an environment variable, or under "journey-pictures"
    // in the current directory. Each test gets its own subfolder "Suite.Name"; '/' in
    // parameterised test names becomes '_' so the name stays a single folder. Outside a running
    // test the subfolder is "journey".
    const QString base = qEnvironmentVariableIsEmpty("QUORLIN_JOURNEY_PICTURES")
                             ? QDir::current().filePath(QStringLiteral("journey-pictures"))
                             : qEnvironmentVariable("QUORLIN_JOURNEY_PICTURES");
    m_pictureFolder = QDir(base).filePath(
        test ? QString::fromUtf8(test->test_suite_name()) + u'.' +
                   QString::fromUtf8(test->name()).replace(u'/', u'_')
             : QStringLiteral("journey"));

    // m_timer is single-shot: runNext re-arms it for every step, or fail and the end of the queue
    // hand over to m_unwindTimer, which repeats every 10 ms until unwind stops it.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { runNext(); });
    m_unwindTimer.setInterval(10);
    QObject::connect(&m_unwindTimer, &QTimer::timeout, [this] { unwind(); });
}

Journey::~Journey()
{
    // The timers stop first, so no step or unwind tick runs while the journey is torn down. The
    // program goes before any leftover top-level windows are closed, and the environment is
    // restored last.
    m_timer.stop();
    m_unwindTimer.stop();
    m_program.reset();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    for (int i = 0; i < 3; ++i)
        qputenv(HomeVariables[i], m_savedEnvironment[i]);
}

bool Journey::start()
{
    // Must come before run(), which refuses only when no program exists. A fatal result, or one
    // that did not complete, is recorded as a test failure and reported as false.
    m_program = std::make_unique<shell::Program>(m_runtime);
    const shell::StartupResult result = m_program->start();
    if (result.fatal || !result.completed) {
        ADD_FAILURE() << "start-up failed: " << result.error.toStdString();
        return false;
    }
    return true;
}

QString Journey::databaseFile() const
{
    return m_runtime.paths.DatabaseFile;
}

void Journey::addStep(const QString &name, std::function<bool()> attempt, int timeoutMs)
{
    // Steps are only queued here; nothing runs until run(). runNext stamps each step's start time
    // on its first attempt.
    m_steps.append(Step{name, std::move(attempt), timeoutMs});
}

void Journey::step(const QString &name, std::function<void()> action)
{
    // The wrapped action always reports done on its first attempt, so the timeout of 0 is never
    // consulted.
    addStep(name,
            [action = std::move(action)] {
                action();
                return true;
            },
            0);
}

void Journey::waitUntil(const QString &name, std::function<bool()> condition, int timeoutMs)
{
    // The condition is polled every 20 ms. Its timeout counts from the first poll: with 15000, the
    // step fails on the first poll that comes more than 15 s after the first one.
    addStep(name, std::move(condition), timeoutMs);
}

void Journey::answer(const QString &buttonText, const QString &expectedTextPart)
{
    // Waits up to 15 s for a message box to become the active modal window. A message without the
    // expected text is recorded as a failure, but the button is still pressed so the program can
    // go on.
    addStep(QStringLiteral("answer the message with ") + buttonText,
            [this, buttonText, expectedTextPart] {
                auto *box = qobject_cast<QMessageBox *>(modalWindow());
                if (!box)
                    return false;
                if (!expectedTextPart.isEmpty()) {
                    EXPECT_TRUE(box->text().contains(expectedTextPart))
                        << "the message says: " << box->text().toStdString();
                }
                clickButton(box, buttonText);
                return true;
            },
            15000);
    // Without this flag, runNext would treat the box this step waits for as an unexpected error
    // the first time the attempt returns false.
    m_steps.last().expectsMessage = true;
}

void Journey::chooseFile(const QString &path)
{
    // The flag is shared by every copy of the lambda and survives retries, which splits the step
    // into two phases. The first attempt pastes the path and returns false; later attempts wait
    // until the dialog has selected that file and then accept.
    auto typed = std::make_shared<bool>(false);
    addStep(QStringLiteral("choose the file ") + path,
            [this, path, typed] {
                // Behind the list of completions that the name box may show.
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return false;
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                auto *buttons = dialog->findChild<QDialogButtonBox *>();
                QAbstractButton *accept =
                    buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen
                                                  ? QDialogButtonBox::Open
                                                  : QDialogButtonBox::Save)
                            : nullptr;
                // A dialog without these widgets ends the step as done, with a recorded failure,
                // so that runNext stops the journey instead of waiting out the timeout.
                if (!name || !accept) {
                    ADD_FAILURE() << "the file dialog has no name box or no accept button";
                    return true;
                }
                const QFileInfo file(path);
                if (!*typed) {
                    // The whole path pasted into the name box: typed key by key, every
                    // folder on the way would be chosen in the dialog's list as well.
                    click(name);
                    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                    // The system clipboard is overwritten for the rest of the run.
                    QApplication::clipboard()->setText(path);
                    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
                    *typed = true;
                    return false;
                }
                // The comparison uses the absolute path, so a relative `path` still matches the
                // absolute selection the dialog reports.
                if (dialog->selectedFiles() != QStringList{file.absoluteFilePath()})
                    return false;
                // The list of completions that typing opened would take the click.
                if (QWidget *completions = QApplication::activePopupWidget())
                    completions->hide();
                click(accept);
                return true;
            },
            15000);
}

bool Journey::failed() const
{
    // Reads gtest's record for the whole current test. Failures from before the journey, or from
    // any helper call, stop the journey as well.
    return ::testing::Test::HasFailure();
}

void Journey::runNext()
{
    if (m_aborted)
        return;
    if (failed()) {
        fail(QStringLiteral("a check failed"));
        return;
    }
    // A step still acting holds the next one back, unless it now waits in a window of its
    // own (a modal form, a message box, a menu), where the next steps work.
    if (m_hold > 0 || (!m_acting.isEmpty() && modalWindow() == m_acting.last())) {
        m_timer.start(10);
        return;
    }
    if (m_next >= m_steps.size()) {
        // Every step ran: whatever is still open is closed as a person would leave.
        m_finished = true;
        m_unwindTimer.start();
        return;
    }
    // m_next moves on before the attempt, so a runNext re-entered from a modal loop that the
    // attempt opens picks the following step. A retry sets it back.
    const int index = m_next++;
    Step &s = m_steps[index];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The start time is stamped only once. Retries therefore measure the timeout from the first
    // attempt, and the step's name is logged and counted once.
    if (s.started < 0) {
        s.started = now;
        m_ran << s.name;
        std::fprintf(stderr, "journey step %d: %s\n", index + 1, qPrintable(s.name));
    }
    // Armed before the attempt: if the attempt enters a modal window's event loop, the timer fires
    // inside that loop and the next steps act on that window.
    m_timer.start(0);
    // Records which window was on top when the step began; the hold check above compares the
    // current modal window with it.
    m_acting.append(modalWindow());
    const bool done = s.attempt();
    m_acting.removeLast();
    if (m_aborted)
        return;
    if (!done) {
        // A message nobody waits for is an error the person would read.
        if (auto *box = qobject_cast<QMessageBox *>(modalWindow()); box && !s.expectsMessage) {
            fail(QStringLiteral("the program said: ") + box->windowTitle() + QStringLiteral(": ") +
                 box->text());
            return;
        }
        // Example: started at 1000, this attempt at 16100, timeout 15000; 15100 > 15000, so the
        // step fails.
        if (now - s.started > s.timeoutMs) {
            fail(QStringLiteral("waited %1 ms in vain").arg(s.timeoutMs));
            return;
        }
        // Rewinds so that the same step is attempted again 20 ms later.
        m_next = index;
        m_timer.start(20);
        return;
    }
    if (failed())
        fail(QStringLiteral("a check failed"));
}

void Journey::fail(const QString &why)
{
    // Only the first failure is reported. m_aborted silences later calls and any pending runNext
    // ticks.
    if (m_aborted)
        return;
    m_aborted = true;
    // The step number reported is the count of steps started so far, so it is 1-based, and 0 with
    // "(start)" before any step ran.
    const QString stepName = m_ran.isEmpty() ? QStringLiteral("(start)") : m_ran.last();
    const QString pictures = picture(QStringLiteral("failure"));
    ADD_FAILURE() << "journey stopped at step " << m_ran.size() << " \"" << stepName.toStdString()
                  << "\": " << why.toStdString() << "; the windows then: " << pictures.toStdString()
                  << "; modal window: " << describe(modalWindow()).toStdString();
    // Stopping means closing the windows so that the program's loop returns to run(); nothing is
    // thrown.
    m_unwindTimer.start();
}

void Journey::unwind()
{
    // Closes the top window each time round until the main form has closed.
    if (++m_unwindTicks > 1000) {
        m_unwindTimer.stop();
        ADD_FAILURE() << "the windows could not be closed";
        QCoreApplication::exit(1);
        return;
    }
    if (QWidget *top = modalWindow()) {
        // A dialog is rejected rather than closed, so a pending exec() returns and the code that
        // opened it can go on.
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->reject();
        else
            top->close();
        return;
    }
    // The list holds QPointers, so forms that have already been deleted read as null and are
    // skipped.
    for (const QPointer<QWidget> &form : m_runtime.forms)
        if (form && form != &m_program->mainForm() && form->isVisible()) {
            form->close();
            return;
        }
    m_unwindTimer.stop();
    // Closing the main form is the last action; the program's run() is expected to return after
    // it, which unblocks Journey::run.
    if (!m_program->mainFormClosed())
        m_program->mainForm().close();
}

void Journey::run()
{
    if (!m_program) {
        ADD_FAILURE() << "the program was not started";
        return;
    }
    // Blocks in the program's event loop, and all steps happen from timers inside it. The limit
    // does not end the loop directly: it calls fail, which starts the unwinding.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [this] {
        fail(QStringLiteral("the journey took longer than %1 s").arg(JourneyLimitMs / 1000));
    });
    limit.start(JourneyLimitMs);
    m_timer.start(0);
    m_program->run();
    limit.stop();
    m_timer.stop();
    m_unwindTimer.stop();
    // When the loop ended without an abort and steps were left over, the program closed by itself
    // before the journey was done.
    if (!m_aborted && m_next < m_steps.size())
        ADD_FAILURE() << "the program ended before step " << (m_next + 1) << " \""
                      << m_steps[m_next].name.toStdString() << "\"";
}

project::TAForm *Journey::form(const QString &name) const
{
    // Object names match without regard to case, and the first match wins. A matching form that is
    // not a TAForm gives null from qobject_cast without any failure being recorded.
    for (const QPointer<QWidget> &f : m_runtime.forms)
        if (f && f->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<project::TAForm *>(f.data());
    return nullptr;
}

QWidget *Journey::findControl(const QString &formName, const QString &name) const
{
    project::TAForm *f = form(formName);
    if (!f) {
        ADD_FAILURE() << "no form " << formName.toStdString();
        return nullptr;
    }
    // findChildren searches all descendants recursively and the first match wins. A missing form
    // or control is recorded and gives null; a later click on that null reports again through
    // reachable.
    for (QWidget *w : f->findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    ADD_FAILURE() << "no control " << name.toStdString() << " on " << formName.toStdString();
    return nullptr;
}

QWidget *Journey::modalWindow()
{
    // A popup (an open menu, a combo list, a completion list) is checked first, because it sits
    // above any modal dialog and takes input first.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

void Journey::click(QWidget *target, QPoint at)
{
    QString why;
    if (!reachable(target, &why)) {
        ADD_FAILURE() << "cannot click: " << why.toStdString();
        return;
    }
    QPoint p = centreOr(target, at);
    QWidget *inner = underPointer(target, p);
    // Sent through QTest to the innermost child, so that widget's own mouse handling runs as it
    // would for a real pointer.
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, p);
}

void Journey::doubleClick(QWidget *target, QPoint at)
{
    QString why;
    if (!reachable(target, &why)) {
        ADD_FAILURE() << "cannot double-click: " << why.toStdString();
        return;
    }
    QPoint p = centreOr(target, at);
    QWidget *inner = underPointer(target, p);
    // A press and release come before the double-click event, as a window system delivers the
    // first click of a double click.
    QTest::mousePress(inner, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(inner, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(inner, Qt::LeftButton, Qt::NoModifier, p);
}

void Journey::press(QWidget *target, int key, Qt::KeyboardModifiers modifiers)
{
    QString why;
    if (!reachable(target, &why)) {
        ADD_FAILURE() << "cannot press a key on: " << why.toStdString();
        return;
    }
    // `key` must hold a Qt::Key value, because it is cast straight to one.
    QTest::keyClick(keyTarget(target), Qt::Key(key), modifiers);
}

void Journey::typeInto(QWidget *field, const QString &text)
{
    click(field);
    // When the click was refused, nothing is typed, so text cannot land in whatever widget had
    // focus before.
    if (failed())
        return;
    QWidget *keys = keyTarget(field);
    // What the field holds is rubbed out from its end, as a person does it in any field
    // (number fields take no select-all).
    QTest::keyClick(keys, Qt::Key_End);
    const auto *line = qobject_cast<QLineEdit *>(keys);
    const auto *box = qobject_cast<QAbstractSpinBox *>(keys);
    // Example: a line edit holding "abc" gets End and then three Backspaces. Other widgets get
    // select-all and one Backspace instead.
    const int length = line ? int(line->text().size())
                       : box ? int(box->text().size())
                             : 0;
    for (int i = 0; i < length; ++i)
        QTest::keyClick(keys, Qt::Key_Backspace);
    if (!line && !box) {
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(keys, Qt::Key_Backspace);
    }
    QTest::keyClicks(keys, text);
}

namespace
{

QPoint cellCentre(QTableView *grid, int row, int column)
{
    // visualRect is in viewport coordinates, which is why the callers click grid->viewport().
    return grid->visualRect(grid->model()->index(row, column)).center();
}

bool cellShown(QTableView *grid, int row, int column)
{
    if (!grid || !grid->model() || row >= grid->model()->rowCount() ||
        column >= grid->model()->columnCount()) {
        ADD_FAILURE() << "the grid has no cell " << row << ", " << column;
        return false;
    }
    // Scrolls the cell into view first, so its visualRect lies on screen when it is clicked.
    grid->scrollTo(grid->model()->index(row, column));
    return true;
}

} // namespace

void Journey::clickCell(QTableView *grid, int row, int column)
{
    if (cellShown(grid, row, column))
        click(grid->viewport(), cellCentre(grid, row, column));
}

void Journey::doubleClickCell(QTableView *grid, int row, int column)
{
    if (cellShown(grid, row, column))
        doubleClick(grid->viewport(), cellCentre(grid, row, column));
}

QWidget *Journey::editCell(QTableView *grid, int row, int column)
{
    if (!cellShown(grid, row, column))
        return nullptr;
    // A click chooses the cell, F2 opens its editor (the click must not join the previous one
    // into a double click).
    const int pause = QApplication::doubleClickInterval() + 100;
    // The editor is recognised as the focused widget inside the viewport that is not the viewport
    // itself.
    const auto openEditor = [grid]() -> QWidget * {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus != grid->viewport() && grid->viewport()->isAncestorOf(focus)
                   ? focus
                   : nullptr;
    };
    // qWait below runs the event loop; m_hold keeps runNext from starting other steps meanwhile.
    ++m_hold;
    click(grid->viewport(), cellCentre(grid, row, column));
    QTest::qWait(pause);
    QTest::keyClick(grid, Qt::Key_F2);
    // Polls every 50 ms and gives up after about 5 s.
    for (int waited = 0; !openEditor() && waited < 5000; waited += 50)
        QTest::qWait(50);
    --m_hold;
    QWidget *editor = openEditor();
    if (!editor) {
        ADD_FAILURE() << "no editor opened on the cell " << row << ", " << column;
        return nullptr;
    }
    return editor;
}

void Journey::clickHeader(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    // sectionViewportPosition accounts for horizontal scrolling. Example: a section starting at
    // 120 that is 80 wide gives x = 160.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    click(header->viewport(), QPoint(x, header->height() / 2));
}

// Types a date or time into a picker's editor as a person does: a double click on each part
// (the day, the month, the hour...) takes it, and the new part is typed over it.
void Journey::typeDateTime(QDateTimeEdit *edit, const QDateTime &value)
{
    auto *line = edit->findChild<QLineEdit *>();
    if (!line) {
        ADD_FAILURE() << "no text field in the date editor";
        return;
    }
    // The target value is rendered in the editor's own format and split into its letter and digit
    // runs; for example "12:45" gives "12" and "45". Each run is typed over the part at the same
    // position.
    const QString typed = value.toString(edit->displayFormat());
    static const QRegularExpression part(QStringLiteral("[0-9A-Za-z]+"));
    QStringList parts;
    for (const QRegularExpressionMatch &m : part.globalMatch(typed))
        parts << m.captured();
    for (int i = 0; i < parts.size(); ++i) {
        int start = -1, n = 0;
        // The shown text is read again on every round, because typing a part can change where the
        // later parts start.
        for (const QRegularExpressionMatch &m : part.globalMatch(line->text()))
            if (n++ == i)
                start = int(m.capturedStart());
        if (start < 0) {
            ADD_FAILURE() << "the date editor shows " << line->text().toStdString();
            return;
        }
        const QMargins margins = line->textMargins() + line->contentsMargins();
        // The point lies a few pixels into the part's first character, measured from the field's
        // left margins.
        const int x = margins.left() + 2 +
                      line->fontMetrics().horizontalAdvance(line->text().left(start)) + 3;
        doubleClick(line, QPoint(x, line->height() / 2));
        QTest::keyClicks(line, parts[i]);
    }
    // Both sides are rendered through the same format, so only what the editor shows is compared,
    // not fields it does not display.
    EXPECT_EQ(edit->dateTime().toString(edit->displayFormat()), typed)
        << "typed " << typed.toStdString() << " into " << describe(edit->parentWidget()).toStdString();
}

// Pages the calendar with its arrow buttons to the date's month and clicks the day.
void Journey::pickDay(QCalendarWidget *calendar, const QDate &date)
{
    // Turns year and month into one running count, so paging across a year boundary needs no
    // special case: December and the following January differ by 1.
    const auto monthIndex = [](int year, int month) { return year * 12 + month; };
    const int target = monthIndex(date.year(), date.month());
    // Paging is capped at 60 clicks. A date further away is left on the wrong month, and the day
    // search below then fails or finds the wrong month's day.
    for (int guard = 0; guard < 60; ++guard) {
        const int shown = monthIndex(calendar->yearShown(), calendar->monthShown());
        if (shown == target)
            break;
        click(calendar->findChild<QToolButton *>(shown < target
                                                      ? QStringLiteral("qt_calendar_nextmonth")
                                                      : QStringLiteral("qt_calendar_prevmonth")));
    }
    auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!days) {
        ADD_FAILURE() << "the calendar has no days";
        return;
    }
    QAbstractItemModel *model = days->model();
    // Row 0 holds the weekday names, so day rows start at 1.
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex cell = model->index(r, c);
            // Days of the months before and after share the grid: the first and last rows.
            const int day = cell.data().toInt();
            // Example: a 30 in row 1 belongs to the month before, and a 3 in row 5 or later to the
            // month after.
            const bool otherMonth = (r == 1 && day > 7) || (r >= 5 && day < 15);
            if (day == date.day() && !otherMonth) {
                click(days->viewport(), days->visualRect(cell).center());
                return;
            }
        }
    ADD_FAILURE() << "no day " << date.day() << " in the calendar";
}

void Journey::choose(QComboBox *combo, const QString &itemText)
{
    QString why;
    if (!reachable(combo, &why)) {
        ADD_FAILURE() << "cannot choose: " << why.toStdString();
        return;
    }
    // findText matches exactly and with case by default, so the caption must be given as the combo
    // shows it.
    const int position = combo->findText(itemText);
    if (position < 0) {
        ADD_FAILURE() << describe(combo).toStdString() << " offers no "
                      << itemText.toStdString();
        return;
    }
    // The arrow opens the list; a click on the item takes it and closes the list.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, combo);
    // When the style reports no arrow rectangle, the centre of the combo is clicked instead.
    click(combo, arrow.isValid() ? arrow.center() : QPoint(-1, -1));
    QAbstractItemView *list = combo->view();
    if (!list->isVisible()) {
        ADD_FAILURE() << "the list of " << describe(combo).toStdString() << " did not open";
        return;
    }
    // The list ignores a release that comes as quickly as the opening click's own.
    ++m_hold;
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    --m_hold;
    // The item is looked up in the view's own model, at the combo's model column under the view's
    // root, so combos with a custom column or root still hit the right row.
    const QModelIndex item = list->model()->index(position, combo->modelColumn(),
                                                  list->rootIndex());
    list->scrollTo(item);
    const QPoint at = list->visualRect(item).center();
    // The pointer is moved onto the item first, so the list marks it as current before the click.
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (list->isVisible()) {
        ADD_FAILURE() << "the list of " << describe(combo).toStdString()
                      << " stayed open after the click on " << itemText.toStdString();
        combo->hidePopup();
    } else if (combo->currentText() != itemText) {
        ADD_FAILURE() << describe(combo).toStdString() << " shows \""
                      << combo->currentText().toStdString() << "\" after the click on "
                      << itemText.toStdString();
    }
}

void Journey::clickTab(QWidget *pages, const QString &caption)
{
    // Accepts either a QTabWidget or a bare QTabBar. Captions are compared with '&' removed, so
    // "&Data" matches "Data".
    auto *tabs = qobject_cast<QTabWidget *>(pages);
    QTabBar *bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar *>(pages);
    if (!bar) {
        ADD_FAILURE() << describe(pages).toStdString() << " has no tabs";
        return;
    }
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i).remove(u'&') == caption) {
            click(bar, bar->tabRect(i).center());
            return;
        }
    ADD_FAILURE() << "no tab " << caption.toStdString() << " on " << describe(pages).toStdString();
}

void Journey::chooseMenu(QWidget *window, const QString &menuTitle, const QString &itemText)
{
    // Takes the first menu bar among the window's descendants.
    QMenuBar *bar = window ? window->findChild<QMenuBar *>() : nullptr;
    if (!bar) {
        ADD_FAILURE() << describe(window).toStdString() << " has no menu bar";
        return;
    }
    for (QAction *title : bar->actions()) {
        if (title->text().remove(u'&') != menuTitle)
            continue;
        click(bar, bar->actionGeometry(title).center());
        // An empty itemText clicks only the title, as does a title without a menu.
        if (itemText.isEmpty() || !title->menu())
            return; // a title that acts by itself
        QMenu *menu = title->menu();
        if (!menu->isVisible()) {
            ADD_FAILURE() << "the menu " << menuTitle.toStdString() << " did not open";
            return;
        }
        for (QAction *item : menu->actions())
            if (item->text().remove(u'&') == itemText) {
                // The item is clicked on the open menu directly, with no reachable check, because
                // a shown menu is a popup that takes the click.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(item).center());
                return;
            }
        // The menu is closed before the failure is recorded, so no popup is left on top for the
        // steps that follow.
        menu->close();
        ADD_FAILURE() << "the menu " << menuTitle.toStdString() << " has no "
                      << itemText.toStdString();
        return;
    }
    ADD_FAILURE() << "no menu " << menuTitle.toStdString();
}

void Journey::clickButton(QWidget *window, const QString &text)
{
    if (!window) {
        ADD_FAILURE() << "no window to press " << text.toStdString() << " on";
        return;
    }
    // Only visible buttons count, and the first match in findChildren order is clicked; the '&' of
    // a shortcut is ignored.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text().remove(u'&') == text) {
            click(b);
            return;
        }
    ADD_FAILURE() << describe(window).toStdString() << " has no button " << text.toStdString();
}

void Journey::hover(QWidget *control)
{
    // Sends only an enter event at (5, 5), delivered at once; there is no pointer move, so only
    // reactions to entering the control are triggered.
    const QPointF at(5, 5);
    QEnterEvent enter(at, control->mapToGlobal(at), control->mapToGlobal(at));
    QApplication::sendEvent(control, &enter);
}

QToolButton *Journey::actionButton(QWidget *control, QAction *action)
{
    // Searches the whole window of `control` for a visible tool button whose default action is
    // `action`; gives null when there is none.
    for (QToolButton *b : control->window()->findChildren<QToolButton *>())
        if (b->defaultAction() == action && b->isVisible())
            return b;
    return nullptr;
}

QStringList Journey::columnTexts(const QTableView *grid, int column)
{
    QStringList texts;
    // Reads the display text of each row; a null grid or model gives an empty list.
    for (int r = 0; grid && grid->model() && r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

int Journey::columnNamed(const QTableView *grid, const QString &caption)
{
    // Compares the header's display text exactly. A miss is recorded and gives 0, so callers carry
    // on with the first column while the test is already marked failed.
    for (int c = 0; grid && grid->model() && c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    ADD_FAILURE() << "no column " << caption.toStdString();
    return 0;
}

QList<QStringList> Journey::rows(const QString &sql) const
{
    // Opens its own connection on each call and never creates the file, so a missing database is a
    // failure rather than an empty result.
    platform::SqliteDatabase db;
    db.setDatabaseFile(databaseFile());
    db.setCreateIfMissing(false);
    QList<QStringList> result;
    if (!db.open()) {
        ADD_FAILURE() << "cannot open " << databaseFile().toStdString() << ": "
                      << db.errorText().toStdString();
        return result;
    }
    auto rs = db.query(sql);
    if (!rs) {
        ADD_FAILURE() << sql.toStdString() << ": " << db.errorText().toStdString();
        return result;
    }
    while (rs->next()) {
        QStringList row;
        for (int c = 0; c < rs->columnCount(); ++c)
            row << (rs->isNull(c) ? QStringLiteral("<null>") : rs->text(c));
        result << row;
    }
    return result;
}

QString Journey::value(const QString &sql) const
{
    const QList<QStringList> r = rows(sql);
    // "<no row>" stands for both no rows and a first row without columns.
    return r.isEmpty() || r.first().isEmpty() ? QStringLiteral("<no row>") : r.first().first();
}

QString Journey::picture(const QString &name) const
{
    // Returns an empty string when the folder cannot be made. Errors from saving a picture are
    // ignored.
    if (!QDir().mkpath(m_pictureFolder))
        return QString();
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // Example: after 7 steps, a window named "mainForm" is saved as "07-failure-mainForm.png".
        // Unnamed windows are numbered 1, 2, ... in the order they are listed.
        const QString file = QDir(m_pictureFolder)
                                 .filePath(QStringLiteral("%1-%2-%3.png")
                                               .arg(m_ran.size(), 2, 10, QChar(u'0'))
                                               .arg(name)
                                               .arg(w->objectName().isEmpty()
                                                        ? QString::number(++n)
                                                        : w->objectName()));
        w->grab().save(file);
    }
    return m_pictureFolder;
}

} // namespace journeys
