// The report designer driven through its widgets: a template made from nothing prints, edits
// undo and redo exactly, hand-written templates survive a round trip, and saving refuses a
// read-only file.

#include "DesignerTestSupport.h"

#include "reports/ReportPreview.h"
#include "reports/designer/DesignPanels.h"
#include "reports/designer/DesignSurface.h"
#include "reports/designer/DesignerWindow.h"
#include "reports/designer/ReportDesigner.h"

#include "db/SqliteDatabase.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

using namespace designertest;
using reports::designer::DesignDocument;

namespace
{

// Three rows in a fresh SQLite file, one with a Cyrillic name, loaded into ReportData for the
// designer's data tree; the temporary directory also serves as the report folder.
struct PeopleData {
    QTemporaryDir dir;
    // Declared after dir, so the database is built after the directory exists and destroyed before
    // it is removed.
    platform::SqliteDatabase db;
    reports::ReportData data;
    PeopleData()
    {
        db.setDatabaseFile(dir.path() + "/data.db");
        EXPECT_TRUE(db.open());
        EXPECT_TRUE(db.exec("CREATE TABLE people (name TEXT, amount REAL)"));
        EXPECT_TRUE(db.exec("INSERT INTO people VALUES ('Ann', 10.5), ('Bob', 20), "
                            "('Иван', 1234.56)"));
        auto rs = db.query("SELECT name, amount FROM people");
        QString error;
        // The error text is printed only when the check fails.
        EXPECT_TRUE(rs && reports::ReportData::fromResultSet(*rs, data, &error))
            << error.toStdString();
    }
};

} // namespace

