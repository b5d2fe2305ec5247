/*
 * Checks the table definitions read from the fixture's tables.ini: the field-type and
 * calculated-field lines, dictionary flags, number formats, required fields, attributes, counter
 * starts, column lists and the expansion of calculated fields into SQL. Each test builds its own
 * Project, whose runtime already holds the schema loaded at construction. LoadTableDefinitions or
 * setSchema replace that schema as a whole.
 */
#include "project/TablesIni.h"
#include "records/TableDefinitions.h"
#include "RecordsFixture.h"

using namespace records;
using recordstest::Project;

TEST(LoadTableDefinitions, BuildsOneLinePerFieldAndCalculatedField)
{
    Project p;
    // One "table=field=type" line per field in file order, with the prefix dropped: foreign keys
    // become INTEGER whatever table they name, "%" fields become CALC, the "*" counter line keeps
    // its value, and "@" attribute lines and lowercase isdictionary keys are left out.
    const QStringList fieldTypes = {
        "customers=name=TEXT",
        "customers=city=TEXT",
        "customers=record_count=100",
        "customers=photo=IMAGE",
        "customers=cv=FILE",
        "colors=name=TEXT",
        "orders=id_customers=INTEGER",
        "orders=id_customers2=INTEGER",
        "orders=total=CALC",
        "orders=label=CALC",
        "orders=blank=CALC",
        "orders=price=CURRENCY",
        "orders=qty=INTEGER",
        "orders=paid=BOOLEAN",
        "orders=ordered=DATE",
        "orders=stamp=DATETIME",
        "orders=at=TIME",
        "orders=weight=REAL",
        "orders=note=TEXT",
        "orders=id_colors=INTEGER",
        "parts=id_orders=INTEGER",
        "parts=size=TEXT",
        // Only the exact key "isdictionary" is left out.
        "amounts=IsDictionary=0",
        "amounts=amount=CURRENCY",
        "amounts=plain=CURRENCY",
        "amounts=label=TEXT",
    };
    EXPECT_EQ(records::FieldTypeLines(p.rt.schema()), fieldTypes);
    // The expressions are kept exactly as written, "^equally^" and the literal "\r\n" included.
    const QStringList calcFields = {
        "orders.total=price*qty",
        "orders.label=CASE WHEN qty^equally^1 THEN 'one'\\r\\nELSE 'many' END",
        "orders.blank=",
    };
    EXPECT_EQ(records::CalcFieldLines(p.rt.schema()), calcFields);
}

TEST(LoadTableDefinitions, ReplacesEarlierListsAndIgnoresMissingFile)
{
    Project p;
    // A missing file leaves empty lists rather than the earlier definitions.
    LoadTableDefinitions(p.rt, p.rt.paths.ProjectFolder + "missing.ini");
    EXPECT_TRUE(records::FieldTypeLines(p.rt.schema()).isEmpty());
    EXPECT_TRUE(records::CalcFieldLines(p.rt.schema()).isEmpty());
}

TEST(TableDefinitions, TablesIniIsReadOnceAtStartUp)
{
    Project p;
    // Values "1" and "True" both mark a dictionary, "0" does not, and table names ignore case.
    EXPECT_TRUE(IsDictionaryTable(p.rt.schema(), "customers"));
    EXPECT_TRUE(IsDictionaryTable(p.rt.schema(), "COLORS"));
    EXPECT_FALSE(IsDictionaryTable(p.rt.schema(), "orders"));
    EXPECT_FALSE(IsDictionaryTable(p.rt.schema(), "amounts"));
    EXPECT_FALSE(IsDictionaryTable(p.rt.schema(), "nowhere"));

    // The definitions are those of start-up until they are read again.
    testsupport::writeFile(p.dir.path(), "tables.ini", "[orders]\nisdictionary=1\n");
    EXPECT_FALSE(IsDictionaryTable(p.rt.schema(), "orders"));
    // Reloading replaces the whole schema, so customers loses its flag.
    records::LoadTableDefinitions(p.rt, p.rt.paths.tablesFile());
    EXPECT_TRUE(IsDictionaryTable(p.rt.schema(), "orders"));
    EXPECT_FALSE(IsDictionaryTable(p.rt.schema(), "customers"));
}

