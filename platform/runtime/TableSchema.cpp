/*
 * Answers questions about tables.ini entries: what a field key's prefix means, how an expression
 * is stored, and lookups of tables, keys and fields by name ignoring case, each returning the
 * first match in file order.
 */
#include "runtime/TableSchema.h"

namespace platform {

namespace {

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0 || a.toLower() == b.toLower();
}

} // namespace

bool FieldDefinition::isReference() const
{
    // Of these prefixes, + and ~ also count as required in isRequired, while - is required without
    // being a reference.
    const QChar c = prefix();
    return c == u'+' || c == u'>' || c == u'^' || c == u'~';
}

bool FieldDefinition::isRequired() const
{
    const QChar c = prefix();
    return c == u'-' || c == u'+' || c == u'~';
}

QString FieldDefinition::expressionText() const
{
    // tables.ini cannot hold "=" or line breaks inside a value, so expressions spell them out.
    QString e = value;
    // The pair replaced is backslash, r, backslash, n written out as text, not real line breaks;
    // "a^equally^b" becomes "a=b".
    e.replace(QStringLiteral("\\r\\n"), QStringLiteral(" "));
    e.replace(QStringLiteral("^equally^"), QStringLiteral("="));
    return e;
}

bool TableDefinition::hasKey(const QString &key) const
{
    for (const Entry &e : entries)
        if (sameText(e.key, key))
            return true;
    return false;
}

QString TableDefinition::value(const QString &key, const QString &defaultValue) const
{
    for (const Entry &e : entries)
        if (sameText(e.key, key))
            return e.value;
    return defaultValue;
}

const FieldDefinition *TableDefinition::field(const QString &name) const
{
    for (const FieldDefinition &f : fields)
        if (sameText(f.name, name))
            return &f;
    return nullptr;
}

const TableDefinition *TableSchema::table(const QString &name) const
{
    for (const TableDefinition &t : tables)
        if (sameText(t.name, name))
            return &t;
    return nullptr;
}

const FieldDefinition *TableSchema::field(const QString &table, const QString &field) const
{
    // A table may appear under two spellings only as one merged section, so the first
    // match is the only one.
    const TableDefinition *t = this->table(table);
    // Null when the table is missing; the field lookup itself ignores case.
    return t ? t->field(field) : nullptr;
}

const FieldDefinition *TableSchema::calculatedField(const QString &qualifiedName) const
{
    for (const TableDefinition &t : tables)
        for (const FieldDefinition &f : t.fields)
            if (f.isCalculated() && t.name + u'.' + f.calcName() == qualifiedName)
                return &f;
    return nullptr;
}

} // namespace platform