TEST(ReportDesigner, TemplateMadeFromNothingThroughTheWidgetsPrints)
{
    PeopleData people;
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    // Open and save folders are both the temporary directory, which the save dialog check below
    // relies on.
    w.setFolders(people.dir.path(), people.dir.path());
    w.setData(&people.data);
    w.show();

    // A master data band and a title from the band menu.
    w.action("band:TfrxMasterData")->trigger();
    w.action("band:TfrxReportTitle")->trigger();
    const NodePath page = w.surface()->page();
    const QList<NodePath> bands = w.document().bands(page);
    ASSERT_EQ(bands.size(), 2);
    // The title prints first whatever order the bands were added in.
    EXPECT_EQ(w.document().node(bands[0])->className, "TfrxReportTitle");
    // With the title printing first, the master data band is the second band.
    const NodePath data = bands[1];

    // The field "name" dragged onto the data band becomes a memo bound to it.
    QTreeWidgetItem *field = w.dataTree()->fieldItem("name");
    ASSERT_TRUE(field);
    // The drop point (40, 5) is in band coordinates; the memo's Left is then checked for snapping.
    ASSERT_TRUE(dropOnSurface(w, field, data, QPointF(40, 5)));
    const QList<NodePath> objects = w.document().objects(data);
    ASSERT_EQ(objects.size(), 1);
    const reports::TemplateNode *memo = w.document().node(objects[0]);
    EXPECT_EQ(memo->attribute("Text"), "[Report.\"name\"]");
    EXPECT_EQ(memo->attribute("DataField"), "name");
    // Snapped to the grid.
    const double grid = w.surface()->gridSize();
    // Adding half a step before fmod keeps values just under a multiple from wrapping: with grid 8
    // and Left 39.999, fmod(43.999, 8) is 3.999, within 0.01 of 4.
    EXPECT_NEAR(std::fmod(memo->number("Left") + grid / 2, grid), grid / 2, 0.01);

    // A memo placed with the text tool on the title, its text typed in the inspector.
    w.action("object:TfrxMemoView")->setChecked(true);
    // The band origin plus (200, 8) is mapped from scene to viewport pixels, so the click lands
    // inside the title band.
    const QPoint click =
        w.surface()->mapFromScene(w.surface()->bandOrigin(bands[0]) + QPointF(200, 8));
    mouse(w.surface()->viewport(), QEvent::MouseButtonPress, click);
    mouse(w.surface()->viewport(), QEvent::MouseButtonRelease, click);
    settle();
    ASSERT_EQ(w.document().objects(bands[0]).size(), 1);
    // Placing one memo unchecks the tool and leaves the new memo as the only selection, which the
    // inspector then shows.
    EXPECT_FALSE(w.action("object:TfrxMemoView")->isChecked());
    ASSERT_EQ(w.surface()->selection(), w.document().objects(bands[0]));
    auto *inspector = w.inspector();
    const int row = inspector->rowOf("Text");
    ASSERT_GE(row, 0);
    // Column 1 holds the property's value; editing it there writes the Text attribute of the
    // selected memo.
    inspector->item(row, 1)->setText("Our people");
    settle();
    EXPECT_EQ(w.document().node(w.document().objects(bands[0])[0])->attribute("Text"),
              "Our people");

    // Landscape A4 typed into the page settings.
    w.pageSetting("PaperWidth")->setValue(297);
    w.pageSetting("PaperHeight")->setValue(210);
    // Attributes are kept as text, so the width reads back as "297".
    EXPECT_EQ(w.document().node(page)->attribute("PaperWidth"), "297");

    // Saved through the save dialog into the report folder.
    const QString path = people.dir.path() + "/made.fr3";
    // The answer has no extension while made.fr3 is expected, so saving adds .fr3.
    ui.fileAnswers << people.dir.path() + "/made";
    w.action("save")->trigger();
    ASSERT_TRUE(QFileInfo::exists(path)) << ui.texts().join("; ").toStdString();
    EXPECT_EQ(w.savedPath(), path);
    // The last recorded dialog names the folder it started in, the one given to setFolders.
    EXPECT_TRUE(ui.dialogs.last().contains(people.dir.path()));

    // The engine prints it over the rows.
    auto r =
        reporttest::render(path, &people.db, "SELECT name, amount FROM people", people.dir.path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (const char *text : {"Our people", "Ann", "Bob", "Иван"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(text))) << text << "\n"
                                                              << r.text.toStdString();
    ASSERT_EQ(r.prepared.pages.size(), 1);
    // A page wider than tall shows the 297 by 210 settings reached the engine.
    EXPECT_GT(r.prepared.pages[0].size.width(), r.prepared.pages[0].size.height());

    // The preview of the designer prepares the same pages.
    QStringList previewTexts;
    // With no window shown, previewPrepared receives the prepared report so its page texts can be
    // collected.
    w.showPreviewWindow = false;
    w.previewPrepared = [&](const reports::PreparedReport &p) {
        for (const auto &pg : p.pages)
            previewTexts += reports::pageTexts(pg);
    };
    w.action("preview")->trigger();
    EXPECT_TRUE(previewTexts.contains("Иван")) << previewTexts.join("|").toStdString();
}

TEST(ReportDesigner, EditsUndoAndRedoToTheSameBytes)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    auto &doc = w.document();
    // The bytes of the report as opened, which undoing every edit must give back.
    const QByteArray original = reports::writeTemplate(doc.report());
    const NodePath page = doc.pages().value(0);
    // Band 1 of the first page is the data band with two objects; band 0 is the title used further
    // down.
    const NodePath data = doc.bands(page).value(1);
    const QList<NodePath> objects = doc.objects(data);
    ASSERT_EQ(objects.size(), 2);

    // Dragging an object with the mouse moves it by whole grid steps.
    w.show();
    w.surface()->select({objects[1]});
    const QPointF origin = w.surface()->bandOrigin(data);
    const QPoint from = w.surface()->mapFromScene(origin + QPointF(410, 8));
    const QPoint to = w.surface()->mapFromScene(origin + QPointF(410 + 33, 8));
    auto *vp = w.surface()->viewport();
    mouse(vp, QEvent::MouseButtonPress, from);
    // A small first step before the long move turns the press into a drag before the pointer
    // reaches the target.
    mouse(vp, QEvent::MouseMove, from + QPoint(5, 0));
    mouse(vp, QEvent::MouseMove, to);
    mouse(vp, QEvent::MouseButtonRelease, to);
    settle();
    const double grid = w.surface()->gridSize();
    const double left = doc.node(objects[1])->number("Left");
    // Were the grid 8, round(433 / 8) is 54, so Left would be 432.
    EXPECT_NEAR(left, std::round(433 / grid) * grid, 0.01); // 400 moved by 33, snapped
    // Numbers keep the file's decimal comma.
    EXPECT_TRUE(doc.node(objects[1])->attribute("Left").contains(','));

    // Dragged up onto the title band, the object moves to that band.
    {
        const NodePath title = doc.bands(page).value(0);
        const QPointF titleOrigin = w.surface()->bandOrigin(title);
        // Both points sit 10 units right of the object's new left edge; the end adds only the
        // viewport offset between the data and title band origins, so the pointer moves straight
        // up.
        const QPoint start = w.surface()->mapFromScene(origin + QPointF(left + 10, 8));
        const QPoint end = start + (w.surface()->mapFromScene(titleOrigin + QPointF(left + 10, 8)) -
                                    w.surface()->mapFromScene(origin + QPointF(left + 10, 8)));
        mouse(vp, QEvent::MouseButtonPress, start);
        mouse(vp, QEvent::MouseMove, start + QPoint(0, -5));
        mouse(vp, QEvent::MouseMove, end);
        mouse(vp, QEvent::MouseButtonRelease, end);
        settle();
        ASSERT_EQ(doc.objects(title).size(), 2);
        // The moved object comes after the title's own object and keeps its name.
        EXPECT_EQ(doc.node(doc.objects(title)[1])->attribute("Name"), "Amount");
        EXPECT_EQ(doc.objects(data).size(), 1);
        w.action("undo")->trigger();
        EXPECT_EQ(doc.objects(data).size(), 2);
    }

    // Aligned, then one deleted: three steps undone give the file back byte for byte.
    w.surface()->select(objects);
    w.action("alignTop")->trigger();
    w.action("alignLeft")->trigger();
    EXPECT_EQ(doc.node(objects[1])->number("Left"), 0);
    w.surface()->select({objects[0]});
    w.action("delete")->trigger();
    EXPECT_EQ(doc.objects(data).size(), 1);
    const QByteArray edited = reports::writeTemplate(doc.report());
    EXPECT_TRUE(doc.isModified());
    // The alignments were pushed after the undone move to the title, so that move is gone from the
    // stack; undoing everything covers the grid drag, the two alignments and the delete.
    while (doc.undoStack()->canUndo())
        w.action("undo")->trigger();
    EXPECT_EQ(reports::writeTemplate(doc.report()), original);
    // Back at the opened bytes, the document no longer counts as modified.
    EXPECT_FALSE(doc.isModified());
    while (doc.undoStack()->canRedo())
        w.action("redo")->trigger();
    // Redoing everything reaches exactly the state written after the delete.
    EXPECT_EQ(reports::writeTemplate(doc.report()), edited);

    // A child band goes under the band chosen, which names it.
    w.surface()->select({data});
    w.action("band:TfrxChild")->trigger();
    const QList<NodePath> withChild = doc.bands(page);
    ASSERT_EQ(withChild.size(), 3);
    EXPECT_EQ(doc.node(withChild[2])->className, "TfrxChild");
    // The chosen band's Child attribute holds the new child band's Name.
    EXPECT_EQ(doc.node(data)->attribute("Child"), doc.node(withChild[2])->attribute("Name"));
    // Every band kind the engine prints can be added and removed again.
    for (const auto &c : reports::designer::bandClasses()) {
        const int before = int(doc.bands(page).size());
        w.action("band:" + c.className)->trigger();
        ASSERT_EQ(doc.bands(page).size(), before + 1) << c.className.toStdString();
    }
    reports::PreparedReport prepared;
    // An empty error means the engine printed a report holding every band kind.
    const QString error = printOverOneRow(doc, prepared);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // With every band selected, one delete removes them all.
    w.surface()->select(doc.bands(page));
    w.action("delete")->trigger();
    EXPECT_TRUE(doc.bands(page).isEmpty());
}

