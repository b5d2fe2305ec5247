// A script opens the program's designer on its report; the designer component it creates
// gives the folders the designer's open and save dialogs start in.

#include "DesignerTestSupport.h"

#include "runtime/Runtime.h"
#include "script/ScriptHost.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QDir>
#include <QTimer>

using namespace designertest;

TEST(ReportDesignerScript, DesignerComponentGivesTheFoldersOfItsDialogs)
{
    QTemporaryDir dir;
    // The four folders sit under the temporary directory, which becomes the project folder below;
    // the Design script goes into its Script folder.
    for (const char *folder : {"/Report", "/Script", "/Templates", "/Saved"})
        QDir().mkpath(dir.path() + folder);
    testsupport::writeFile(dir.path() + "/Script", "script.pas", R"(
function Design(Folder: string; WithDesigner: Boolean): string;
var
  Report: TfrxReport;
  Designer: TfrxDesigner;
begin
  if WithDesigner then
  begin
    Designer := TfrxDesigner.Create(nil);
    Designer.OpenDir := Folder + '/Templates';
    Designer.SaveDir := 'Saved';
    Result := Designer.OpenDir + '|' + Designer.SaveDir;
  end;
  Report := TfrxReport.Create(nil);
  Report.DesignReport;
  Report.Free;
  if WithDesigner then
    Designer.Free;
end;
)");
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    rt.paths.ProjectFolder = dir.path() + "/";
    script::ScriptHost host(rt, nullptr);
    // The failure message joins every text the recording UI collected, so a script error shows up
    // in the test output.
    ASSERT_EQ(host.runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << ui.texts().join(" | ").toStdString();

    struct Case {
        bool withDesigner;
        QString openFolder, saveFolder;
    };
    // With a designer, OpenDir is the absolute Templates path and SaveDir the bare name 'Saved',
    // yet the save dialog is expected to start in dir/Saved, the name taken under the project
    // folder.
    const Case cases[] = {
        {true, dir.path() + "/Templates", dir.path() + "/Saved"},
        // Without a designer component (the one before is freed): the Report folder.
        {false, dir.path() + "/Report", dir.path() + "/Report"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withDesigner);
        // Cleared for each case so that entries 0 and 1 are the open and save dialogs of this run
        // only.
        ui.dialogs.clear();
        bool seen = false;
        // DesignReport runs the designer modally inside host.call, so the user's steps are queued
        // on the event loop and find the window as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            seen = true;
            w->action("open")->trigger(); // cancelled
            w->action("band:TfrxReportTitle")->trigger();
            w->action("saveAs")->trigger(); // cancelled
            // A clean undo stack lets close() go through after the band just added, without a
            // question to save it.
            w->document().undoStack()->setClean();
            w->close();
        });
        QVariantList args{dir.path(), c.withDesigner};
        QVariant result;
        ASSERT_TRUE(host.call("Design", args, &result)) << ui.texts().join(" | ").toStdString();
        EXPECT_TRUE(seen);
        if (c.withDesigner) {
            // Result is set only in the designer branch; it shows OpenDir kept as given and
            // SaveDir still the relative name.
            EXPECT_EQ(result.toString(), dir.path() + "/Templates|Saved");
        }
        ASSERT_EQ(ui.dialogs.size(), 2);
        // The second '|'-separated field of each recorded dialog is the folder it started in.
        EXPECT_EQ(ui.dialogs[0].section('|', 1, 1), c.openFolder);
        EXPECT_EQ(ui.dialogs[1].section('|', 1, 1), c.saveFolder);
    }
}
