/*
 * Drives ReportPreview over a three-page report built in memory: it checks page navigation and its
 * clamping, text search across pages, zoom, closing with Escape, and fitting the page to the width
 * of the window. It also checks that a failed PDF export leaves no file behind.
 */
#include "ReportTestSupport.h"

#include "reports/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>

using namespace reports;

namespace
{

// Each page holds a single text item, "Text of page N", so a search for "page 2" can match only
// page index 1.
PreparedReport threePages()
{
    PreparedReport report;
    for (int p = 1; p <= 3; ++p) {
        PreparedPage page;
        page.size = QSizeF(793.7, 1122.5);
        DrawItem text;
        text.kind = DrawItem::Text;
        text.rect = QRectF(40, 40, 400, 20);
        text.text = QStringLiteral("Text of page %1").arg(p);
        text.color = Qt::black;
        page.items << text;
        report.pages << page;
    }
    return report;
}

} // namespace

TEST(ReportPreview, NavigatesFindsZoomsAndClosesWithEscape)
{
    ReportPreview preview;
    preview.setReport(threePages(), true);
    preview.show();
    EXPECT_EQ(preview.currentPage(), 0);
    preview.showPage(2);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.showPage(7); // past the end: the last page
    EXPECT_EQ(preview.currentPage(), 2);
    preview.showPage(0);
    // The search starts after the current page: from page 0, "page 2" lands on index 1, and the
    // next "Text of" lands on index 2.
    EXPECT_TRUE(preview.findNext("page 2"));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_TRUE(preview.findNext("Text of"));
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findNext("absent"));
    EXPECT_GT(preview.zoom(), 0);
    // Escape sent as a key press hides the preview.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&preview, &escape);
    EXPECT_FALSE(preview.isVisible());
}

// The page opens as wide as the window's room for it, once the window has its size, and
// follows the window when it changes size; a zoom the user chose stays.
TEST(ReportPreview, ThePageFillsTheWidthOfTheWindow)
{
    ReportPreview preview;
    preview.setReport(threePages(), true); // as the first page comes, before the window shows
    preview.resize(900, 700);
    preview.show();
    QApplication::processEvents();
    const auto *scroll = preview.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll && scroll->widget());
    for (int width : {900, 600}) {
        SCOPED_TRACE(width);
        preview.resize(width, 700);
        QApplication::processEvents();
        // The page widget must fill the viewport's width to within 8 pixels, both at 900 and after
        // shrinking to 600.
        const int room = scroll->viewport()->width();
        EXPECT_GT(room, width - 60);
        EXPECT_LE(scroll->widget()->width(), room);
        EXPECT_GE(scroll->widget()->width(), room - 8);
    }
    // Zoom in multiplies the zoom by 1.25. After that the user's zoom must survive a resize
    // instead of being fitted to the width again.
    const double chosen = preview.zoom() * 1.25;
    for (QAction *a : preview.findChildren<QAction *>())
        if (a->text() == "Zoom in")
            a->trigger();
    preview.resize(800, 700);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview.zoom(), chosen);
}

TEST(ReportPreview, FailedExportLeavesNoFile)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.path() + "/missing-folder/out.pdf";
    // Exporting into a folder that does not exist fails with the path in the message and creates
    // no file. A report with no pages fails the same way.
    EXPECT_FALSE(exportPdf(threePages(), path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    PreparedReport empty;
    EXPECT_FALSE(exportPdf(empty, dir.path() + "/empty.pdf", &error));
    EXPECT_FALSE(QFile::exists(dir.path() + "/empty.pdf"));
}