TEST(ReportDesigner, HandWrittenTemplatesRoundTripKeepingEveryAttribute)
{
    QTemporaryDir dir;
    for (const char *name :
         {"designer/kept.fr3", "designer/outside.fr3", "people.fr3", "qr.fr3", "search.fr3"}) {
        SCOPED_TRACE(name);
        DesignDocument doc;
        QString error;
        ASSERT_TRUE(doc.open(reporttest::fixture(name), &error)) << error.toStdString();
        const QString first = dir.path() + "/first.fr3", second = dir.path() + "/second.fr3";
        ASSERT_TRUE(doc.save(first, &error)) << error.toStdString();
        // Nothing lost: the tree read back is the tree of the hand-written file.
        reports::Template original, saved;
        ASSERT_TRUE(reports::loadTemplateFile(reporttest::fixture(name), original, &error));
        ASSERT_TRUE(reports::loadTemplateFile(first, saved, &error));
        // Comparing the two trees written out, not the file bytes, lets the first save reformat
        // the hand-written file as long as every node and attribute survives.
        EXPECT_EQ(reports::writeTemplate(saved), reports::writeTemplate(original));
        // And from the first save on the bytes stay the same.
        DesignDocument again;
        ASSERT_TRUE(again.open(first, &error));
        ASSERT_TRUE(again.save(second, &error));
        // Saving a file that was itself saved by the designer gives identical bytes.
        EXPECT_EQ(testsupport::readFile(second), testsupport::readFile(first));
    }
    const QByteArray bytes = testsupport::readFile(dir.path() + "/first.fr3");
    // Each fixture overwrites first.fr3 and second.fr3, so exactly two files means no save left a
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left
    Q_UNUSED(bytes);
}

