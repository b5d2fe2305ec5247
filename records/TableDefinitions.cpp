/*
 * Answers questions about the tables.ini schema held in the runtime: field types, calculated
 * fields, required flags, number patterns and per-field attributes read from keys such as "@3" +
 * field. LoadTableDefinitions must run first, since every other function reads the TableSchema it
 * stores. Most lookups fall back to a default (false, 0, 2 decimals or an empty string) when the
 * table or field is absent, while the calculated-field lookups compare "table.field" exactly.
 * ExpandCalcFields and TableColumnList also take the SQL dialect for identifier quoting.
 */
#include "records/TableDefinitions.h"

#include "db/SqlDialect.h"
#include "project/TablesIni.h"
#include "project/ValueText.h"
#include "runtime/Runtime.h"

namespace records
{

namespace
{

bool sameText(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

} // namespace

void LoadTableDefinitions(platform::Runtime &runtime, const QString &tablesIniPath)
{
    runtime.setSchema(project::ReadTableSchema(tablesIniPath));
}

QStringList FieldTypeLines(const platform::TableSchema &schema)
{
    QStringList lines;
    for (const platform::TableDefinition &t : schema.tables)
        for (const platform::FieldDefinition &f : t.fields)
            lines << t.name + u'=' + f.name + u'=' + f.type;
    return lines;
}

QStringList CalcFieldLines(const platform::TableSchema &schema)
{
    QStringList lines;
    for (const platform::TableDefinition &t : schema.tables)
        for (const platform::FieldDefinition &f : t.fields)
            if (f.isCalculated())
                lines << t.name + u'.' + f.calcName() + u'=' + f.value;
    return lines;
}

bool IsDictionaryTable(const platform::TableSchema &schema, const QString &table)
{
    const platform::TableDefinition *t = schema.table(table);
    return t && project::ToBoolean(t->value(QStringLiteral("isdictionary")), false);
}

QString NumberFormatOf(const platform::TableSchema &schema, const QString &table,
                       const QString &field)
{
    const platform::TableDefinition *t = schema.table(table);
    // An absent table or key gives 2 decimals. Example: "@3" = 3 with "@4" true yields "0.000",
    // then "#,##0.000"; 0 decimals gives plain "0".
    const int decimals =
        t ? project::ToInteger(t->value(QStringLiteral("@3") + field), 2) : 2;
    const bool thousands = t && project::ToBoolean(t->value(QStringLiteral("@4") + field), false);
    QString pattern = QStringLiteral("0");
    if (decimals > 0)
        pattern += u'.' + QString(decimals, u'0');
    if (thousands)
        pattern.prepend(QStringLiteral("#,##"));
    return pattern;
}

bool IsRequiredField(const platform::TableSchema &schema, const QString &table,
                     const QString &field)
{
    const platform::TableDefinition *t = schema.table(table);
    // The prefix before the field name in a key marks NOT NULL; only the key's presence counts,
    // its value is not read.
    return t && (t->hasKey(u'-' + field) || t->hasKey(u'~' + field) || t->hasKey(u'+' + field));
}

QString FieldAttribute(const platform::TableSchema &schema, const QString &table,
                       const QString &field, int n)
{
    const platform::TableDefinition *t = schema.table(table);
    QString value = t ? t->value(u'@' + QString::number(n) + field) : QString();
    // Only values longer than four characters are unwrapped. Example: the value "( x )", written
    // with its double quotes, loses its first two characters and, when the first closing
    // parenthesis and quote are its last two, those too, leaving " x ".
    if (value.size() > 4) {
        if (value.startsWith(QStringLiteral("\"(")))
            value.remove(0, 2);
        const qsizetype close = value.indexOf(QStringLiteral(")\""));
        if (close >= 0 && close == value.size() - 2)
            value.chop(2);
    }
    return value;
}

bool FieldExists(const platform::TableSchema &schema, const QString &table, const QString &field)
{
    return schema.field(table, field) != nullptr;
}

QString TableColumnList(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                        const QString &table)
{
    const platform::TableDefinition *t = schema.table(table);
    if (!t)
        return QString();
    QStringList columns;
    for (const platform::FieldDefinition &f : t->fields) {
        // The names as tables.ini spells them: MySQL table names are case-sensitive on Linux.
        const QString qualified = dialect.quoteIdentifier(t->name) + u'.';
        columns << qualified + dialect.quoteIdentifier(f.name);
        // File and picture fields carry a second column holding the file name, listed right after
        // the field itself.
        if (f.type == u"FILE" || f.type == u"IMAGE")
            columns << qualified + dialect.quoteIdentifier(f.name + QStringLiteral("_filename"));
    }
    return columns.join(u',');
}

QString FieldTypeOf(const platform::TableSchema &schema, const QString &table,
                    const QString &field)
{
    // Checked before the schema lookup, so record_count reads as a counter even in a table that
    // does not declare it.
    if (field == u"record_count")
        return QStringLiteral("COUNTER");
    const platform::FieldDefinition *f = schema.field(table, field);
    return f ? f->type : QString();
}

int CounterStartOf(const platform::TableSchema &schema, const QString &table)
{
    const platform::FieldDefinition *f = schema.field(table, QStringLiteral("record_count"));
    // The declared type text of record_count holds the start number; a table without that field
    // gives 0.
    return f ? project::ToInteger(f->type, 0) : 0;
}

QString ExpandCalcFields(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                         const QString &selectList, bool aliasWithTable)
{
    // Items are matched untrimmed, so a blank after a comma keeps an item from matching and it
    // passes through unchanged.
    QStringList items = selectList.split(u',');
    for (QString &item : items) {
        bool replaced = false;
        for (const platform::TableDefinition &t : schema.tables) {
            for (const platform::FieldDefinition &f : t.fields) {
                if (!f.isCalculated())
                    continue;
                const QString name = t.name + u'.' + f.calcName();
                const QString column =
                    dialect.quoteIdentifier(t.name) + u'.' + dialect.quoteIdentifier(f.calcName());
                const QString aliased = column + QStringLiteral(" AS ") + dialect.quoteIdentifier(name);
                // Each item is replaced by the first calculated field, across all tables, whose
                // quoted column or aliased spelling it equals ignoring case; the breaks end the
                // search there.
                if (!sameText(item, column) && !sameText(item, aliased))
                    continue;
                QString expression = f.expressionText();
                // An empty or single-blank expression becomes the literal ' ' so that the item
                // still yields a column.
                if (expression.isEmpty() || expression == u" ")
                    expression = QStringLiteral("' '");
                item = expression + QStringLiteral(" AS '") +
                       (aliasWithTable ? name : f.calcName()) + u'\'';
                replaced = true;
                break;
            }
            if (replaced)
                break;
        }
    }
    QString result = items.join(u',');
    // A select list ending in a comma splits into a trailing empty item, whose separator is
    // dropped here.
    if (result.endsWith(u','))
        result.chop(1);
    return result;
}

QString CalcExpressionOf(const platform::TableSchema &schema, const QString &table,
                         const QString &field)
{
    const platform::FieldDefinition *f = schema.calculatedField(table + u'.' + field);
    return f ? u'(' + f->expressionText() + u')' : QString();
}

bool IsCalcField(const platform::TableSchema &schema, const QString &qualifiedName)
{
    return schema.calculatedField(qualifiedName) != nullptr;
}

} // namespace records
