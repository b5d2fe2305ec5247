#include "TableDefinitions.h"

#include "ValueText.h"
#include "runtime/Runtime.h"
#include "store/IniFile.h"

namespace records
{

namespace
{

bool sameText(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

struct FieldLine {
    QString table;
    QString field;
    QString type;
};

FieldLine splitFieldLine(const QString &line)
{
    const qsizetype first = line.indexOf(u'=');
    if (first < 0)
        return {line, QString(), QString()};
    const qsizetype second = line.indexOf(u'=', first + 1);
    if (second < 0)
        return {line.left(first), line.mid(first + 1), QString()};
    return {line.left(first), line.mid(first + 1, second - first - 1), line.mid(second + 1)};
}

struct CalcLine {
    QString name; // table.field
    QString table;
    QString field;
    QString expression;
};

CalcLine splitCalcLine(const QString &line)
{
    CalcLine c;
    const qsizetype eq = line.indexOf(u'=');
    c.name = eq < 0 ? line : line.left(eq);
    c.expression = eq < 0 ? QString() : line.mid(eq + 1);
    const qsizetype dot = c.name.indexOf(u'.');
    c.table = dot < 0 ? QString() : c.name.left(dot);
    c.field = dot < 0 ? c.name : c.name.mid(dot + 1);
    return c;
}

// tables.ini cannot hold "=" or line breaks inside a value, so expressions spell them out.
QString expressionText(const QString &raw)
{
    QString e = raw;
    e.replace(QStringLiteral("\\r\\n"), QStringLiteral(" "));
    e.replace(QStringLiteral("^equally^"), QStringLiteral("="));
    return e;
}

platform::IniFile projectTables(const platform::Runtime &runtime)
{
    return platform::IniFile(runtime.ProjectFolder + QStringLiteral("tables.ini"));
}

// Numbers and booleans as project files write them ("$" hexadecimal, "True"/"False").
int intSetting(const platform::IniFile &ini, const QString &table, const QString &key,
               int defaultValue)
{
    return project::ToInteger(ini.value(table, key), defaultValue);
}

bool boolSetting(const platform::IniFile &ini, const QString &table, const QString &key,
                 bool defaultValue)
{
    return project::ToBoolean(ini.value(table, key), defaultValue);
}

bool isOneOf(QChar c, QStringView set)
{
    return set.contains(c);
}

} // namespace

void LoadTableDefinitions(platform::Runtime &runtime, const QString &tablesIniPath)
{
    runtime.FieldTypes.clear();
    runtime.CalcFields.clear();
    const platform::IniFile ini(tablesIniPath);
    for (const QString &table : ini.sections()) {
        for (const auto &entry : ini.entries(table)) {
            QString key = entry.key;
            if (key == u"isdictionary" || key.startsWith(u'@'))
                continue;
            QString value = entry.value;
            if (key.startsWith(u'%')) {
                key.remove(0, 1);
                runtime.CalcFields << table + u'.' + key + u'=' + value;
                value = QStringLiteral("CALC");
            }
            if (!key.isEmpty() && isOneOf(key[0], u">^+~"))
                value = QStringLiteral("INTEGER");
            if (!key.isEmpty() && isOneOf(key[0], u"_->^~+*%"))
                key.remove(0, 1);
            runtime.FieldTypes << table + u'=' + key + u'=' + value;
        }
    }
}

bool IsDictionaryTable(const platform::Runtime &runtime, const QString &table)
{
    return boolSetting(projectTables(runtime), table, QStringLiteral("isdictionary"), false);
}

QString NumberFormatOf(const platform::Runtime &runtime, const QString &table, const QString &field)
{
    const platform::IniFile ini = projectTables(runtime);
    const int decimals = intSetting(ini, table, QStringLiteral("@3") + field, 2);
    const bool thousands = boolSetting(ini, table, QStringLiteral("@4") + field, false);
    QString pattern = QStringLiteral("0");
    if (decimals > 0)
        pattern += u'.' + QString(decimals, u'0');
    if (thousands)
        pattern.prepend(QStringLiteral("#,##"));
    return pattern;
}

bool IsRequiredField(const platform::Runtime &runtime, const QString &table, const QString &field)
{
    const platform::IniFile ini = projectTables(runtime);
    return ini.contains(table, u'-' + field) || ini.contains(table, u'~' + field) ||
           ini.contains(table, u'+' + field);
}

QString FieldAttribute(const platform::Runtime &runtime, const QString &table, const QString &field,
                       int n)
{
    QString value =
        projectTables(runtime).value(table, u'@' + QString::number(n) + field, QString());
    if (value.size() > 4) {
        if (value.startsWith(QStringLiteral("\"(")))
            value.remove(0, 2);
        const qsizetype close = value.indexOf(QStringLiteral(")\""));
        if (close >= 0 && close == value.size() - 2)
            value.chop(2);
    }
    return value;
}

bool FieldExists(const platform::Runtime &runtime, const QString &table, const QString &field)
{
    for (const QString &line : runtime.FieldTypes) {
        const FieldLine f = splitFieldLine(line);
        if (sameText(f.table, table) && sameText(f.field, field))
            return true;
    }
    return false;
}

QString TableColumnList(const platform::Runtime &runtime, const QString &table)
{
    const QChar q = runtime.QuoteChar;
    QString list;
    for (const QString &line : runtime.FieldTypes) {
        const FieldLine f = splitFieldLine(line);
        if (!sameText(f.table, table))
            continue;
        // The names as tables.ini spells them: MySQL table names are case-sensitive on Linux.
        const QString column = q + f.table + q + u'.' + q + f.field;
        list += column + q + u',';
        if (f.type == u"FILE" || f.type == u"IMAGE")
            list += column + QStringLiteral("_filename") + q + u',';
    }
    if (list.endsWith(u','))
        list.chop(1);
    return list;
}

QString FieldTypeOf(const platform::Runtime &runtime, const QString &table, const QString &field)
{
    if (field == u"record_count")
        return QStringLiteral("COUNTER");
    for (const QString &line : runtime.FieldTypes) {
        const FieldLine f = splitFieldLine(line);
        if (sameText(f.table, table) && sameText(f.field, field))
            return f.type;
    }
    return QString();
}

int CounterStartOf(const platform::Runtime &runtime, const QString &table)
{
    const QString head = table + QStringLiteral("=record_count=");
    for (const QString &line : runtime.FieldTypes)
        if (sameText(line.left(head.size()), head))
            return project::ToInteger(line.mid(head.size()), 0);
    return 0;
}

QString ExpandCalcFields(const platform::Runtime &runtime, const QString &selectList,
                         bool aliasWithTable)
{
    const QChar q = runtime.QuoteChar;
    QStringList items = selectList.split(u',');
    for (QString &item : items) {
        for (const QString &line : runtime.CalcFields) {
            const CalcLine c = splitCalcLine(line);
            const QString column = q + c.table + q + u'.' + q + c.field + q;
            const QString aliased = column + QStringLiteral(" AS ") + q + c.name + q;
            if (!sameText(item, column) && !sameText(item, aliased))
                continue;
            QString expression = expressionText(c.expression);
            if (expression.isEmpty() || expression == u" ")
                expression = QStringLiteral("' '");
            item =
                expression + QStringLiteral(" AS '") + (aliasWithTable ? c.name : c.field) + u'\'';
            break;
        }
    }
    QString result = items.join(u',');
    if (result.endsWith(u','))
        result.chop(1);
    return result;
}

QString CalcExpressionOf(const platform::Runtime &runtime, const QString &table,
                         const QString &field)
{
    const QString name = table + u'.' + field;
    for (const QString &line : runtime.CalcFields) {
        const CalcLine c = splitCalcLine(line);
        if (c.name == name)
            return u'(' + expressionText(c.expression) + u')';
    }
    return QString();
}

bool IsCalcField(const platform::Runtime &runtime, const QString &qualifiedName)
{
    for (const QString &line : runtime.CalcFields)
        if (splitCalcLine(line).name == qualifiedName)
            return true;
    return false;
}

} // namespace records