TEST(ReportDesigner, ReadOnlyTemplateIsNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/locked.fr3";
    ASSERT_TRUE(QFile::copy(kept(), path));
    // Only read permission remains, so writing the file fails.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QByteArray before = testsupport::readFile(path);
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(path));
    // Changing PaperSize gives save() a modified document to write.
    w.document().setAttribute(w.document().pages().value(0), "PaperSize", "256");
    EXPECT_FALSE(w.save());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains("read-only")) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains("locked.fr3"));
    EXPECT_EQ(testsupport::readFile(path), before);
    // Hidden files are counted too, so a leftover temporary from the failed save would show as a
    // second file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A failed save leaves the changes marked unsaved.
    EXPECT_TRUE(w.document().isModified());
    // A damaged file opens with a message and leaves the report as it was.
    testsupport::writeFile(dir.path(), "bad.fr3", "<TfrxReport><TfrxReportPage></TfrxReport>");
    EXPECT_FALSE(w.openFile(dir.path() + "/bad.fr3"));
    EXPECT_TRUE(ui.messages.last().text.contains("bad.fr3"));
    // The document still names the read-only file it had open.
    EXPECT_EQ(w.document().fileName(), path);
}

TEST(ReportDesigner, TextEditorListsFieldsVariablesAndReportFunctions)
{
    // The editor gets the dataset name, its field names and the variables as name and value pairs.
    reports::designer::ExpressionEditor editor("Report", {"name"},
                                               {{" Components", ""}, {"edCompany", "'Acme'"}});
    QStringList parts;
    // Each item is inserted into an emptied text, so text() holds what that one item inserts;
    // items that insert nothing are skipped.
    for (QTreeWidgetItemIterator it(editor.items()); *it; ++it) {
        editor.setText(QString());
        editor.insert(*it);
        if (!editor.text().isEmpty())
            parts << editor.text();
    }
    // Fields are written as Report."name", variables in angle brackets, functions with empty
    // parentheses and aggregates over the band name.
    for (const char *part : {"[Report.\"name\"]", "[<edCompany>]", "[ToWords()]", "[ToWordsRu()]",
                             "[SQLExecute()]", "[Page#]", "[COUNT(MasterData1)]"})
        EXPECT_TRUE(parts.contains(part)) << part << ": " << parts.join(" ").toStdString();
}

