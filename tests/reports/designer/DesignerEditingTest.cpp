// The designer's editing beyond placing objects, driven through its widgets: pictures loaded
// from files and drawn, the clipboard, zoom, font and colour dialogs, the page's orientation,
// objects lying on the page itself, the report variables and dialog pages. Each edit is one
// undo step that gives the template back byte for byte.

#include "DesignerTestSupport.h"

#include "reports/PropData.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsScene>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace designertest;
using reports::designer::DesignDocument;
using reports::designer::ObjectInspector;

namespace
{

QString outside()
{
    return reporttest::fixture("designer/outside.fr3");
}

// Presses the dialog button in the inspector's row of an attribute.
bool pressInspectorButton(ObjectInspector *inspector, const QString &attribute)
{
    const int row = inspector->rowOf(attribute);
    auto *button = row < 0 ? nullptr : qobject_cast<QToolButton *>(inspector->cellWidget(row, 2));
    if (!button)
        return false;
    button->click();
    settle();
    return true;
}

// The colour the surface shows at a point of a band.
QColor shownAt(DesignerWindow &w, const NodePath &band, const QPointF &inBand)
{
    const QPointF at = w.surface()->bandOrigin(band) + inBand;
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    w.surface()->scene()->render(&p, QRectF(0, 0, 1, 1), QRectF(at, QSizeF(1, 1)));
    p.end();
    return image.pixelColor(0, 0);
}

// The darkest point the surface shows in a rectangle of a band.
int darkestIn(DesignerWindow &w, const NodePath &band, const QRectF &inBand)
{
    QImage image(inBand.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    w.surface()->scene()->render(&p, QRectF(QPointF(0, 0), inBand.size()),
                                 inBand.translated(w.surface()->bandOrigin(band)));
    p.end();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}

QByteArray bytes(const DesignDocument &doc)
{
    return reports::writeTemplate(doc.report());
}

void undoAll(DesignerWindow &w)
{
    while (w.document().undoStack()->canUndo())
        w.action("undo")->trigger();
}

} // namespace

TEST(ReportDesignerEditing, PicturesLoadFromFilesKeepTheTemplateFormatAndAreDrawn)
{
    // The writer gives the engine's own stream back for the picture of a hand-written file.
    reports::Template t;
    QString error;
    ASSERT_TRUE(reports::loadTemplateFile(outside(), t, &error)) << error.toStdString();
    const QString hex = t.root.children[2].children[0].children[0].attribute("Picture.PropData");
    ASSERT_FALSE(reports::pictureBytes(hex).isEmpty());
    EXPECT_EQ(reports::picturePropData(reports::pictureBytes(hex)), hex);

    QTemporaryDir dir;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    struct Case {
        const char *file;
        const char *format; // how it is written; null: not a picture
        const char *shown;  // what the inspector says of it
    };
    const Case cases[] = {
        {"red.png", "PNG", "(PNG picture, 40 × 20)"},
        {"red.jpg", "JPEG", "(JPEG picture, 40 × 20)"},
        {"red.bmp", "BMP", "(PNG picture, 40 × 20)"}, // kept as PNG
        {"notes.txt", nullptr, nullptr},
    };
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    w.show();
    w.action("band:TfrxReportTitle")->trigger();
    const NodePath band = w.document().bands(w.surface()->page()).value(0);
    const NodePath picture = placeWithTool(w, "object:TfrxPictureView", band, QPointF(10, 5));
    ASSERT_FALSE(picture.isEmpty());
    auto *inspector = w.inspector();
    ASSERT_GE(inspector->rowOf("Picture.PropData"), 0);
    EXPECT_EQ(inspector->item(inspector->rowOf("Picture.PropData"), 1)->text(), "(none)");
    const QByteArray empty = bytes(w.document());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.path() + "/" + c.file;
        if (c.format)
            ASSERT_TRUE(red.save(path, c.format));
        else
            testsupport::writeFile(dir.path(), c.file, "not a picture");
        ui.fileAnswers << path;
        const int steps = w.document().undoStack()->count();
        ASSERT_TRUE(pressInspectorButton(inspector, "Picture.PropData"));
        if (!c.format) {
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_TRUE(ui.messages.last().text.contains("notes.txt"));
            EXPECT_EQ(w.document().undoStack()->count(), steps);
            continue;
        }
        EXPECT_EQ(w.document().undoStack()->count(), steps + 1);
        EXPECT_EQ(inspector->item(inspector->rowOf("Picture.PropData"), 1)->text(),
                  QString::fromUtf8(c.shown));
        // The engine reads the picture the designer stored.
        reports::ReportModel model;
        ASSERT_TRUE(reports::buildReportModel(w.document().report(), model, &error));
        const QImage read = QImage::fromData(model.pages[0].bands[0].views[0].pictureData);
        EXPECT_EQ(read.size(), QSize(40, 20));
        // And the surface draws it: red inside the frame, kept to its proportions.
        const QColor middle = shownAt(w, band, QPointF(10 + 30, 5 + 10));
        EXPECT_GT(middle.red(), 200);
        EXPECT_LT(middle.green(), 60);
        EXPECT_NE(shownAt(w, band, QPointF(10 + 30, 5 + 60)), middle);
    }
    EXPECT_TRUE(ui.dialogs.last().startsWith("Load picture|" + dir.path()));
    // A QR code is drawn with its symbol: dark modules in its square.
    const NodePath qr = placeWithTool(w, "object:TfrxQRcode", band, QPointF(200, 5));
    ASSERT_FALSE(qr.isEmpty());
    const QRectF qrRect = DesignDocument::rectOf(*w.document().node(qr));
    EXPECT_LT(darkestIn(w, band, qrRect.adjusted(0, 0, 0, -qrRect.height() / 2)), 60);
    undoAll(w);
    w.action("redo")->trigger(); // the band
    w.action("redo")->trigger(); // the picture without its image
    EXPECT_EQ(bytes(w.document()), empty);
}

