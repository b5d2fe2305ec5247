// A list report over 10,000 rows prepared and written to PDF, against wkhtmltopdf printing
// the same rows as an HTML table, both measured in the same run; also the time until the
// first page is ready and the peak memory of the report.
#include "ListReport.h"
#include "reports/PdfExport.h"
#include "reports/ReportEngine.h"
#include "reports/Template.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // The offscreen platform is chosen before QApplication exists, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    if (!benchreports::createCustomers(db, dir.path() + "/bench.db", rows))
        return 1;
    // The HTML table is built before the timer starts, so its text building is not counted;
    // amounts get two decimals, e.g. row 3 gives 9.75.
    QString html = "<html><head><meta charset='utf-8'><style>body{font-family:Arial;font-size:"
                   "10pt} td{padding:2px}</style></head><body><table width='100%'>";
    for (int i = 1; i <= rows; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align='right'>%3</td></tr>")
                    .arg(i)
                    .arg(benchreports::customerName(i))
                    .arg(benchreports::customerAmount(i), 0, 'f', 2);
    html += "</table></body></html>";

    // The timer covers loading the template and rows, preparing and writing the PDF, so prepareMs
    // includes loading.
    QElapsedTimer timer;
    timer.start();
    reports::Template t;
    reports::ReportModel model;
    reports::ReportData data;
    QString error;
    if (!benchreports::loadListReport(db, t, model, data, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    reports::ReportEngine engine(model, &data);
    qint64 firstPage = -1;
    // Called as each page is finished; the time is noted when page 1 is done, and true is returned
    // for every page. firstPage stays -1 if no page 1 is reported.
    engine.pageFinished = [&](const reports::PreparedReport &, int page) {
        if (page == 1)
            firstPage = timer.elapsed();
        return true;
    };
    reports::PreparedReport prepared;
    if (!engine.prepare(prepared, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 prepareMs = timer.elapsed();
    if (!reports::exportPdf(prepared, dir.path() + "/report.pdf", &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 ourMs = timer.elapsed();
    // Usage is read before wkhtmltopdf runs, and RUSAGE_SELF covers only this process, so the
    // child's memory is not in the peak; ru_maxrss is in kilobytes on Linux, hence the division to
    // MB.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);

    QFile h(dir.path() + "/list.html");
    h.open(QIODevice::WriteOnly);
    h.write(html.toUtf8());
    h.close();
    // Restarted after the HTML file is written, so wkMs is only the external program's run.
    timer.restart();
    QProcess w;
    w.start("wkhtmltopdf", {"--quiet", "-s", "A4", h.fileName(), dir.path() + "/wk.pdf"});
    w.waitForFinished(600000);
    // A timeout after ten minutes, a failed start or a nonzero exit gives -1, and the ratio line
    // is then skipped.
    const qint64 wkMs = w.exitCode() == 0 ? timer.elapsed() : -1;

    printf("rows %d, pages %d\n", rows, int(prepared.pages.size()));
    printf("first page ready  %6lld ms (goal 300)\n", (long long)firstPage);
    printf("prepare           %6lld ms\n", (long long)prepareMs);
    printf("prepare + PDF     %6lld ms\n", (long long)ourMs);
    printf("wkhtmltopdf       %6lld ms\n", (long long)wkMs);
    if (wkMs > 0)
        printf("ratio             %6.2f (goal <= 1)\n", double(ourMs) / double(wkMs));
    printf("peak memory       %6ld MB (goal 300)\n", usage.ru_maxrss / 1024);
    return 0;
}
