/*
 * Fills a drop-down list with one choice per record of a table, with the shown text formatted for
 * the field's declared type. FillValueList builds and runs the query, then passes each row's text
 * to a ValueFormatter built once for the whole list. The formatter holds the runtime's format
 * settings and, for currency, the field's prefix, suffix and number pattern.
 */
#include "records/FillValueList.h"

#include "records/Dialect.h"
#include "runtime/LocaleText.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"

namespace records
{

namespace
{

// How the values of one column are shown; the project file is read once per list.
class ValueFormatter
{
public:
    ValueFormatter(const platform::Runtime &runtime, const QString &table, const QString &field,
                   const QString &type)
        : m_runtime(runtime), m_type(type)
    {
        // Only currency needs the field's attributes; the other types read nothing from the
        // schema.
        if (type == u"CURRENCY") {
            m_prefix = FieldAttribute(runtime.schema(), table, field, 1);
            m_suffix = FieldAttribute(runtime.schema(), table, field, 2);
            m_pattern = NumberFormatOf(runtime.schema(), table, field);
        }
    }

    QString text(const QString &value) const
    {
        const pascal::FormatSettings &format = m_runtime.format();
        if (m_type == u"CURRENCY") {
            const auto number = platform::ParseAnyNumber(value, format);
            // Text that does not read as a number is shown unchanged.
            if (!number)
                return value;
            return m_prefix + platform::FormatNumberPattern(*number, m_pattern, format) + m_suffix;
        }
        if (m_type == u"BOOLEAN") {
            // Only these exact spellings are translated, so "true" or "2" is shown as it is.
            if (value == u"1" || value == u"True")
                return m_runtime.Lang.Yes;
            if (value == u"0" || value == u"False")
                return m_runtime.Lang.No;
            return value;
        }
        if (m_type == u"DATE" || m_type == u"DATETIME" || m_type == u"TIME") {
            // SQLite holds the text the program wrote; MySQL's native values arrive in the
            // same "yyyy-mm-dd hh:nn:ss" form, with zero dates that do not read.
            const QDateTime when = ParseStoredDateTime(value);
            // An invalid value or the day-zero value is shown as empty.
            if (IsZeroDateTime(when))
                return QString();
            if (m_type == u"DATE")
                return platform::DateText(when);
            if (m_type == u"TIME")
                return platform::TimeText(when);
            return platform::DateTimeText(when);
        }
        // A value that does not read as a number is shown as 0.
        if (m_type == u"REAL")
            return platform::GeneralNumberText(platform::ParseAnyNumber(value, format).value_or(0), format);
        return value;
    }

private:
    const platform::Runtime &m_runtime;
    QString m_type;
    QString m_prefix;
    QString m_suffix;
    QString m_pattern;
};

} // namespace

void FillValueList(platform::Runtime &runtime, const QString &table, const QString &field,
                   QList<ValueListItem> &items, bool sorted, const QString &type, QWidget *form,
                   QWidget *control)
{
    const platform::SqlDialect &d = runtime.dialect();
    // The field may be calculated, so it goes through ExpandCalcFields. The record's id is column
    // 0 and the shown value is column 1.
    QString sql = QStringLiteral("SELECT id, ") +
                  ExpandCalcFields(runtime.schema(), d, d.quoteQualified(table + u'.' + field),
                                   false) +
                  QStringLiteral(" FROM ") + d.quoteQualified(table);
    // Sorting uses the field's own name, not its expanded expression.
    if (sorted)
        sql += QStringLiteral(" ORDER BY ") + d.quoteQualified(field);

    items.clear();
    // The empty choice is added before the query runs, so it stays even when the query fails.
    items.append(ValueListItem{QString(), -1});
    auto rs = OpenResultSet(runtime, sql, form, control);
    if (!rs)
        return;
    const ValueFormatter formatter(runtime, table, field, type);
    while (rs->next())
        items.append(ValueListItem{formatter.text(rs->text(1)), rs->integer(0)});
}

} // namespace records
