/*
 * Checks that the user script's report hook is called for each report object as it prints, and
 * that it can hide one. The test writes a project script that records each object's name and hides
 * M1, then runs it through the script host. Next it prepares an inline two-memo template with an
 * engine that holds the runtime's report services. Last, it calls the script's Printed function to
 * read back the names the hook collected.
 */
#include "ReportTestSupport.h"

#include "actions/ReportActions.h"
#include "reports/ReportFunctions.h"
#include "runtime/Runtime.h"
#include "script/ScriptHost.h"
#include "ui/UiServices.h"

using namespace reports;

// The user script hears of every report object before it prints and may hide it.
TEST(ReportPrintHook, UserScriptSeesEachObjectAndMayHideIt)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.path(), "Script/script.pas",
                           "var Names: string;\n"
                           "procedure frxReportBeforePrint(Sender: TfrxReportComponent);\n"
                           "begin\n"
                           "  Names := Names + Sender.Name + ';';\n"
                           "  if Sender.Name = 'M1' then Sender.Visible := False;\n"
                           "end;\n"
                           "function Printed: string;\nbegin\n  Result := Names;\nend;\n"
                           "begin\nend.\n");
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    rt.flags.Unattended = true;
    rt.paths.ProjectFolder = dir.path() + "/";
    script::ScriptHost host(rt, nullptr);
    // The recording UI holds any message from a failed run, so the joined texts explain the
    // failure.
    ASSERT_EQ(host.runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << ui.texts().join(" | ").toStdString();
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"Title\" Height=\"40\">"
        "<TfrxMemoView Name=\"M0\" Top=\"0\" Width=\"200\" Height=\"20\" Text=\"shown\"/>"
        "<TfrxMemoView Name=\"M1\" Top=\"20\" Width=\"200\" Height=\"20\" Text=\"hidden\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(xml, "hook.fr3", t, &error) && buildReportModel(t, m, &error));
    // The third argument gives the engine the runtime's report services, which is the only link
    // between this engine and the script host in this test.
    ReportEngine engine(m, nullptr, &actions::ReportServicesOf(rt));
    PreparedReport out;
    ASSERT_TRUE(engine.prepare(out, &error)) << error.toStdString();
    // Only M0 prints because the hook set M1 invisible; the title band itself has no text of its
    // own.
    EXPECT_EQ(pageTexts(out.pages[0]), QStringList({"shown"}));
    QVariantList none;
    QVariant names;
    ASSERT_TRUE(host.call("Printed", none, &names));
    // The band is named before its memos, and M1 is named even though it does not print, so the
    // hook runs before visibility decides what is drawn.
    EXPECT_EQ(names.toString(), "Title;M0;M1;");
}
