/*
 * Runs a project's user script against a temporary project with a SQLite table of two people and
 * checks what its ExportAll function produces. The script designer hook is replaced by a lambda
 * that records the template path and row count, and is reset to nullptr once the call returns. The
 * script's result string lists its steps in order, a '!' marking the one expected to fail; the
 * files it wrote into the given folder are then read back by the Python reader and the PDF text
 * extractor.
 */
#include "ExportReader.h"
#include "ReportTestSupport.h"

#include "reports/ReportData.h"
#include "runtime/Runtime.h"
#include "script/HostReports.h"
#include "script/ScriptHost.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>

// The user script builds a report over its own query, exports it through filter objects and
// opens the designer.
TEST(ReportScriptClasses, ScriptPreparesExportsAndDesigns)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Report");
    QDir().mkpath(dir.path() + "/Script");
    ASSERT_TRUE(QFile::copy(reporttest::fixture("people.fr3"), dir.path() + "/Report/people.fr3"));
    ASSERT_TRUE(
        QFile::copy(reporttest::fixture("export_script.pas"), dir.path() + "/Script/script.pas"));
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    rt.flags.Unattended = true;
    rt.paths.ProjectFolder = dir.path() + "/";
    rt.paths.DatabaseFile = dir.filePath("t.db");
    rt.setDatabaseKind(platform::Dialect::Sqlite);
    rt.sqlite().setDatabaseFile(rt.paths.DatabaseFile);
    ASSERT_TRUE(rt.db().exec("CREATE TABLE people (name TEXT, company TEXT, amount REAL)"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO people VALUES ('Ann', 'Acme', 10.5), "
                             "('Иван', 'Zeta', 1234.56)"));

    QString designed;
    qsizetype designedRows = -1;
    // Records designer calls instead of showing anything; a call without data records -1.
    script::setScriptReportDesigner(
        [&](const QString &path, const reports::ReportData *data, QWidget *) {
            designed = path;
            designedRows = data ? qsizetype(data->rows.size()) : -1;
        });
    script::ScriptHost host(rt, nullptr);
    ASSERT_EQ(host.runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << ui.texts().join(" | ").toStdString();
    // The folder passed to ExportAll is where the outputs land, as the people.* paths below show.
    QVariantList args{dir.path()};
    QVariant result;
    ASSERT_TRUE(host.call("ExportAll", args, &result)) << ui.texts().join(" | ").toStdString();
    // Reset right away because the lambda captures locals by reference and must not outlive them.
    script::setScriptReportDesigner(nullptr);

    // The filter into a missing folder fails with the path named; the rest succeed.
    EXPECT_EQ(result.toString(), "load prepare xlsx jpeg tiff pdf odt !rtf ")
        << ui.texts().join(" | ").toStdString();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains("absent")) << ui.messages[0].text.toStdString();
    EXPECT_EQ(designed, dir.path() + "/Report/people.fr3");
    EXPECT_EQ(designedRows, 2);

    const QJsonObject sheet = reporttest::readExport(dir.path() + "/people.xlsx");
    EXPECT_FALSE(reporttest::findCell(sheet, "Иван").isEmpty());
    EXPECT_FALSE(reporttest::findCell(sheet, 1234.56).isEmpty());
    EXPECT_EQ(reporttest::readExport(dir.path() + "/people.jpg")["pages"][0]["width"],
              595); // A4, 72 dpi
    const QJsonObject tiff = reporttest::readExport(dir.path() + "/people.tif");
    EXPECT_EQ(tiff["pages"].toArray().size(), 1);
    // Unlike the JPEG checked above, the TIFF comes out at 150 dots per inch.
    EXPECT_EQ(tiff["pages"][0]["dpi"], 150);
    EXPECT_TRUE(reporttest::pdfText(dir.path() + "/people.pdf").contains("Subtotal 10.5 in 1"));
    EXPECT_EQ(reporttest::readExport(dir.path() + "/people.odt")["pages"], 1);
    // The failed export did not create the missing folder.
    EXPECT_FALSE(QFile::exists(dir.path() + "/absent"));
}
