#pragma once

// The rows a report prints: the data set "Report" bound to a query result. The rows are
// taken in whole before printing, since groups, totals and page counts look ahead and back.

#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace reports
{

class ReportData
{
public:
    QString name = QStringLiteral("Report");
    QStringList fields;
    QList<platform::ValueClass> classes;
    std::vector<QVariantList> rows;
    int current = -1; // the row being printed

    // Index of a field by name, ignoring case; -1 when absent.
    int fieldIndex(const QString &field) const;
    QVariant value(int field) const;
    bool isEmpty() const { return rows.empty(); }

    // Reads every row of the result; false with the engine's message when stepping fails.
    static bool fromResultSet(platform::ResultSet &result, ReportData &out, QString *error);
};

} // namespace reports