TEST(ReportDesignerEditing, BarcodesShowTheirBarsAndPrintWhatTheirTextGives)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    w.show();
    w.action("band:TfrxMasterData")->trigger();
    auto &doc = w.document();
    const NodePath band = doc.bands(w.surface()->page()).value(0);
    const NodePath bar = placeWithTool(w, "object:TfrxBarCodeView", band, QPointF(10, 0));
    ASSERT_FALSE(bar.isEmpty());
    // Drawn with the bars of its sample text.
    const QRectF r = DesignDocument::rectOf(*doc.node(bar));
    EXPECT_LT(darkestIn(w, band, QRectF(r.left(), r.top(), 40, 4)), 60);
    // Given a field, it prints the bars of the field's value with the value under them; the
    // surface keeps showing bars of a sample while the text is an expression.
    doc.setAttribute(bar, "Text", "[Report.\"name\"]");
    settle();
    EXPECT_LT(darkestIn(w, band, QRectF(r.left(), r.top(), 40, 4)), 60);
    reports::PreparedReport prepared;
    const QString error = printOverOneRow(doc, prepared);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(prepared.pages.isEmpty());
    int bars = 0;
    bool value = false;
    for (const reports::DrawItem &item : prepared.pages[0].items) {
        bars += item.kind == reports::DrawItem::Rect && item.fill == QColor(Qt::black);
        value = value || (item.kind == reports::DrawItem::Text && item.text == "Ann");
    }
    EXPECT_GT(bars, 5);
    EXPECT_TRUE(value);
}