TEST(TableDefinitions, NumberFormatOf)
{
    Project p;
    // @3 gives the decimal count and @4 turns on thousands grouping, with "$3" and "true" read as
    // 3 and on; a field without attributes and an unknown table fall back to "0.00".
    const struct {
        const char *table, *field, *pattern;
    } cases[] = {
        {"amounts", "amount", "#,##0"},    // @3 0 and @4 1
        {"amounts", "plain", "#,##0.000"}, // "$3" and "true" as project files write them {"orders",
                                           // "price", "#,##0.00"},
        {"orders", "weight", "0.00"},
        {"nowhere", "x", "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormatOf(p.rt.schema(), c.table, c.field), c.pattern) << c.table << "." << c.field;
}

TEST(TableDefinitions, IsRequiredField)
{
    Project p;
    // Only the prefixes "-", "+" and "~" make a field required; plain, ">" and "^" fields,
    // calculated fields and unknown tables do not.
    const struct {
        const char *table, *field;
        bool required;
    } cases[] = {
        {"customers", "name", true},        // -
        {"orders", "id_customers", true},   // +
        {"parts", "id_orders", true},       // ~
        {"ORDERS", "NOTE", true},           // names ignore case
        {"orders", "id_customers2", false}, // >
        {"orders", "id_colors", false},     // ^
        {"orders", "price", false},         {"orders", "total", false}, {"nowhere", "name", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsRequiredField(p.rt.schema(), c.table, c.field), c.required) << c.table << "." << c.field;
}

TEST(TableDefinitions, FieldAttributeUnwrapsQuotedParentheses)
{
    Project p;
    // A quoted value wrapped in parentheses is unwrapped to its inner text, so "($ )" gives "$ "
    // with its blank kept; an attribute index that is not set gives an empty text.
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "orders", "price", 1), "$ ");
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "orders", "price", 2), " EUR");
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "orders", "price", 3), "");
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "amounts", "amount", 3), "0");
    // Four characters or fewer stay as they are.
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "amounts", "label", 1), "\"ab\"");
    // "(x)" with its quotes is five characters long, so it is unwrapped to "x".
    EXPECT_EQ(FieldAttribute(p.rt.schema(), "amounts", "label", 2), "x");
}

TEST(TableDefinitions, FieldExistsAndFieldTypeOf)
{
    Project p;
    // Names ignore case and calculated fields exist with type CALC. The lowercase name
    // "record_count" reports COUNTER even in a table without it, while "RECORD_COUNT" in customers
    // gives the stored value "100".
    const struct {
        const char *table, *field;
        bool exists;
        const char *type;
    } cases[] = {
        {"orders", "price", true, "CURRENCY"},
        {"Orders", "PRICE", true, "CURRENCY"},
        {"orders", "total", true, "CALC"},
        {"orders", "id_customers", true, "INTEGER"},
        {"customers", "record_count", true, "COUNTER"},
        {"orders", "record_count", false, "COUNTER"},
        {"customers", "RECORD_COUNT", true, "100"},
        {"orders", "id", false, ""},
        {"orders", "name", false, ""},
        {"nowhere", "price", false, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FieldExists(p.rt.schema(), c.table, c.field), c.exists) << c.table << "." << c.field;
        EXPECT_EQ(FieldTypeOf(p.rt.schema(), c.table, c.field), c.type) << c.table << "." << c.field;
    }
}

TEST(TableDefinitions, CounterStartOf)
{
    Project p;
    EXPECT_EQ(CounterStartOf(p.rt.schema(), "customers"), 100);
    EXPECT_EQ(CounterStartOf(p.rt.schema(), "CUSTOMERS"), 100);
    EXPECT_EQ(CounterStartOf(p.rt.schema(), "orders"), 0);
    // A value that is not a number gives 0, and a "$" prefix reads hexadecimal, so "$10" is 16.
    p.rt.setSchema(project::ReadTableSchemaFromText("[t]\n*record_count=abc\n[h]\n*record_count=$10\n"));
    EXPECT_EQ(CounterStartOf(p.rt.schema(), "t"), 0);
    EXPECT_EQ(CounterStartOf(p.rt.schema(), "h"), 16);
}

