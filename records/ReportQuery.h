#pragma once

#include "records/SearchInput.h"

#include <QList>
#include <QPair>
#include <QString>

namespace platform
{
class SqlDialect;
class TableSchema;
} // namespace platform

namespace records
{

// What a report over a search form is built from: the report button's settings and its
// search controls.
struct ReportQuerySettings {
    QString generalTable;
    QString listFields;
    int generalTableId = -1;
    QString parentTable;
    QString filter;
    QString customOrderBy;
    QString sortField;
    bool sortAsc = true;
    QList<SearchInput> controls;
    // Texts the select list shows booleans with (the catalogue's Yes and No) and the user's
    // date and time display formats (short date, long time).
    QString yesText = QStringLiteral("Yes");
    QString noText = QStringLiteral("No");
    QString dateFormat = QStringLiteral("dd/mm/yyyy");
    QString timeFormat = QStringLiteral("hh:mm:ss");
};

struct ReportQuery {
    QString sql;
    // (control name, shown value) per search control in order; the report's variables.
    QList<QPair<QString, QString>> values;
    // The edits whose comparison filter met a text that is no whole number.
    QList<SearchInput> notANumber;
};

// The report query over the search controls.
ReportQuery BuildReportQuery(const platform::TableSchema &schema,
                             const platform::SqlDialect &dialect,
                             const ReportQuerySettings &settings);

} // namespace records
