// Scripts working on the controls of a real project: the routers that ask the script before
// something happens, the events scripts attach themselves, and the members of the controls.
// The project is tests/fixtures/script-members; its procedures report through ShowMessage.

#include "StartupHarness.h"
#include "TestSupport.h"

#include "controls/GridParts.h"
#include "controls/dbPageControl.h"
#include "controls/dbStringGridEx.h"
#include "script/ScriptHost.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

namespace
{

struct MembersProject : StartupHarness {
    MembersProject()
    {
        rt.setScriptHooks(nullptr);
        const QString source = testsupport::fixturesFolder() + "/script-members";
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                write(QDir(source).relativeFilePath(path), file.readAll());
        }
    }
    // Starts the project and clears what start-up showed.
    bool started()
    {
        if (!start().completed)
            return false;
        mainForm->show();
        ui.messages.clear();
        return true;
    }
    void run(const char *procedure) { mainForm->scriptHost()->engine()->callFunction(procedure); }
    template <typename T> T *control(const char *name)
    {
        return mainForm->findChild<T *>(QString::fromLatin1(name));
    }
    // What the script showed since the last call.
    QStringList shown()
    {
        const QStringList texts = ui.texts();
        ui.messages.clear();
        return texts;
    }
};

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

    click(bar, bar->tabRect(1).center());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(p.shown(), (QStringList{"changing 0", "changed 1"}));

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
    emit header->sectionClicked(1);
    EXPECT_EQ(p.shown(), (QStringList{"sort 1 up", "sorted 1 a", "header 1"}));
    emit header->sectionClicked(1);
    EXPECT_EQ(p.shown(), (QStringList{"sort 1 down", "sorted 1 b", "header 1"}));

    auto *footer = grid->findChild<controls::GridFooter *>();
    ASSERT_TRUE(footer);
    click(footer, QPoint(grid->columnViewportPosition(1) + 3, 3));
    EXPECT_EQ(p.shown(), QStringList{"footer 1"});
}
