/*
 * Turns a report request into output. `produce` loads the template, builds the model and runs the
 * engine, then previews, prints or exports the prepared pages. Unattended runs never ask for a
 * printer or a file name: they write to a fresh temporary path and print that path on stderr. A
 * file written to a temporary path is first reserved as new and owner-only, then filled, then made
 * owner-only again. `m_written` holds the path of the last file produced, and `produce` clears it
 * at the start.
 */
#include "reports/ReportOutput.h"

#include "reports/PdfExport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"
#include "reports/Template.h"
#include "reports/export/ReportExports.h"

#include "runtime/Runtime.h"
#include "store/AtomicFile.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>

namespace reports
{

// The file is created and kept (auto-remove off) so its unique name stays taken. On failure it
// returns an empty string and sets the error if one was given. Callers use the name only as a base
// for the real output path through `withExtension`.
QString newTemporaryFile(QString *error)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvane-XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    return file.fileName();
}

namespace
{

// Drops everything after the last dot of the file name: "/tmp/orvane-a1B2c3.tmp" with ".pdf" gives
// "/tmp/orvane-a1B2c3.pdf".
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

// Applied after an export has written, so the finished file ends owner-only whatever the writer
// did to it. A failure here is ignored.
void makePrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Creates the export file empty and private before anything is written into it, so that no
// one else can open it in between, and so that it cannot be a link someone placed there.
bool reservePrivateFile(const QString &path, QString *error)
{
    // `NewOnly` fails when anything, a link included, already exists at the path. `error` is
    // written without a null check, so callers must pass one.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString htmlEscaped(const QString &t)
{
    // Escaping comes first; swapping newlines first would turn the inserted `<br>` into visible
    // text.
    return t.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// A positioned block of one colour: lines and filled rectangles of the HTML export.
QByteArray filledBox(double left, double top, double width, double height, const QColor &color)
{
    // Coordinates get one decimal. `QColor::name()` gives #rrggbb, so any alpha is dropped.
    return QStringLiteral("<div style=\"left:%1px;top:%2px;width:%3px;height:%4px;"
                          "background:%5\"></div>\n")
        .arg(left, 0, 'f', 1)
        .arg(top, 0, 'f', 1)
        .arg(width, 0, 'f', 1)
        .arg(height, 0, 'f', 1)
        .arg(color.name())
        .toUtf8();
}

} // namespace

// Each page becomes a relatively positioned div of its pixel size, with every item absolutely
// placed inside it. Lines, filled rectangles, text and images are emitted; other item kinds add
// nothing. The whole document is built in memory and written atomically.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error)
{
    QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                      report.name.toHtmlEscaped().toUtf8() +
                      "</title><style>.p{position:relative;margin:10px auto;background:#fff;"
                      "box-shadow:0 0 4px #888;overflow:hidden}.p div{position:absolute;"
                      "overflow:hidden}body{background:#ddd}</style></head><body>\n";
    for (const PreparedPage &page : report.pages) {
        html += QStringLiteral("<div class=\"p\" style=\"width:%1px;height:%2px\">\n")
                    .arg(page.size.width(), 0, 'f', 0)
                    .arg(page.size.height(), 0, 'f', 0)
                    .toUtf8();
        for (const DrawItem &item : page.items) {
            const QRectF r = item.rect;
            if (item.kind == DrawItem::Text) {
                // Right alignment is tested before centre, so a flag holding both gives "right".
                const char *align = (item.flags & Qt::AlignRight)     ? "right"
                                    : (item.flags & Qt::AlignHCenter) ? "center"
                                                                      : "left";
                html += QStringLiteral("<div style=\"left:%1px;top:%2px;width:%3px;height:%4px;"
                                       "font:%5%6%7px '%8';color:%9;text-align:%10\">%11</div>\n")
                            .arg(r.left(), 0, 'f', 1)
                            .arg(r.top(), 0, 'f', 1)
                            .arg(r.width(), 0, 'f', 1)
                            .arg(r.height(), 0, 'f', 1)
                            .arg(item.font.italic() ? QStringLiteral("italic ") : QString())
                            .arg(item.font.bold() ? QStringLiteral("bold ") : QString())
                            .arg(item.font.pixelSize())
                            .arg(item.font.family().toHtmlEscaped())
                            .arg(item.color.name())
                            .arg(QLatin1String(align))
                            // Formatting tags were kept to a safe few when the report ran.
                            .arg(item.richText.isEmpty() ? htmlEscaped(item.text) : item.richText)
                            .toUtf8();
            } else if (item.kind == DrawItem::Line) {
                // A line becomes a box at least `penWidth` thick. A horizontal line from (10,20)
                // to (110,20) with pen 1 gives a 100×1 box at (10,20).
                const QRectF b = QRectF(item.line.p1(), item.line.p2()).normalized();
                html += filledBox(b.left(), b.top(), std::max(b.width(), item.penWidth),
                                  std::max(b.height(), item.penWidth), item.color);
            } else if (item.kind == DrawItem::Rect && item.fill.isValid()) {
                // Rectangles without a valid fill produce nothing.
                html += filledBox(r.left(), r.top(), r.width(), r.height(), item.fill);
            } else if (item.kind == DrawItem::Image) {
                // The image is encoded as PNG into memory and embedded as a base64 data URL, so
                // the HTML needs no side files.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                html += QStringLiteral("<div style=\"left:%1px;top:%2px;width:%3px;height:%4px\">"
                                       "<img style=\"width:100%;height:100%;image-rendering:"
                                       "pixelated\" src=\"data:image/png;base64,")
                            .arg(r.left(), 0, 'f', 1)
                            .arg(r.top(), 0, 'f', 1)
                            .arg(r.width(), 0, 'f', 1)
                            .arg(r.height(), 0, 'f', 1)
                            .toUtf8() +
                        png.toBase64() + "\"></div>\n";
            }
        }
        html += "</div>\n";
    }
    html += "</body></html>\n";
    return platform::writeFileAtomically(path, html, error);
}

// Uses default picture settings, with no questions asked.
bool exportImages(const PreparedReport &report, const QString &path, const char *format,
                  QString *error)
{
    return exportPictures(report, path, format, PictureSettings(), error);
}

// Proposes the report's base name with .pdf in the home folder and appends .pdf when the chosen
// name has no suffix. It returns false both when the user cancels and when the export fails; only
// a failure shows a message. `written` is set only on success.
bool exportPdfAsked(platform::UiServices &ui, QWidget *parent, const PreparedReport &report,
                    const QString &errorCaption, const QString &infoCaption, QString *written)
{
    const QString proposed = QDir::homePath() + QLatin1Char('/') +
                             QFileInfo(report.name).completeBaseName() + QStringLiteral(".pdf");
    QString path = ui.saveFileName(parent, QStringLiteral("Export to PDF"), proposed,
                                   QStringLiteral("PDF files (*.pdf)|*.pdf"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!exportPdf(report, path, &error)) {
        ui.messageBox(parent, error, errorCaption, platform::MessageIcon::Error);
        return false;
    }
    if (written)
        *written = path;
    ui.messageBox(parent,
                  QStringLiteral("The report was saved as %1").arg(QDir::toNativeSeparators(path)),
                  infoCaption, platform::MessageIcon::Information);
    return true;
}

// Always returns false, so callers can write `return fail(...)`.
bool ReportOutput::fail(const QString &message)
{
    m_runtime.ui().messageBox(m_parent, message, m_runtime.Lang.Error,
                              platform::MessageIcon::Error);
    return false;
}

// With `dialog` false the printer named by the options is used directly.
bool ReportOutput::print(const PreparedReport &report, const PrintOptions &options, bool dialog)
{
    // Both the temporary .pdf path and the stderr line give the caller the file's location.
    if (m_runtime.flags.Unattended) {
        // No printer is asked for without a user: the pages go to a PDF file instead.
        QString error;
        const QString temp = newTemporaryFile(&error);
        if (temp.isEmpty())
            return fail(error);
        const QString pdf = withExtension(temp, QStringLiteral(".pdf"));
        if (!reservePrivateFile(pdf, &error) || !exportPdf(report, pdf, &error))
            return fail(error);
        makePrivate(pdf);
        m_written = pdf;
        fprintf(stderr, "%s\n", qPrintable(pdf));
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!options.printer.isEmpty() && options.printer != QLatin1String("Default"))
        printer.setPrinterName(options.printer);
    // At least one copy, even when the options hold zero or a negative count.
    printer.setCopyCount(std::max(1, options.copies));
    // Full page puts the origin at the paper corner, matching the page coordinates of the prepared
    // report.
    printer.setFullPage(true);
    printer.setDocName(QFileInfo(report.name).completeBaseName());
    if (dialog) {
        QPrintDialog box(&printer, m_parent);
        // Limits the range the user can choose to 1 through the page count.
        box.setMinMax(1, int(report.pages.size()));
        if (box.exec() != QDialog::Accepted)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(
            QStringLiteral("The printer %1 could not start printing.").arg(printer.printerName()));
    // Zero from the printer means no range was chosen. A chosen range of pages 2–4 gives indices 1
    // to 3.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? printer.toPage() - 1 : int(report.pages.size()) - 1;
    // Page items are in 96-per-inch pixels. At 1200 dpi the scale is 12.5.
    const double scale = printer.resolution() / 96.0;
    for (int i = from; i <= to && i < report.pages.size(); ++i) {
        // A new sheet goes only between pages, never before the first.
        if (i > from)
            printer.newPage();
        // Save and restore keep the scale from compounding from page to page.
        painter.save();
        painter.scale(scale, scale);
        renderPage(painter, report.pages[i]);
        painter.restore();
    }
    painter.end();
    return true;
}

// JPEG and TIFF ask for a path and picture settings unless the run is unattended. Every other case
// writes to a reserved temporary path.
bool ReportOutput::exportTo(const PreparedReport &report, OpenIn kind)
{
    QString error;
    QString path;
    const QString extension = exportExtension(kind);
    const bool pictures = kind == OpenIn::Jpeg || kind == OpenIn::Tiff;
    PictureSettings settings;
    // Pages as pictures: JPEG one file per page, TIFF all pages in one file.
    settings.separateFiles = kind == OpenIn::Jpeg;
    const bool asked = pictures && !m_runtime.flags.Unattended;
    if (asked) {
        path = QDir::homePath() + QLatin1Char('/') + QFileInfo(report.name).completeBaseName() +
               extension;
        if (!askPictureExport(m_runtime.ui(), m_parent,
                              kind == OpenIn::Jpeg ? QStringLiteral("JPEG files (*.jpg)|*.jpg")
                                                   : QStringLiteral("TIFF files (*.tif)|*.tif"),
                              path, settings))
            return false;
    } else {
        const QString temp = newTemporaryFile(&error);
        if (temp.isEmpty())
            return fail(error);
        path = withExtension(temp, extension);
        if (!reservePrivateFile(path, &error))
            return fail(error);
    }
    if (!exportReport(report, kind, path, settings, &error)) {
        // Only the reserved temporary file is removed; a path the user chose is left alone.
        if (!asked)
            QFile::remove(path); // the reserved empty file
        return fail(error);
    }
    if (!asked)
        makePrivate(path);
    m_written = path;
    if (m_runtime.flags.Unattended)
        fprintf(stderr, "%s\n", qPrintable(path));
    else if (!pictures)
        m_runtime.ui().shellOpen(path);
    return true;
}

// `options` is in and out: the template's print options replace the values passed in, which serve
// as their defaults, and a quick print may override them again.
bool ReportOutput::produce(const ReportRequest &request, PrintOptions &options)
{
    m_written.clear();
    Template t;
    ReportModel model;
    QString error;
    if (!loadTemplateFile(request.templatePath, t, &error) || !buildReportModel(t, model, &error))
        return fail(error);
    options.printer = t.root.attribute(QStringLiteral("PrintOptions.Printer"), options.printer);
    options.copies = t.root.integer(QStringLiteral("PrintOptions.Copies"), options.copies);
    ReportEngine engine(model, request.data, m_services);
    // The program's variables take the place of the template's.
    if (!request.variables.isEmpty())
        engine.setVariables(request.variables, true);
    // In an unattended run a preview request falls through to printing, which writes a PDF.
    const bool preview = request.openIn == OpenIn::Preview && !m_runtime.flags.Unattended;
    std::unique_ptr<ReportPreview> window;
    bool closedEarly = false; // the user closed the preview while the report was prepared
    if (preview) {
        window = std::make_unique<ReportPreview>(m_parent);
        // The window is owned by the unique_ptr, so closing it must not delete it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // These callbacks hold `this` and `options` by reference. They are valid only while the
        // window is shown from within this call.
        window->printRequested = [this, &options](const PreparedReport &r) {
            print(r, options, true);
        };
        window->exportRequested = [this, preview = window.get()](const PreparedReport &r) {
            exportPdfAsked(m_runtime.ui(), preview, r, m_runtime.Lang.Error, m_runtime.Lang.Info,
                           &m_written);
        };
        // The first page shows while the rest prepares.
        engine.pageFinished = [&window, &closedEarly](const PreparedReport &r, int page) {
            // Page 1 shows the window. After that it is refreshed every 20th page (20, 40…) to
            // limit redraw cost.
            if (page == 1) {
                window->setReport(r, false);
                window->show();
            } else if (page % 20 == 0) {
                window->setReport(r, false);
            }
            // Processing events keeps the preview responsive and lets a close register. Returning
            // false tells the engine to stop.
            QApplication::processEvents();
            closedEarly = !window->isVisible();
            return !closedEarly;
        };
    }
    PreparedReport prepared;
    if (!engine.prepare(prepared, &error))
        return engine.cancelled() ? false : fail(error); // a cancelled dialog says nothing
    const QStringList warnings = engine.warnings();
    if (!warnings.isEmpty() && !m_runtime.flags.Unattended)
        m_runtime.ui().messageBox(m_parent, warnings.join(QLatin1Char('\n')), m_runtime.Lang.Info,
                                  platform::MessageIcon::Information);
    else if (!warnings.isEmpty())
        fprintf(stderr, "%s\n", qPrintable(warnings.join(QLatin1Char('\n'))));
    switch (request.openIn) {
    case OpenIn::Preview:
        // Reached only when no window was made, which means an unattended run; there `print`
        // writes a PDF.
        if (!window)
            return print(prepared, options, false);
        // The user already closed the preview, which counts as done.
        if (closedEarly)
            return true;
        // `true` marks the report as complete. Hiding first lets `exec` show the window again,
        // this time modal.
        window->setReport(prepared, true);
        window->hide();
        window->exec();
        return true;
    case OpenIn::Print:
        return print(prepared, options, true);
    case OpenIn::PrintQuick: {
        // Values captured with the request win only when given: a non-empty printer name, or a
        // copy count other than 1.
        if (!request.captured.printer.isEmpty())
            options.printer = request.captured.printer;
        if (request.captured.copies != 1)
            options.copies = request.captured.copies;
        return print(prepared, options, false);
    }
    default:
        // Every remaining kind is a file export.
        return exportTo(prepared, request.openIn);
    }
}

} // namespace reports
