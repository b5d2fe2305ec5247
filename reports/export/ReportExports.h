#pragma once

// The export formats of prepared reports beside PDF: each writes its file whole under a
// temporary name and renames it into place, or leaves nothing and says why.

#include "reports/PreparedReport.h"
#include "reports/ReportOutput.h"

#include <QString>
#include <QStringList>

class QWidget;
namespace platform
{
class UiServices;
}

namespace reports
{

// Workbook of one sheet: a column for each left edge the texts share, a row for each top.
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error);
// OpenDocument spreadsheet of the same table.
bool exportOds(const PreparedReport &report, const QString &path, QString *error);
// OpenDocument text: the objects in frames placed on their pages.
bool exportOdt(const PreparedReport &report, const QString &path, QString *error);
// Rich text: the texts in positioned frames with their fonts, lines as drawing objects.
bool exportRtf(const PreparedReport &report, const QString &path, QString *error);

struct PictureSettings {
    int dpi = 150;
    int quality = 90;          // JPEG, 1 to 100
    bool separateFiles = true; // one file per page; false: a TIFF holds all pages
    bool monochrome = false;
};

// Asks for the picture file (starting at path) and its settings in the export dialog; false
// when the user cancels. The answers replace path and settings.
bool askPictureExport(platform::UiServices &ui, QWidget *parent, const QString &filter,
                      QString &path, PictureSettings &settings);

// Pictures of the pages: path for the first, then path with _2, _3... before the extension
// (or one multi-page TIFF file). The names written are added to written.
bool exportPictures(const PreparedReport &report, const QString &path, const char *format,
                    const PictureSettings &settings, QString *error,
                    QStringList *written = nullptr);

// The extension (with its dot) of an export kind: ".xlsx", ".rtf", ".pdf", ".html", ".odt",
// ".ods", ".jpg", ".tif"; empty for the modes that are no export.
QString exportExtension(OpenIn kind);
// Writes any export kind to path.
bool exportReport(const PreparedReport &report, OpenIn kind, const QString &path,
                  const PictureSettings &pictures, QString *error);

} // namespace reports