TEST(ReportDesignerEditing, CopyCutAndPasteWithinAndAcrossBands)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    w.show();
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    const NodePath page = doc.pages().value(0);
    const NodePath title = doc.bands(page).value(0), data = doc.bands(page).value(1);
    const NodePath name = doc.objects(data).value(0);

    // Copied: the clipboard holds the object as template XML, every attribute with it.
    w.surface()->select({name});
    w.action("copy")->trigger();
    EXPECT_TRUE(ui.clipboard.contains("<TfrxMemoView Name=\"Name\""));
    EXPECT_TRUE(ui.clipboard.contains("Unknown.Deep.Prop=\"1\""));
    // Pasted into its own band under a free name, and onto the title band chosen.
    w.action("paste")->trigger();
    ASSERT_EQ(doc.objects(data).size(), 3);
    const reports::TemplateNode *copy = doc.node(doc.objects(data)[2]);
    EXPECT_NE(copy->attribute("Name"), "Name");
    EXPECT_EQ(copy->attribute("Text"), doc.node(name)->attribute("Text"));
    EXPECT_EQ(copy->attribute("GapX"), "6,6E-7");
    EXPECT_EQ(w.surface()->selection(), QList<NodePath>{doc.objects(data)[2]});
    w.surface()->select({title});
    w.action("paste")->trigger();
    ASSERT_EQ(doc.objects(title).size(), 2);
    // Kept inside the shorter band.
    const reports::TemplateNode *onTitle = doc.node(doc.objects(title)[1]);
    EXPECT_LE(onTitle->number("Top") + onTitle->number("Height"),
              doc.node(title)->number("Height") + 0.001);

    // Cut from one band, pasted into the other: it keeps its name, now free again.
    w.surface()->select({doc.objects(data)[1]});
    w.action("cut")->trigger();
    EXPECT_EQ(doc.objects(data).size(), 2);
    EXPECT_TRUE(ui.clipboard.contains("Name=\"Amount\""));
    w.surface()->select({title});
    w.action("paste")->trigger();
    EXPECT_EQ(doc.node(doc.objects(title).last())->attribute("Name"), "Amount");

    // Text that is no template, or objects a dialog page cannot hold, paste nothing.
    const int steps = doc.undoStack()->count();
    ui.clipboard = "<TfrxReport><TfrxMemoView";
    w.action("paste")->trigger();
    ui.clipboard = "plain words";
    w.action("paste")->trigger();
    EXPECT_TRUE(doc.pasteObjects(doc.copyObjects({name}), doc.pages().value(1)).isEmpty());
    EXPECT_EQ(doc.undoStack()->count(), steps);

    undoAll(w);
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, BandsAreCopiedAndCutWithTheirObjects)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    w.show();
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    const NodePath page = doc.pages().value(0);
    const NodePath data = doc.bands(page).value(1);
    ASSERT_EQ(doc.node(data)->attribute("Name"), "MasterData1");

    // The band chosen goes to the clipboard with its objects and comes back as a second band
    // of its kind under it, every name in it a free one.
    w.surface()->select({data});
    w.action("copy")->trigger();
    w.action("paste")->trigger();
    const QList<NodePath> bands = doc.bands(page);
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(w.surface()->selection(), QList<NodePath>{bands[2]});
    const reports::TemplateNode *copy = doc.node(bands[2]);
    EXPECT_EQ(copy->attribute("Name"), "MasterData2");
    EXPECT_EQ(copy->attribute("DataSetName"), "Report");
    EXPECT_GE(copy->number("Top"),
              doc.node(data)->number("Top") + doc.node(data)->number("Height"));
    QStringList names;
    for (const NodePath &o : doc.objects(bands[2]))
        names << doc.node(o)->attribute("Name");
    EXPECT_EQ(names, QStringList({"Name1", "Amount1"}));
    EXPECT_EQ(doc.node(doc.objects(bands[2])[0])->attribute("Unknown.Deep.Prop"), "1");
    // Both bands print each row.
    reports::PreparedReport prepared;
    const QString error = printOverOneRow(doc, prepared);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    int anns = 0;
    for (const reports::DrawItem &item : prepared.pages.value(0).items)
        anns += item.kind == reports::DrawItem::Text && item.text.startsWith("Ann");
    EXPECT_EQ(anns, 2);

    // Cut, the band and its objects go in one step; pasted, it comes back whole.
    w.surface()->select({bands[2]});
    w.action("cut")->trigger();
    EXPECT_EQ(doc.bands(page).size(), 2);
    w.action("undo")->trigger();
    w.action("undo")->trigger();
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, ZoomFromTheBoxAndTheWheel)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    w.show();
    auto *box = w.zoomBox();
    auto typed = [&](const QString &text) {
        box->lineEdit()->setText(text);
        emit box->lineEdit()->editingFinished();
    };
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPoint at(50, 50);
        QWheelEvent e(at, w.surface()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.surface()->viewport(), &e);
    };
    struct Step {
        std::function<void()> act;
        double zoom;
        const char *shown;
    };
    const Step steps[] = {
        {[&] { typed("250%"); }, 2.5, "250%"},
        {[&] { wheel(120, Qt::ControlModifier); }, 3, "300%"},
        {[&] { wheel(120, Qt::NoModifier); }, 3, "300%"}, // scrolls only
        {[&] { typed("1000"); }, 4, "400%"},              // brought into the range
        {[&] { wheel(120, Qt::ControlModifier); }, 4, "400%"},
        {[&] { wheel(-120, Qt::ControlModifier); }, 3, "300%"},
        {[&] { typed("10 %"); }, 0.5, "50%"},
        {[&] { typed("many"); }, 0.5, "50%"},
        {[&] { box->setCurrentIndex(2), emit box->textActivated(box->currentText()); }, 1, "100%"},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_DOUBLE_EQ(w.surface()->zoom(), s.zoom) << s.shown;
        EXPECT_DOUBLE_EQ(w.surface()->transform().m11(), s.zoom);
        EXPECT_EQ(box->currentText(), s.shown);
    }
    // Objects are still found where they are drawn at another scale.
    typed("200%");
    const NodePath data = w.document().bands(w.document().pages()[0])[1];
    const NodePath amount = w.document().objects(data)[1];
    w.surface()->centerOn(w.surface()->bandOrigin(data) + QPointF(410, 8));
    const QPoint at = w.surface()->mapFromScene(w.surface()->bandOrigin(data) + QPointF(410, 8));
    w.surface()->select({});
    mouse(w.surface()->viewport(), QEvent::MouseButtonPress, at);
    mouse(w.surface()->viewport(), QEvent::MouseButtonRelease, at);
    settle();
    EXPECT_EQ(w.surface()->selection(), QList<NodePath>{amount});
    EXPECT_FALSE(w.document().isModified());
}

