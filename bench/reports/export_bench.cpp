// The 10,000-row list report exported to each format, and a grid of 100,000 rows by 8 columns
// copied into a workbook, against the time it takes to write the same report as PDF in the
// same run.
//   export_bench [rows] [grid rows]
#include "ListReport.h"
#include "reports/PdfExport.h"
#include "reports/ReportEngine.h"
#include "reports/Template.h"
#include "reports/export/ReportExports.h"

#ifdef QUORLIN_BENCH_GRID
#include "actions/GridToSpreadsheet.h"
#include "controls/dbStringGridEx.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace
{

// Processor time of the whole process in milliseconds, all threads together, e.g. 2 s and
// 350,000,000 ns give 2350.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 lastCpu = 0; // processor time of the last timed work, which a busy machine stretches less

// Returns the wall-clock milliseconds of work, or -1 when work returns false; lastCpu is set only
// on success, so after a failure it still holds the previous run's value.
qint64 timed(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = cpuMs();
    if (!work())
        return -1;
    lastCpu = cpuMs() - cpu;
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    const int gridRows = argc > 2 ? atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    if (!benchreports::createCustomers(db, dir.path() + "/bench.db", rows))
        return 1;
    reports::Template t;
    reports::ReportModel model;
    reports::ReportData data;
    QString error;
    if (!benchreports::loadListReport(db, t, model, data, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    reports::ReportEngine engine(model, &data);
    reports::PreparedReport prepared;
    if (!engine.prepare(prepared, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int pages = int(prepared.pages.size());
    printf("rows %d, pages %d\n", rows, pages);
    // PDF is written first; every later line divides its time by this one.
    const qint64 pdf =
        timed([&] { return reports::exportPdf(prepared, dir.path() + "/r.pdf", &error); });
    printf("%-6s %7lld ms (cpu %5lld)  (reference)\n", "PDF", (long long)pdf, (long long)lastCpu);
    // Pairs a printed name with the export kind and the goal text shown after its result; an empty
    // goal prints nothing.
    struct Format {
        const char *name;
        reports::OpenIn kind;
        const char *goal;
    };
    const Format formats[] = {
        {"XLSX", reports::OpenIn::Excel, "goal <= 3000 ms"},
        {"HTML", reports::OpenIn::Html, "goal <= 3000 ms"},
        {"RTF", reports::OpenIn::Word, ""},
        {"ODT", reports::OpenIn::Odt, ""},
        {"ODS", reports::OpenIn::Ods, ""},
    };
    for (const Format &f : formats) {
        // Each format writes r plus its own extension in the temporary folder.
        const QString path = dir.path() + "/r" + reports::exportExtension(f.kind);
        const qint64 ms =
            timed([&] { return reports::exportReport(prepared, f.kind, path, {}, &error); });
        // A failed export prints its error but its line is still printed, with -1 ms and the size
        // of whatever file exists at path.
        if (ms < 0)
            fprintf(stderr, "%s: %s\n", f.name, qPrintable(error));
        // The ratio is 0 when the PDF time is not positive, e.g. a failed PDF at -1 ms.
        printf("%-6s %7lld ms (cpu %5lld)  %5.2f x PDF  %8lld KB  %s\n", f.name, (long long)ms,
               (long long)lastCpu, pdf > 0 ? double(ms) / double(pdf) : 0.0,
               (long long)(QFileInfo(path).size() / 1024), f.goal);
    }
    // Pictures: the first ten pages at 150 dots per inch.
    reports::PreparedReport ten = prepared;
    // mid keeps at most ten pages, fewer if the report is shorter, and the printed count uses the
    // real number.
    ten.pages = prepared.pages.mid(0, 10);
    for (const char *format : {"JPEG", "TIFF"}) {
        reports::PictureSettings settings;
        // JPEG is written with separateFiles set and TIFF without it, to p.jpg and p.tif.
        settings.separateFiles = qstrcmp(format, "JPEG") == 0;
        const QString path = dir.path() + (settings.separateFiles ? "/p.jpg" : "/p.tif");
        const qint64 ms =
            timed([&] { return reports::exportPictures(ten, path, format, settings, &error); });
        printf("%-6s %7lld ms (cpu %5lld)  for %d pages at 150 dpi  (goal <= 1000 ms per 10 "
               "pages)\n",
               format, (long long)ms, (long long)lastCpu, int(ten.pages.size()));
    }
#ifdef QUORLIN_BENCH_GRID
    // The grid is built and filled before timing, so only writing the workbook is measured.
    controls::TdbStringGridEx grid;
    grid.setObjectName("grBench");
    grid.setTextColumns({"Id", "Name", "City", "Amount", "Date", "Code", "Note", "Formula"});
    grid.AddRow(gridRows);
    for (int r = 0; r < gridRows; ++r) {
        grid.setCells(0, r, QString::number(r + 1));
        grid.setCells(1, r, QStringLiteral("Customer %1").arg(r));
        grid.setCells(2, r, QStringLiteral("City %1").arg(r % 97));
        grid.setCells(3, r, QString::number(r * 1.25, 'f', 2));
        // Month r%12+1 and day r%28+1, e.g. row 30 gives "7/3/2024".
        grid.setCells(4, r, QStringLiteral("%1/%2/2024").arg(r % 12 + 1).arg(r % 28 + 1));
        // A leading zero, e.g. row 5 gives "05".
        grid.setCells(5, r, QStringLiteral("0%1").arg(r % 1000));
        grid.setCells(6, r, QStringLiteral("A note about row %1").arg(r));
        // Formula text pointing at column A one row further on, e.g. row 0 gives "=A2*2".
        grid.setCells(7, r, QStringLiteral("=A%1*2").arg(r + 2));
    }
    const QString book = dir.path() + "/grid.xlsx";
    const qint64 gridMs = timed([&] { return actions::WriteGridWorkbook(grid, book, &error); });
    if (gridMs < 0)
        fprintf(stderr, "grid: %s\n", qPrintable(error));
    // Size in whole kilobytes; integer division drops the remainder.
    printf("grid %d x 8 to XLSX %7lld ms (cpu %5lld)  %8lld KB  (goal <= 3000 ms)\n", gridRows,
           (long long)gridMs, (long long)lastCpu, (long long)(QFileInfo(book).size() / 1024));
#endif
    return 0;
}
