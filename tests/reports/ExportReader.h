#pragma once

// Exported files read back by an independent reader (Python's zipfile, xml and struct).

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace reporttest
{

inline QJsonObject readExport(const QString &path)
{
    QProcess p;
    p.start(
        QStringLiteral("python3"),
        {testsupport::sourceFolder() + QStringLiteral("/tests/reports/export_reader.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {{"error", QString::fromUtf8(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The cell of a spreadsheet read back whose text or value is `value`; empty when none.
inline QJsonObject findCell(const QJsonObject &sheet, const QJsonValue &value)
{
    for (const QJsonValue &c : sheet["cells"].toArray()) {
        const QJsonObject cell = c.toObject();
        if (cell["value"] == value || cell["text"] == value)
            return cell;
    }
    return {};
}

} // namespace reporttest
