/*
 * Holds a query result in memory as rows of values and reads a field of the row set as current.
 */
#include "reports/ReportData.h"

namespace reports
{

int ReportData::fieldIndex(const QString &field) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant ReportData::value(int field) const
{
    // Before printing (current −1), past the last row, or for an unknown field index, the value is
    // a null QVariant.
    if (current < 0 || size_t(current) >= rows.size())
        return {};
    const QVariantList &row = rows[size_t(current)];
    return field >= 0 && field < row.size() ? row[field] : QVariant();
}

bool ReportData::fromResultSet(platform::ResultSet &result, ReportData &out, QString *error)
{
    out.fields.clear();
    out.classes.clear();
    out.rows.clear();
    out.current = -1;
    const int n = result.columnCount();
    for (int i = 0; i < n; ++i) {
        out.fields << result.columnName(i);
        out.classes << result.columnClass(i);
    }
    while (result.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << result.value(i);
        out.rows.push_back(std::move(row));
    }
    // The message is checked after the loop, since next() returns false both at the end and on
    // failure. Rows read before a failure stay in out.
    if (!result.errorText().isEmpty()) {
        if (error)
            *error = result.errorText();
        return false;
    }
    return true;
}

} // namespace reports
