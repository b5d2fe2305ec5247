/*
 * Gives the report's export kinds one entry point. askPictureExport copies the caller's path and
 * picture settings into the export dialog's choice and copies them back only when the dialog is
 * accepted. exportExtension and exportReport each switch on the same kinds: the first gives the
 * file extension, the second calls that kind's writer. JPEG and TIFF both go through
 * exportPictures with a format name, and only they read the picture settings.
 */
#include "reports/export/ReportExports.h"

#include "reports/PdfExport.h"
#include "ui/UiServices.h"

namespace reports
{

bool askPictureExport(platform::UiServices &ui, QWidget *parent, const QString &filter,
                      QString &path, PictureSettings &settings)
{
    platform::PictureExportChoice choice;
    choice.file = path;
    choice.dpi = settings.dpi;
    choice.quality = settings.quality;
    choice.separateFiles = settings.separateFiles;
    choice.monochrome = settings.monochrome;
    // On cancel nothing is copied back, so path and settings keep exactly what the caller passed
    // in.
    if (!ui.pictureExportSettings(parent, QStringLiteral("Export"), filter, choice))
        return false;
    path = choice.file;
    settings.dpi = choice.dpi;
    settings.quality = choice.quality;
    settings.separateFiles = choice.separateFiles;
    settings.monochrome = choice.monochrome;
    return true;
}

QString exportExtension(OpenIn kind)
{
    switch (kind) {
    case OpenIn::Excel:
        // A real workbook in today's format: the old binary one has no writer here.
        return QStringLiteral(".xlsx");
    case OpenIn::Word:
        return QStringLiteral(".rtf");
    case OpenIn::Pdf:
        return QStringLiteral(".pdf");
    case OpenIn::Html:
        return QStringLiteral(".html");
    case OpenIn::Odt:
        return QStringLiteral(".odt");
    case OpenIn::Ods:
        return QStringLiteral(".ods");
    case OpenIn::Jpeg:
        return QStringLiteral(".jpg");
    case OpenIn::Tiff:
        return QStringLiteral(".tif");
    // Any other kind gets an empty string, which tells callers that the kind writes no file.
    default:
        return QString();
    }
}

bool exportReport(const PreparedReport &report, OpenIn kind, const QString &path,
                  const PictureSettings &pictures, QString *error)
{
    switch (kind) {
    case OpenIn::Excel:
        return exportXlsx(report, path, error);
    case OpenIn::Word:
        return exportRtf(report, path, error);
    case OpenIn::Pdf:
        return exportPdf(report, path, error);
    case OpenIn::Html:
        return exportHtml(report, path, error);
    case OpenIn::Odt:
        return exportOdt(report, path, error);
    case OpenIn::Ods:
        return exportOds(report, path, error);
    case OpenIn::Jpeg:
        // The format name is the only difference between the JPEG and TIFF cases; quality matters
        // only for JPEG.
        return exportPictures(report, path, "JPEG", pictures, error);
    case OpenIn::Tiff:
        return exportPictures(report, path, "TIFF", pictures, error);
    default:
        // The error pointer is optional; with null the failure is reported by the return value
        // alone.
        if (error)
            *error = QStringLiteral("This report output writes no file.");
        return false;
    }
}

} // namespace reports
