// A script draws charts: two series over dates saved as pictures, as SVG, on the clipboard and
// printed; then a chart of every series kind.

#include "PacksHost.h"

#include "script/HostPrinter.h"

#include <QDomDocument>
#include <QImage>
#include <QProcess>

using packstest::PacksHost;

namespace
{

// How many pixels of the picture are close to the colour.
int pixelsOf(const QImage &image, QColor color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++n;
        }
    return n;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ScriptChart, TwoSeriesOverDatesReachPictureSvgClipboardAndPrint)
{
    PacksHost p("chart.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    // Indexes where the points landed, counts, the date axis, the range the axis takes from
    // the values (days after the first), a value, the default colour resolved to the series'
    // own (red, the first of the palette) and a point's own colour (blue).
    EXPECT_EQ(p.call("BuildChart"), "0 0 6 2 True False 0..4 20 30 255 16711680 Parcels");

    const QString pdf = p.dir.filePath("printed.pdf");
    script::SetScriptPrintFile(pdf);
    EXPECT_EQ(p.call("SaveChart", {p.dir.path()}), "");
    script::SetScriptPrintFile(QString());

    const QImage png(p.dir.filePath("chart.png"), "PNG");
    ASSERT_EQ(png.size(), QSize(400, 250));
    EXPECT_EQ(png.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_GT(pixelsOf(png, Qt::red), 150);  // the line
    EXPECT_GT(pixelsOf(png, Qt::blue), 100); // the points
    EXPECT_TRUE(testsupport::readFile(p.dir.filePath("chart.bmp")).startsWith("BM"));
    EXPECT_EQ(QImage(p.dir.filePath("chart.bmp")).size(), QSize(400, 250));

    // The metafile is SVG, with the axis labels written in the axis' date format.
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(testsupport::readFile(p.dir.filePath("chart.emf"))));
    EXPECT_EQ(svg.documentElement().tagName(), "svg");
    const QString svgText = svg.documentElement().text();
    EXPECT_TRUE(svgText.contains("2026-01-02")) << svgText.toStdString();
    EXPECT_TRUE(svgText.contains("2026-01-04"));
    EXPECT_TRUE(svgText.contains("Deliveries"));
    EXPECT_EQ(p.ui.clipboardPicture.size(), QSize(400, 250));
    EXPECT_TRUE(p.ui.clipboardSvg.contains("<svg"));

    ASSERT_TRUE(testsupport::readFile(pdf).startsWith("%PDF"));
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString printed = run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(printed.contains("Deliveries"));
    EXPECT_TRUE(printed.contains("2026-01-04"));

    // Without a user the preview writes its page to a PDF file and names it.
    EXPECT_EQ(p.call("PreviewChart"), "");
    const QString preview = p.rt.reports.LastOutputFile;
    ASSERT_TRUE(preview.endsWith(".pdf")) << preview.toStdString();
    EXPECT_TRUE(run("pdfinfo", {preview}).contains(QRegularExpression("Pages:\\s+1\\n")));
    QFile::remove(preview);

    EXPECT_EQ(p.call("Mistakes", {p.dir.path()}),
              "List index out of bounds (5) | The file /no/such/folder/chart.png could not be "
              "written: the folder /no/such/folder does not exist");
}

TEST(ScriptChart, EverySeriesKindDraws)
{
    PacksHost p("chart.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QStringList errors =
        p.log.filter("script library:")
            .filter(QRegularExpression("Chart|Series|Tee|Ticks|Axis|Axes|Pen|Legend|Marks"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(p.call("EveryKind", {p.dir.path()}), "8 -1 False 1 1.5 255");
    const QImage kinds(p.dir.filePath("kinds.png"));
    ASSERT_EQ(kinds.size(), QSize(400, 250));
    EXPECT_GT(pixelsOf(kinds, QColor(255, 128, 0)), 200); // the bar of its own colour
    const QImage pie(p.dir.filePath("pie.png"));
    EXPECT_GT(pixelsOf(pie, Qt::red), 2000);
    EXPECT_GT(pixelsOf(pie, QColor(0, 128, 0)), 500);

    // Two bar series stand side by side: the red bar ends left of where the blue one begins.
    EXPECT_EQ(p.call("TwoBars", {p.dir.path()}), "");
    const QImage bars(p.dir.filePath("bars.png"));
    const auto columns = [&](QColor color) {
        int first = bars.width(), last = -1;
        for (int y = 0; y < bars.height(); ++y)
            for (int x = 0; x < bars.width(); ++x)
                if (bars.pixelColor(x, y) == color) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    const auto [redFirst, redLast] = columns(Qt::red);
    const auto [blueFirst, blueLast] = columns(Qt::blue);
    EXPECT_GT(redLast - redFirst, 20);
    EXPECT_GT(blueLast - blueFirst, 20);
    EXPECT_LE(redLast, blueFirst);

    // A chart on a form that shows draws there and saves the same picture.
    EXPECT_EQ(p.call("OnForm", {p.dir.path()}), "0 True");
    EXPECT_GT(pixelsOf(QImage(p.dir.filePath("shown.png")), Qt::red), 2000);
}
