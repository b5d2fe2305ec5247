#pragma once

// Producing a report: the template loaded and prepared over its data, then shown in the
// preview, printed (with or without the print dialog) or exported to a fresh private
// temporary file that the desktop's program for its type opens; the preview's own export
// asks for its file and says where it went. Without a user (headless runs) no window opens:
// the preview and print modes write a PDF file instead, and every mode names the file it
// wrote on standard error.

#include "reports/PreparedReport.h"
#include "reports/ReportData.h"
#include "reports/ReportModel.h"
#include "reports/ReportScript.h"

#include <QString>

class QWidget;

namespace platform
{
class Runtime;
class UiServices;
} // namespace platform

namespace reports
{

// Where a report goes, in the order of the buttons' dbReportOpenIn values.
enum class OpenIn { Preview, Print, PrintQuick, Excel, Word, Pdf, Html, Odt, Ods, Jpeg, Tiff };

// The print options of the program's report component; a template brings its own.
struct PrintOptions {
    QString printer; // empty or "Default": the system's default printer
    int copies = 1;
};

struct ReportRequest {
    QString templatePath;
    ReportData *data = nullptr;
    QList<ReportVariable> variables; // when given, replaces the template's variables
    OpenIn openIn = OpenIn::Preview;
    PrintOptions captured; // put back for the quick print when set
};

class ReportOutput
{
public:
    ReportOutput(platform::Runtime &runtime, ReportServices *services, QWidget *parent)
        : m_runtime(runtime), m_services(services), m_parent(parent)
    {
    }
    // Shows its own messages; false when nothing was produced.
    bool produce(const ReportRequest &request, PrintOptions &options);
    // The file the last export wrote (empty when none).
    const QString &writtenFile() const { return m_written; }

private:
    bool fail(const QString &message);
    bool print(const PreparedReport &report, const PrintOptions &options, bool dialog);
    bool exportTo(const PreparedReport &report, OpenIn kind);

    platform::Runtime &m_runtime;
    ReportServices *m_services;
    QWidget *m_parent;
    QString m_written;
};

// A preview's export: asks for the PDF file with a save dialog over `parent` (the report's
// name proposed in the home folder), writes the pages there and says where they went. False
// when cancelled or failed (the failure is said under `errorCaption`); `written` gets the file.
bool exportPdfAsked(platform::UiServices &ui, QWidget *parent, const PreparedReport &report,
                    const QString &errorCaption, const QString &infoCaption,
                    QString *written = nullptr);

// A new, uniquely named empty file in the user's temporary folder, readable by its owner
// only; the export goes to the same name with the extension replaced.
QString newTemporaryFile(QString *error);
// Writes the pages as one HTML file of positioned texts, lines and pictures.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error);
// One picture file per page (path, then path with _2, _3... before the extension).
bool exportImages(const PreparedReport &report, const QString &path, const char *format,
                  QString *error);

} // namespace reports