TEST(TableDefinitions, TableColumnListInBothDialects)
{
    Project p;
    // The table name takes the schema's spelling whatever case is asked for, and each IMAGE or
    // FILE field is followed by its "_filename" column.
    EXPECT_EQ(TableColumnList(p.rt.schema(), p.rt.dialect(), "CUSTOMERS"),
              R"("customers"."name","customers"."city","customers"."record_count",)"
              R"("customers"."photo","customers"."photo_filename","customers"."cv",)"
              R"("customers"."cv_filename")");
    p.rt.setDatabaseKind(platform::Dialect::MySql);
    EXPECT_EQ(TableColumnList(p.rt.schema(), p.rt.dialect(), "colors"), "`colors`.`name`");
    // An unknown table gives an empty list.
    EXPECT_EQ(TableColumnList(p.rt.schema(), p.rt.dialect(), "nowhere"), "");
}

TEST(TableDefinitions, ExpandCalcFields)
{
    Project p;
    // A whole item naming a calculated field, matched ignoring case, becomes its expression with a
    // single-quoted alias: "table.field" when alias is set, else the field alone. An existing "as"
    // alias and a trailing comma are dropped, and an empty expression becomes "' '". Inside the
    // expression "^equally^" turns into "=" and the literal "\r\n" into one blank.
    const struct {
        const char *list;
        bool alias;
        const char *expanded;
    } cases[] = {
        {R"("orders"."price","orders"."total")", true,
         R"("orders"."price",price*qty AS 'orders.total')"},
        {R"("orders"."price","orders"."total")", false, R"("orders"."price",price*qty AS 'total')"},
        {R"("ORDERS"."Total" as "orders.total")", false, "price*qty AS 'total'"},
        {R"("orders"."label")", true,
         "CASE WHEN qty=1 THEN 'one' ELSE 'many' END AS 'orders.label'"},
        {R"("orders"."blank",)", false, "' ' AS 'blank'"},
        // Only whole items match: a blank before the name or a bare name is left alone.
        {R"("orders"."qty", "orders"."total",total)", true,
         R"("orders"."qty", "orders"."total",total)"},
        {"", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandCalcFields(p.rt.schema(), p.rt.dialect(), c.list, c.alias), c.expanded) << c.list;
    p.rt.setDatabaseKind(platform::Dialect::MySql);
    // The MySQL form with backticks is matched too, and the alias still uses single quotes.
    EXPECT_EQ(ExpandCalcFields(p.rt.schema(), p.rt.dialect(), "`orders`.`total` AS `orders.total`", true),
              "price*qty AS 'orders.total'");
}

TEST(TableDefinitions, CalcExpressionOfAndIsCalcFieldCompareExactly)
{
    Project p;
    // The expression comes in parentheses with the same replacements; table and field must match
    // in case exactly, so "Orders" finds nothing, and a field that is not calculated gives an
    // empty text.
    EXPECT_EQ(CalcExpressionOf(p.rt.schema(), "orders", "total"), "(price*qty)");
    EXPECT_EQ(CalcExpressionOf(p.rt.schema(), "orders", "label"),
              "(CASE WHEN qty=1 THEN 'one' ELSE 'many' END)");
    EXPECT_EQ(CalcExpressionOf(p.rt.schema(), "orders", "blank"), "()");
    EXPECT_EQ(CalcExpressionOf(p.rt.schema(), "Orders", "total"), "");
    EXPECT_EQ(CalcExpressionOf(p.rt.schema(), "orders", "price"), "");
    // IsCalcField takes the qualified name and also compares exactly; a bare field name is not
    // enough.
    EXPECT_TRUE(IsCalcField(p.rt.schema(), "orders.total"));
    EXPECT_FALSE(IsCalcField(p.rt.schema(), "orders.TOTAL"));
    EXPECT_FALSE(IsCalcField(p.rt.schema(), "orders.price"));
    EXPECT_FALSE(IsCalcField(p.rt.schema(), "total"));
}