TEST(ReportDesignerEditing, FontAndColourDialogsOfTheInspector)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    const NodePath data = doc.bands(doc.pages()[0])[1];
    const NodePath name = doc.objects(data)[0];
    w.surface()->select({name});
    auto *inspector = w.inspector();

    // Cancelled: nothing changes.
    ASSERT_TRUE(pressInspectorButton(inspector, "Font.Height"));
    EXPECT_TRUE(ui.dialogs.last().startsWith("Font|Arial"));
    EXPECT_FALSE(doc.isModified());

    QFont serif("DejaVu Serif");
    serif.setPointSize(12);
    serif.setBold(true);
    serif.setItalic(true);
    ui.fontAnswers << serif;
    ASSERT_TRUE(pressInspectorButton(inspector, "Font.Height"));
    const reports::TemplateNode *memo = doc.node(name);
    EXPECT_EQ(memo->attribute("Font.Name"), "DejaVu Serif");
    EXPECT_EQ(memo->attribute("Font.Height"), "-16"); // 12 points at 96 dots per inch
    EXPECT_EQ(memo->attribute("Font.Style"), "3");
    EXPECT_EQ(memo->attribute("Font.Charset"), "204");
    EXPECT_EQ(doc.undoStack()->count(), 1);

    // A colour the memo had no attribute for yet: typed into the last row, then chosen.
    const int last = inspector->rowCount() - 1;
    inspector->item(last, 0)->setText("Fill.BackColor");
    inspector->item(last, 1)->setText("16777215");
    settle();
    ui.colorAnswers << QColor(0x12, 0x34, 0x56);
    ASSERT_TRUE(pressInspectorButton(inspector, "Fill.BackColor"));
    EXPECT_EQ(doc.node(name)->attribute("Fill.BackColor"), QString::number(0x563412));
    EXPECT_TRUE(ui.dialogs.last().startsWith("Fill.BackColor|#ffffff"));
    reports::ReportModel model;
    QString error;
    ASSERT_TRUE(reports::buildReportModel(doc.report(), model, &error));
    const auto &view = model.pages[0].bands[1].views[0];
    EXPECT_EQ(view.fill, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(view.font.family(), "DejaVu Serif");
    EXPECT_TRUE(view.font.bold() && view.font.italic());

    undoAll(w);
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, NamedChoicesArePickedFromAList)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    w.show();
    auto &doc = w.document();
    const NodePath data = doc.bands(doc.pages().value(0)).value(1);
    const NodePath amount = doc.objects(data).value(1);
    ASSERT_EQ(doc.node(amount)->attribute("Name"), "Amount");
    w.surface()->select({amount});
    settle();
    ObjectInspector *inspector = w.inspector();
    const int row = inspector->rowOf("HAlign");
    ASSERT_GE(row, 0);
    inspector->editItem(inspector->item(row, 1));
    auto *box = inspector->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    EXPECT_EQ(choices, QStringList({"haLeft", "haCenter", "haRight", "haBlock"}));
    EXPECT_EQ(box->currentText(), "haRight");
    // Picked and confirmed: the template takes it in one step.
    const int steps = doc.undoStack()->count();
    box->setCurrentText("haCenter");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    settle();
    EXPECT_EQ(doc.node(amount)->attribute("HAlign"), "haCenter");
    EXPECT_EQ(doc.undoStack()->count(), steps + 1);
    // Free text is typed as before.
    inspector->editItem(inspector->item(inspector->rowOf("Name"), 1));
    EXPECT_EQ(inspector->findChild<QComboBox *>(), nullptr);
}

