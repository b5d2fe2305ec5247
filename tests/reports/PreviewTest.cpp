#include "ReportTestSupport.h"

#include "reports/ReportPreview.h"

#include <QApplication>
#include <QKeyEvent>

using namespace reports;

namespace
{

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
    EXPECT_TRUE(preview.findNext("page 2"));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_TRUE(preview.findNext("Text of"));
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findNext("absent"));
    EXPECT_GT(preview.zoom(), 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&preview, &escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST(ReportPreview, FailedExportLeavesNoFile)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.path() + "/missing-folder/out.pdf";
    EXPECT_FALSE(exportPdf(threePages(), path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    PreparedReport empty;
    EXPECT_FALSE(exportPdf(empty, dir.path() + "/empty.pdf", &error));
    EXPECT_FALSE(QFile::exists(dir.path() + "/empty.pdf"));
}
