#pragma once

// The list report both report benchmarks measure: a table of customers with a name and an
// amount each, and the template list.fr3 over its rows.

#include "db/SqliteDatabase.h"
#include "reports/ReportData.h"
#include "reports/ReportModel.h"
#include "reports/Template.h"

#include <QString>

namespace benchreports
{

inline QString customerName(int i)
{
    return QStringLiteral("Customer number %1 of the list").arg(i);
}

inline double customerAmount(int i)
{
    return i * 3.25;
}

// Opens a new database in file with customers 1 to rows.
inline bool createCustomers(platform::SqliteDatabase &db, const QString &file, int rows)
{
    db.setDatabaseFile(file);
    if (!db.open() ||
        !db.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, amount REAL)"))
        return false;
    db.exec("BEGIN");
    for (int i = 1; i <= rows; ++i)
        db.exec(QStringLiteral("INSERT INTO customers VALUES (%1, '%2', %3)")
                    .arg(i)
                    .arg(customerName(i))
                    .arg(customerAmount(i)));
    return db.exec("COMMIT");
}

// Reads the template and the customers into the data set the report prints.
inline bool loadListReport(platform::SqliteDatabase &db, reports::Template &t,
                           reports::ReportModel &model, reports::ReportData &data, QString *error)
{
    if (!reports::loadTemplateFile(QStringLiteral(QUORLIN_BENCH_DIR "/list.fr3"), t, error) ||
        !reports::buildReportModel(t, model, error))
        return false;
    auto rs = db.query("SELECT id, name, amount FROM customers ORDER BY id");
    if (!rs) {
        *error = db.errorText();
        return false;
    }
    return reports::ReportData::fromResultSet(*rs, data, error);
}

} // namespace benchreports