TEST(ReportDesigner, OpensModallyWithTheProgramsFoldersAndVariables)
{
    QTemporaryDir dir;
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    reports::DesignerRequest request;
    request.openFolder = request.saveFolder = dir.path() + "/Report";
    request.variables = {{" Components", ""}, {"edCompany", "'Acme'"}};
    // Without a user nothing opens.
    rt.flags.Unattended = true;
    EXPECT_TRUE(reports::openReportDesigner(rt, request).isEmpty());
    rt.flags.Unattended = false;
    bool seen = false;
    // openReportDesigner blocks in a modal window, so the user's part runs from the event loop.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_TRUE(w->dataTree()->variableItem("edCompany"));
        w->action("band:TfrxMasterData")->trigger();
        // Queued before close: the file answer names new.fr3 in the save dialog and the Yes
        // answers the question to save.
        ui.fileAnswers << dir.path() + "/Report/new.fr3";
        ui.answers << platform::Yes; // save the changes on closing
        w->close();
    });
    QDir().mkpath(dir.path() + "/Report");
    const QString saved = reports::openReportDesigner(rt, request);
    EXPECT_TRUE(seen);
    EXPECT_EQ(saved, dir.path() + "/Report/new.fr3");
    ASSERT_FALSE(ui.dialogs.isEmpty());
    EXPECT_TRUE(ui.dialogs.last().contains(dir.path() + "/Report"));
    reports::Template t;
    QString error;
    ASSERT_TRUE(reports::loadTemplateFile(saved, t, &error));
    // Both request variables are written into the Variables node in order, so edCompany's value is
    // on the second child.
    const auto *vars = t.root.child("Variables");
    ASSERT_TRUE(vars);
    ASSERT_EQ(vars->children.size(), 2);
    EXPECT_EQ(vars->children[1].attribute("Value"), "'Acme'");
}

// A new report opens on its page: a white sheet of the paper's size with its margins, not
// an empty grey canvas; landscape turns the sheet.
TEST(ReportDesigner, OpensOnTheSheetOfItsPage)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    w.show();
    settle();
    // 96 pixels per inch over 25.4 mm per inch is about 3.78 pixels per mm, so A4's 210 mm is
    // about 794 pixels.
    const double mm = 96.0 / 25.4;
    EXPECT_NEAR(w.surface()->sheet().width(), 210 * mm, 0.5);
    EXPECT_NEAR(w.surface()->sheet().height(), 297 * mm, 0.5);
    // 190 of 210 mm printable leaves 20 mm of margins across the sheet.
    EXPECT_NEAR(w.surface()->printableArea().width(), 190 * mm, 0.5);
    // What the user sees: most of the surface is paper.
    const QImage shown = w.surface()->viewport()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    qsizetype white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += shown.pixelColor(x, y) == QColor(Qt::white);
    // More than half of the grabbed pixels pure white counts as the sheet filling the view.
    EXPECT_GT(white, qsizetype(shown.width()) * shown.height() / 2);
    w.document().setLandscape(w.surface()->page(), true);
    settle();
    // Landscape swaps the sheet's sides, so the width becomes the 297 mm side.
    EXPECT_NEAR(w.surface()->sheet().width(), 297 * mm, 0.5);
}

// The designer's preview exports to the PDF file the user names; it has no printer to offer.
TEST(ReportDesigner, PreviewExportsToTheChosenFile)
{
    QTemporaryDir dir;
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    w.show();
    w.action("band:TfrxReportTitle")->trigger();
    ui.fileAnswers = {dir.path() + "/title.pdf"};
    // printOffered starts true, so the test passes only if a Print action is found and is
    // disabled.
    bool exportOffered = false, printOffered = true;
    QTimer user;
    // A repeating zero-interval timer polls until the preview is the active modal widget, then
    // stops itself before acting.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<reports::ReportPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        user.stop();
        QAction *exportAction = nullptr;
        for (QAction *a : preview->findChildren<QAction *>()) {
            if (a->text() == "Print")
                printOffered = a->isEnabled();
            else if (a->text() == "Export to PDF")
                exportAction = a;
        }
        exportOffered = exportAction && exportAction->isEnabled();
        if (exportOffered)
            exportAction->trigger();
        // Rejecting the preview ends its modal loop, so w.preview() returns.
        preview->reject();
    });
    user.start(0);
    EXPECT_TRUE(w.preview());
    EXPECT_TRUE(exportOffered);
    EXPECT_FALSE(printOffered);
    EXPECT_TRUE(QFileInfo(dir.path() + "/title.pdf").size() > 0);
    ASSERT_FALSE(ui.messages.isEmpty());
    // After the export, the last message names the file written.
    EXPECT_TRUE(ui.messages.last().text.contains(dir.path() + "/title.pdf"));
}
