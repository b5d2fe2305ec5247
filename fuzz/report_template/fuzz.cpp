// Feeds arbitrary bytes to the report template reader: it must build the template and its
// typed view or report an error, never crash; a template it read must survive being written
// and read again unchanged. Templates without a script (which could loop for ever) are also
// prepared over a few rows, for at most a few pages, and the first page is drawn.
#include "reports/ReportEngine.h"
#include "reports/ReportModel.h"
#include "reports/Template.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

bool same(const reports::TemplateNode &a, const reports::TemplateNode &b)
{
    if (a.className != b.className || a.attributes != b.attributes ||
        a.children.size() != b.children.size())
        return false;
    for (qsizetype i = 0; i < a.children.size(); ++i)
        if (!same(a.children[i], b.children[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QGuiApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_report_template";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    reports::Template t;
    QString error;
    if (!reports::readTemplate(bytes, QStringLiteral("fuzz.fr3"), t, &error))
        return 0;
    reports::ReportModel model;
    if (reports::buildReportModel(t, model, &error) && model.scriptText.trimmed().isEmpty()) {
        reports::ReportData rows;
        rows.fields = {QStringLiteral("name"), QStringLiteral("amount")};
        rows.rows.push_back({QStringLiteral("A"), 1.5});
        rows.rows.push_back({QStringLiteral("B"), 2});
        reports::ReportEngine engine(model, &rows);
        engine.pageFinished = [](const reports::PreparedReport &, int page) { return page < 5; };
        reports::PreparedReport out;
        if (engine.prepare(out, &error) && !out.pages.isEmpty()) {
            // The first page drawn small: texts with formatting tags go through rich text.
            QImage image(200, 283, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.scale(0.25, 0.25);
            reports::renderPage(painter, out.pages.first());
        }
    }
    reports::Template again;
    if (!reports::readTemplate(reports::writeTemplate(t), QStringLiteral("again.fr3"), again,
                               &error))
        abort();
    if (!same(t.root, again.root))
        abort();
    return 0;
}
