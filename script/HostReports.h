#pragma once

// The report classes offered to scripts: TfrxReport with its data sets, preparing, showing,
// exporting and designing; TfrxDBDataset over a result set the script holds; the export
// filters with their file names and settings.

#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace reports
{
class ReportData;
}

namespace script
{

class ScriptHost;

QStringList registerReportLibrary(ScriptHost &host);

// Opens the report designer for a script's report: the template (empty: a new one) and the
// rows of its first data set (may be null). Without one installed, DesignReport opens the
// program's designer; tests install their own.
using ScriptReportDesigner = std::function<void(const QString &templatePath,
                                                const reports::ReportData *data, QWidget *parent)>;
void setScriptReportDesigner(ScriptReportDesigner designer);

// The columns and rows of a result set a script holds (a TDataSet from SQLQuery); false for
// any other object. Part of the database library, where result sets live.
bool dataSetContents(QObject *dataSet, QStringList &names, QList<platform::ValueClass> &classes,
                     QList<QVariantList> &rows);

} // namespace script