TEST(ReportDesignerEditing, OrientationSwapsThePaperAndKeepsTheObjects)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    const NodePath page = doc.pages()[0];
    const NodePath data = doc.bands(page)[1];
    const QByteArray objects = reports::writeTemplate({*doc.node(doc.objects(data)[0]), {}});
    EXPECT_EQ(w.orientation()->currentIndex(), 0);

    emit w.orientation()->activated(1);
    EXPECT_EQ(doc.node(page)->attribute("PaperWidth"), "297");
    EXPECT_EQ(doc.node(page)->attribute("PaperHeight"), "210");
    EXPECT_EQ(doc.node(page)->attribute("Orientation"), "poLandscape");
    EXPECT_NEAR(doc.node(data)->number("Width"), 277 * reports::pixelsPerMm, 0.01);
    EXPECT_EQ(reports::writeTemplate({*doc.node(doc.objects(data)[0]), {}}), objects);
    EXPECT_EQ(w.orientation()->currentIndex(), 1);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    // Another paper keeps the orientation.
    emit w.paperSizes()->activated(1); // A3
    EXPECT_EQ(doc.node(page)->attribute("PaperWidth"), "420");
    EXPECT_EQ(doc.node(page)->attribute("PaperHeight"), "297");
    // The engine prints a wide page.
    reports::ReportModel model;
    QString error;
    ASSERT_TRUE(reports::buildReportModel(doc.report(), model, &error));
    EXPECT_TRUE(model.pages[0].landscape);
    emit w.orientation()->activated(0);
    EXPECT_EQ(doc.node(page)->attribute("PaperWidth"), "297");
    EXPECT_EQ(doc.node(page)->attribute("Orientation"), "poPortrait");

    undoAll(w);
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, ObjectsOnThePageItselfAreShownAndChosen)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(outside()));
    w.show();
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    const NodePath page = doc.pages()[0];
    const QList<NodePath> onPage = doc.objects(page);
    ASSERT_EQ(onPage.size(), 1);
    // In the tree of bands and objects, under the page.
    bool listed = false;
    for (QTreeWidgetItemIterator it(w.bandTree()); *it; ++it)
        listed |= (*it)->text(0) == "Stamp";
    EXPECT_TRUE(listed);

    // Drawn where the page says (its red text), chosen with a click, moved by a drag: it
    // stays on the page although it lies over the title band.
    const QPointF origin = w.surface()->pageOrigin();
    w.surface()->centerOn(origin + QPointF(650, 12));
    const QPoint at = w.surface()->mapFromScene(origin + QPointF(700, 12));
    mouse(w.surface()->viewport(), QEvent::MouseButtonPress, at);
    mouse(w.surface()->viewport(), QEvent::MouseButtonRelease, at);
    settle();
    ASSERT_EQ(w.surface()->selection(), onPage);
    EXPECT_EQ(w.inspector()->item(w.inspector()->rowOf("Name"), 1)->text(), "Stamp");
    mouse(w.surface()->viewport(), QEvent::MouseButtonPress, at);
    mouse(w.surface()->viewport(), QEvent::MouseMove, at + QPoint(-5, 5));
    mouse(w.surface()->viewport(), QEvent::MouseMove, at + QPoint(-100, 30));
    mouse(w.surface()->viewport(), QEvent::MouseButtonRelease, at + QPoint(-100, 30));
    settle();
    ASSERT_EQ(doc.objects(page).size(), 1);
    EXPECT_LT(doc.node(onPage[0])->number("Left"), 566);
    EXPECT_EQ(doc.objects(doc.bands(page)[0]).size(), 2);
    // Copied, pasted and deleted like any object.
    w.surface()->select(onPage);
    w.action("copy")->trigger();
    w.action("delete")->trigger();
    EXPECT_TRUE(doc.objects(page).isEmpty());
    w.surface()->select({});
    w.action("paste")->trigger(); // nothing chosen: onto the first band
    EXPECT_EQ(doc.objects(doc.bands(page)[0]).size(), 3);
    undoAll(w);
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, VariablesAddedRenamedAndDeletedPrint)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    ASSERT_TRUE(w.openFile(kept()));
    auto &doc = w.document();
    const QByteArray original = bytes(doc);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *editor =
            qobject_cast<reports::designer::VariablesEditor *>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        seen = true;
        auto *table = editor->table();
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->item(1, 0)->text(), "Who");
        table->item(1, 0)->setText("Whom"); // renamed, the value kept
        table->setCurrentCell(1, 0);
        editor->findChild<QPushButton *>("add")->click();
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(2, 0)->text(), "Variable1");
        table->item(2, 0)->setText("Total");
        table->item(2, 1)->setText("2 + 3");
        editor->findChild<QPushButton *>("add")->click();
        table->item(3, 1)->setText("'gone'");
        editor->findChild<QPushButton *>("delete")->click(); // the one just added
        editor->findChild<QPushButton *>("category")->click();
        table->item(4 - 1, 0)->setText(" Totals");
        editor->accept();
    });
    w.action("variables")->trigger();
    ASSERT_TRUE(seen);
    const QList<reports::ReportVariable> vars = doc.variables();
    ASSERT_EQ(vars.size(), 4);
    EXPECT_EQ(vars[1].name, "Whom");
    EXPECT_EQ(vars[1].value, "'all'");
    EXPECT_EQ(vars[2].name, "Total");
    EXPECT_EQ(vars[2].value, "2 + 3");
    EXPECT_TRUE(vars[3].isCategory());
    EXPECT_EQ(doc.undoStack()->count(), 1);
    // The title that printed the renamed variable prints it under its new name.
    EXPECT_EQ(doc.node(doc.objects(doc.bands(doc.pages()[0])[0])[0])->attribute("Text"),
              "People of [<Whom>]");
    // The data tree lists them, and the engine prints them.
    EXPECT_TRUE(w.dataTree()->variableItem("Total"));
    EXPECT_FALSE(w.dataTree()->variableItem("Who"));
    doc.setAttribute(doc.objects(doc.bands(doc.pages()[0])[0])[0], "Text", "[<Whom>] [<Total>]");
    reports::PreparedReport prepared;
    const QString error = printOverOneRow(doc, prepared);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(reports::pageTexts(prepared.pages[0]).contains("all 5"))
        << reports::pageTexts(prepared.pages[0]).join("|").toStdString();

    // Cancelled: no step.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    w.action("variables")->trigger();
    EXPECT_EQ(doc.undoStack()->count(), 2);
    undoAll(w);
    EXPECT_EQ(bytes(doc), original);
}

