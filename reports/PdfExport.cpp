/*
 * Writes a prepared report to a PDF file through an AtomicFile: a QPdfWriter on the file's device,
 * one painter for all pages, and renderPage doing the drawing. The file is committed only after
 * the painter has ended and the writer has gone out of scope. Any earlier failure returns without
 * a commit.
 */
#include "reports/PdfExport.h"

#include "store/AtomicFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace reports
{

namespace
{

QPageSize pageSizeOf(const PreparedPage &page)
{
    // Page sizes are in pixels at 96 per inch, so each pixel is 25.4/96 mm and 794 px gives about
    // 210.1 mm. ExactMatch keeps that size rather than snapping to a near standard one.
    const QSizeF mm = page.size * (25.4 / 96.0);
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

bool exportPdf(const PreparedReport &report, const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("PDF file %1: %2").arg(path, why);
        return false;
    };
    if (report.pages.isEmpty())
        return fail(QStringLiteral("the report has no pages"));
    platform::AtomicFile file(path);
    QString reason;
    if (!file.open(&reason))
        return fail(reason);
    {
        QPdfWriter writer(&file.file());
        // At 96 dpi, painter units are the pixels renderPage expects.
        writer.setResolution(96);
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("Orvane"));
        // The first page's layout is set before painting begins, and each later one just before
        // newPage, so every page takes its own size.
        writer.setPageLayout(QPageLayout(pageSizeOf(report.pages.first()), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("the PDF writer could not start"));
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(QPageLayout(pageSizeOf(report.pages[i]), QPageLayout::Portrait,
                                                 QMarginsF(0, 0, 0, 0)));
                if (!writer.newPage())
                    return fail(QStringLiteral("a new page could not be started"));
            }
            renderPage(painter, report.pages[i]);
        }
        painter.end();
    }
    if (!file.commit(&reason))
        return fail(reason);
    return true;
}

} // namespace reports
