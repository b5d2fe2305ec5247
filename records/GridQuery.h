#pragma once

#include "records/SearchInput.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform
{
class SqlDialect;
class TableSchema;
} // namespace platform

namespace records
{

// The settings of a record grid that its standard query is built from.
struct GridQuerySettings {
    QString generalTable;
    QString listFields;
    QString parentTable;
    int parentTableId = -1;
    QString filter;
    QString customOrderBy;
    QString sortField;
    bool sortAsc = true;
    int limit = 0;
    // The search controls named by dbListControls that exist on the form, in order.
    QList<SearchInput> controls;
};

// One item of the grid's column list.
struct GridQueryColumn {
    QString table;
    QString field;
    // "#" for a row number, else the declared type ("CALC" for calculated columns).
    QString type;
    // The calculated column's expression holds a subquery.
    bool calcWithSelect = false;
};

struct GridQuery {
    // Empty when the grid lacks its main table or its column list.
    QString sql;
    QString mainTable;
    QList<GridQueryColumn> columns;
    // The edits whose comparison filter met a text that is no number (the user is told and
    // the edit emptied); their values, in order.
    QList<SearchInput> notANumber;
};

// The main table of a dbGeneralTable: the text itself, or for "table.id_other2" the table
// the reference names ("other").
QString GridMainTable(const QString &generalTable);

// The grid's standard query.
GridQuery BuildGridQuery(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                         const GridQuerySettings &settings);

} // namespace records