TEST(ReportDesignerEditing, DialogPagesHoldControlsTheEngineShows)
{
    platform::RecordingUiServices ui;
    DesignerWindow w(ui);
    w.show();
    auto &doc = w.document();
    const QByteArray empty = bytes(doc);
    w.action("addDialogPage")->trigger();
    const NodePath dialog = w.surface()->page();
    ASSERT_TRUE(doc.isDialogPage(dialog));
    EXPECT_EQ(w.pageList()->count(), 2);
    // Report objects and bands are for report pages, controls for dialogs.
    EXPECT_FALSE(w.action("object:TfrxMemoView")->isEnabled());
    EXPECT_FALSE(w.action("band:TfrxMasterData")->isEnabled());
    EXPECT_TRUE(w.action("control:TfrxEditControl")->isEnabled());

    const NodePath label = placeWithTool(w, "control:TfrxLabelControl", dialog, QPointF(10, 10));
    const NodePath edit = placeWithTool(w, "control:TfrxEditControl", dialog, QPointF(90, 10));
    const NodePath check = placeWithTool(w, "control:TfrxCheckBoxControl", dialog, QPointF(10, 50));
    const NodePath button =
        placeWithTool(w, "control:TfrxButtonControl", dialog, QPointF(200, 150));
    for (const NodePath &p : {label, edit, check, button})
        ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(doc.node(edit)->attribute("Name"), "Edit1");
    // Edited in the inspector like any object.
    w.surface()->select({label});
    auto *inspector = w.inspector();
    inspector->item(inspector->rowOf("Caption"), 1)->setText("Company:");
    w.surface()->select({edit});
    inspector->item(inspector->rowOf("Text"), 1)->setText("Acme");
    settle();
    // The label's caption is drawn on the dialog.
    EXPECT_LT(darkestIn(w, dialog, QRectF(10, 10, 50, 14)), 100);

    // The engine reads the dialog with its controls.
    reports::ReportModel model;
    QString error;
    ASSERT_TRUE(reports::buildReportModel(doc.report(), model, &error)) << error.toStdString();
    ASSERT_EQ(model.dialogs.size(), 1);
    const auto &controls = model.dialogs[0].controls;
    ASSERT_EQ(controls.size(), 4);
    EXPECT_EQ(controls[0].kind, reports::DialogControlKind::Label);
    EXPECT_EQ(controls[0].caption, "Company:");
    EXPECT_EQ(controls[1].kind, reports::DialogControlKind::Edit);
    EXPECT_EQ(controls[1].text, "Acme");
    EXPECT_EQ(controls[2].kind, reports::DialogControlKind::CheckBox);
    EXPECT_EQ(controls[3].kind, reports::DialogControlKind::Button);
    EXPECT_EQ(controls[3].modalResult, 1);

    // The report page is still there to design; its tools come back.
    w.pageList()->setCurrentRow(1);
    EXPECT_FALSE(doc.isDialogPage(w.surface()->page()));
    EXPECT_TRUE(w.action("object:TfrxMemoView")->isEnabled());
    EXPECT_FALSE(w.action("control:TfrxEditControl")->isEnabled());
    // Previewed from the designer: the dialog is asked first, and what is entered there prints.
    struct Answering : reports::ReportServices {
        QStringList asked;
        bool askDialog(const reports::DialogPageModel &page,
                       const QList<reports::ReportComponent *> &controls,
                       const std::function<void(reports::ReportComponent *)> &) override
        {
            asked << page.name + ":" + QString::number(controls.size());
            for (reports::ReportComponent *c : controls)
                if (c->className == "TfrxEditControl")
                    c->text = "Zeta";
            return true;
        }
    } services;
    const NodePath title = doc.addBand(doc.pages()[1], "TfrxReportTitle");
    doc.addObject(title, "TfrxMemoView", QRectF(0, 0, 200, 20), {{"Text", "Firm: [Edit1.Text]"}});
    w.setServices(&services);
    w.showPreviewWindow = false;
    QStringList printed;
    w.previewPrepared = [&](const reports::PreparedReport &p) {
        printed = reports::pageTexts(p.pages.value(0));
    };
    w.action("preview")->trigger();
    EXPECT_EQ(services.asked, QStringList{doc.node(dialog)->attribute("Name") + ":4"});
    EXPECT_TRUE(printed.contains("Firm: Zeta")) << printed.join("|").toStdString();

    // The only report page stays; the dialog page can go.
    w.action("removePage")->trigger();
    EXPECT_EQ(doc.pages().size(), 2);
    w.pageList()->setCurrentRow(0);
    w.action("removePage")->trigger();
    ASSERT_EQ(doc.pages().size(), 1);
    EXPECT_FALSE(doc.isDialogPage(doc.pages()[0]));
    undoAll(w);
    EXPECT_EQ(bytes(doc), empty);
}

// Older templates keep their variables and data sets in the root's binary data. Edited
// variables are written as an element; the data sets stay in the blob and are still read.
TEST(ReportDesignerEditing, VariablesOfOlderTemplatesAreEditedWithoutLosingTheDataSets)
{
    DesignDocument doc;
    QString error;
    ASSERT_TRUE(doc.open(reporttest::fixture("designer/old-propdata.fr3"), &error))
        << error.toStdString();
    QList<reports::ReportVariable> vars = doc.variables();
    ASSERT_EQ(vars.size(), 2);
    EXPECT_EQ(vars[1].name, "Heading");
    vars[1].value = "'Firms'";
    vars.append(reports::ReportVariable{"Extra", "1"});
    doc.changeVariables(vars);
    reports::ReportModel model;
    ASSERT_TRUE(reports::buildReportModel(doc.report(), model, &error)) << error.toStdString();
    EXPECT_EQ(model.dataSetNames, QStringList{"Main"});
    ASSERT_EQ(model.variables.size(), 3);
    reports::ReportEngine engine(model, nullptr);
    reports::PreparedReport prepared;
    ASSERT_TRUE(engine.prepare(prepared, &error)) << error.toStdString();
    EXPECT_EQ(reports::pageTexts(prepared.pages[0]), QStringList{"Firms"});
}
