// The database routines of the script library and the result sets they hand to scripts.

#include "HostDataAccess.h"
#include "HostLibrary.h"
#include "HostReports.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "db/Database.h"
#include "db/SqlDialect.h"
#include "db/SqliteDatabase.h"
#include "store/AtomicFile.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace script
{

namespace
{

using pascal::Call;

// A transaction the script began on the SQLite connection; committing it ends it.
class TransactionObject : public QObject
{
    Q_OBJECT
};

// A result set that a script holds: its rows are read at once, so that the script can go
// back and forth and count them while the connection runs other statements.
class DataSetObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Column names in result order; classes holds each column's value class at the same index, and
    // every entry of rows has one value per name.
    QStringList names;
    QList<platform::ValueClass> classes;
    QList<QVariantList> rows;
    // Index of the current row, counted from 0; it equals rows.size() once the cursor has moved
    // past the last row, and an empty set is at its end from the start.
    int current = 0;
    bool eof() const { return current >= rows.size(); }
    // The cell of the current row, or a null variant when the cursor is past the end or the column
    // lies outside 0..names.size()-1, so fields read after the last row give null rather than
    // failing.
    QVariant value(int column) const
    {
        if (eof() || column < 0 || column >= names.size())
            return QVariant::fromValue(nullptr);
        return rows[current][column];
    }
};

// The field list a script reaches through Fields; it holds no state of its own, and its parent is
// the data set whose columns it lists.
class FieldsObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// One column of a data set. It keeps only the column index and reads the owner's current row on
// each access, so a field a script holds follows the cursor as Next and Prior move it.
class FieldObject : public QObject
{
    Q_OBJECT
public:
    FieldObject(DataSetObject *owner, int column) : QObject(owner), column(column) {}
    int column;
    // The parent is always the owning DataSetObject given to the constructor, which is what makes
    // the static cast hold.
    DataSetObject *dataSet() const { return static_cast<DataSetObject *>(parent()); }
};

// Made on first use as a direct child of the data set and found again afterwards, so every Fields
// access gives the same object.
FieldsObject *fieldsOf(DataSetObject *ds)
{
    if (auto *fields = ds->findChild<FieldsObject *>(QString(), Qt::FindDirectChildrenOnly))
        return fields;
    return new FieldsObject(ds);
}

// Fields are cached as direct children by column, so asking twice for one column gives the same
// object; the search is linear in the fields made so far.
FieldObject *fieldOf(DataSetObject *ds, int column)
{
    for (FieldObject *f : ds->findChildren<FieldObject *>(QString(), Qt::FindDirectChildrenOnly))
        if (f->column == column)
            return f;
    return new FieldObject(ds, column);
}

// Converts one cell by the class of its stored value, not by the column's class, so one column can
// mix integers and text across rows.
QVariant cellValue(const platform::ResultSet &r, int column)
{
    switch (r.valueClass(column)) {
    case platform::ValueClass::Null:
        return QVariant::fromValue(nullptr);
    case platform::ValueClass::Integer:
        return QVariant(qlonglong(r.integer(column)));
    case platform::ValueClass::Float:
        return QVariant(r.real(column));
    case platform::ValueClass::Blob:
        // Each blob byte becomes the character with the same number (byte 0xFF becomes U+00FF),
        // which xmlOfDataSet turns back into bytes with toLatin1.
        return QVariant(QString::fromLatin1(r.blob(column)));
    default:
        return QVariant(r.text(column));
    }
}

// Reads every row; false with error set when stepping failed.
bool readAll(platform::ResultSet &r, DataSetObject &ds, QString &error)
{
    // Names and classes are appended, not replaced, so the target must start empty;
    // LoadScriptDataSet clears it first and runStatement passes a new object.
    for (int i = 0; i < r.columnCount(); ++i) {
        ds.names << r.columnName(i);
        ds.classes << r.columnClass(i);
    }
    while (r.next()) {
        QVariantList row;
        row.reserve(r.columnCount());
        for (int i = 0; i < r.columnCount(); ++i)
            row << cellValue(r, i);
        ds.rows << row;
    }
    // An empty error text after stepping stops means every row was read.
    error = r.errorText();
    return error.isEmpty();
}

DataSetObject *dataSetSelf(Call &c)
{
    return selfAs<DataSetObject>(c, "a result set");
}

FieldObject *fieldSelf(Call &c)
{
    return selfAs<FieldObject>(c, "a field");
}

// Names match case-insensitively and the first matching column wins when two columns share a name.
FieldObject *fieldByName(Call &c, DataSetObject *ds, const QString &name)
{
    for (int i = 0; i < ds->names.size(); ++i)
        if (ds->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return fieldOf(ds, i);
    c.raise(QStringLiteral("Field '%1' not found").arg(name), QStringLiteral("EDatabaseError"));
}

// The index counts from 0; an index outside 0..FieldCount-1 raises EListError rather than giving a
// field.
FieldObject *fieldByIndex(Call &c, DataSetObject *ds, qint64 index)
{
    if (index < 0 || index >= ds->names.size())
        c.raise(QStringLiteral("List index out of bounds (%1)").arg(index),
                QStringLiteral("EListError"));
    return fieldOf(ds, int(index));
}

QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        // Formats are tried from the most precise down, so a text with milliseconds keeps them and
        // a bare date gives midnight; other values and texts no format matches fall back to
        // QVariant's own conversion.
        for (const char *format :
             {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
            if (dt.isValid())
                return dt;
        }
    }
    return v.toDateTime();
}

void registerDataSetClasses(pascal::Engine &e)
{
    // TDataSet properties and methods work only on the rows already read; each looks up its
    // DataSetObject from the call's self.
    e.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"),
               &DataSetObject::staticMetaObject)
        .addProperty(QStringLiteral("Eof"), QStringLiteral("Boolean"),
                     [](Call &c) { c.setBoolResult(dataSetSelf(c)->eof()); })
        .addProperty(QStringLiteral("Bof"), QStringLiteral("Boolean"),
                     [](Call &c) { c.setBoolResult(dataSetSelf(c)->current == 0); })
        .addProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
                     [](Call &c) { c.setIntResult(dataSetSelf(c)->rows.size()); })
        .addProperty(QStringLiteral("RecNo"), QStringLiteral("Integer"),
                     [](Call &c) { c.setIntResult(dataSetSelf(c)->current + 1); })
        .addProperty(QStringLiteral("FieldCount"), QStringLiteral("Integer"),
                     [](Call &c) { c.setIntResult(dataSetSelf(c)->names.size()); })
        .addProperty(QStringLiteral("Active"), QStringLiteral("Boolean"),
                     [](Call &c) { c.setBoolResult(true); })
        .addProperty(
            QStringLiteral("Fields"), QStringLiteral("TFields"),
            [](Call &c) { c.setObjectResult(fieldsOf(dataSetSelf(c)), QStringLiteral("TFields")); })
        .addMethod(QStringLiteral("procedure Next"),
                   [](Call &c) {
                       DataSetObject *ds = dataSetSelf(c);
                       // Next stops at the end: at Eof it leaves current where it is, so Eof stays
                       // true.
                       if (!ds->eof())
                           ++ds->current;
                   })
        .addMethod(QStringLiteral("procedure Prior"),
                   [](Call &c) {
                       DataSetObject *ds = dataSetSelf(c);
                       if (ds->current > 0)
                           --ds->current;
                   })
        .addMethod(QStringLiteral("procedure First"), [](Call &c) { dataSetSelf(c)->current = 0; })
        .addMethod(QStringLiteral("procedure Last"),
                   [](Call &c) {
                       DataSetObject *ds = dataSetSelf(c);
                       // Moves to the last row, or to 0 on an empty set, where Eof is then true.
                       ds->current = std::max<int>(0, int(ds->rows.size()) - 1);
                   })
        .addMethod(QStringLiteral("procedure Open"), [](Call &) {})
        .addMethod(QStringLiteral("procedure Close"), [](Call &) {})
        .addMethod(QStringLiteral("function IsEmpty: Boolean"),
                   [](Call &c) { c.setBoolResult(dataSetSelf(c)->rows.isEmpty()); })
        .addMethod(QStringLiteral("function FieldByName(const FieldName: string): TField"),
                   [](Call &c) {
                       c.setObjectResult(fieldByName(c, dataSetSelf(c), c.stringArg(0)),
                                         QStringLiteral("TField"));
                   });

    // Shared by the TFields members: checks that self is a field list and returns the data set it
    // belongs to.
    const auto fieldsDataSet = [](Call &c) {
        auto *fields = qobject_cast<FieldsObject *>(c.self());
        if (!fields)
            c.raise(QStringLiteral("The object is not a field list"));
        return static_cast<DataSetObject *>(fields->parent());
    };
    e.addClass(QStringLiteral("TFields"), QStringLiteral("TObject"),
               &FieldsObject::staticMetaObject)
        .addProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                     [fieldsDataSet](Call &c) { c.setIntResult(fieldsDataSet(c)->names.size()); })
        .addDefaultProperty(QStringLiteral("Fields"), QStringLiteral("Integer"),
                            QStringLiteral("TField"),
                            [fieldsDataSet](Call &c) {
                                // The default property counts from 0, so Fields[0] is the first
                                // column.
                                c.setObjectResult(fieldByIndex(c, fieldsDataSet(c), c.intArg(0)),
                                                  QStringLiteral("TField"));
                            })
        .addMethod(QStringLiteral("function FieldByNumber(FieldNo: Integer): TField"),
                   [fieldsDataSet](Call &c) {
                       // FieldByNumber counts from 1, so FieldByNumber(1) is Fields[0].
                       c.setObjectResult(fieldByIndex(c, fieldsDataSet(c), c.intArg(0) - 1),
                                         QStringLiteral("TField"));
                   })
        .addMethod(QStringLiteral("function FieldByName(const FieldName: string): TField"),
                   [fieldsDataSet](Call &c) {
                       c.setObjectResult(fieldByName(c, fieldsDataSet(c), c.stringArg(0)),
                                         QStringLiteral("TField"));
                   });

    // Each TField getter reads the cell of the owner's current row through this.
    const auto value = [](Call &c) {
        FieldObject *f = fieldSelf(c);
        return f->dataSet()->value(f->column);
    };
    // A null cell is held as a variant of type nullptr, which DataSetObject::value also gives past
    // the end.
    const auto isNull = [](const QVariant &v) { return v.typeId() == QMetaType::Nullptr; };
    e.addClass(QStringLiteral("TField"), QStringLiteral("TComponent"),
               &FieldObject::staticMetaObject)
        .addProperty(QStringLiteral("FieldName"), QStringLiteral("string"),
                     [](Call &c) {
                         FieldObject *f = fieldSelf(c);
                         c.setStringResult(f->dataSet()->names.value(f->column));
                     })
        .addProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                     [value](Call &c) { c.setResult(value(c)); })
        .addProperty(QStringLiteral("IsNull"), QStringLiteral("Boolean"),
                     [value, isNull](Call &c) { c.setBoolResult(isNull(value(c))); })
        .addProperty(QStringLiteral("AsString"), QStringLiteral("string"),
                     [value, isNull](Call &c) {
                         const QVariant v = value(c);
                         // Null reads as an empty string rather than as the variant's own text.
                         c.setStringResult(isNull(v) ? QString() : v.toString());
                     })
        .addProperty(QStringLiteral("AsInteger"), QStringLiteral("Integer"),
                     [value](Call &c) { c.setIntResult(value(c).toLongLong()); })
        .addProperty(QStringLiteral("AsFloat"), QStringLiteral("Double"),
                     [value](Call &c) { c.setRealResult(value(c).toDouble()); })
        .addProperty(QStringLiteral("AsBoolean"), QStringLiteral("Boolean"),
                     [value](Call &c) {
                         const QVariant v = value(c);
                         // A text cell is true when it is "true" in any case or parses as a
                         // nonzero integer, so "TRUE" and "2" are true and "yes" is false; other
                         // cells are true when nonzero as an integer.
                         c.setBoolResult(v.typeId() == QMetaType::QString
                                             ? v.toString().compare(QLatin1String("true"),
                                                                    Qt::CaseInsensitive) == 0 ||
                                                   v.toString().toLongLong() != 0
                                             : v.toLongLong() != 0);
                     })
        .addProperty(QStringLiteral("AsDateTime"), QStringLiteral("TDateTime"),
                     [value](Call &c) { c.setResult(dateTimeOf(value(c))); })
        .addMethod(QStringLiteral("function IsBlob: Boolean"), [](Call &c) {
            FieldObject *f = fieldSelf(c);
            // Decided by the column's class from the result, not by the current cell's value.
            c.setBoolResult(f->dataSet()->classes.value(f->column) == platform::ValueClass::Blob);
        });
}

// A failed statement of a script: its OnSQLException first, then the error box.
void reportScriptSqlError(ScriptHost &host, const QString &function, const QString &message,
                          const QString &sql)
{
    // When the script's OnSQLException handles the error, nothing more is shown.
    if (host.onSQLException(nullptr, message, sql))
        return;
    // This message is not shown to the user.
    if (message == QLatin1String("Cursor not returned from Query"))
        return;
    platform::Runtime &rt = host.runtime();
    // The box text uses carriage returns as its line breaks; answering Yes shows the statement
    // that failed.
    const QString text = QStringLiteral("Error message: \r") + message +
                         QStringLiteral("\r\rScript: \r") + function +
                         QStringLiteral("\r\rDisplay the SQL query for debugging?");
    if (rt.ui().messageBox(host.mainForm(), text, QStringLiteral("Error"),
                           platform::MessageIcon::Error,
                           platform::Yes | platform::No) == platform::Yes)
        rt.ui().showMessage(sql);
}

// Runs a statement of a script into a new result set; null (the error reported) on failure.
// A statement without result columns gives an empty set with no columns.
DataSetObject *runStatement(ScriptHost &host, const QString &function, const QString &sql)
{
    // Either the query itself failing (null result) or a stepping error in readAll ends in the
    // same report; resetting r joins the two paths.
    platform::Database &db = host.runtime().db();
    std::unique_ptr<platform::ResultSet> r = db.query(sql);
    QString error = r ? QString() : db.errorText();
    auto ds = std::make_unique<DataSetObject>();
    if (r && !readAll(*r, *ds, error))
        r.reset();
    if (!r) {
        reportScriptSqlError(host, function, error, sql);
        return nullptr;
    }
    // The caller owns the returned set and must delete it or give it a parent.
    return ds.release();
}

// The NameStartChar ranges of XML 1.0 without the colon, so an escaped name never holds a
// namespace prefix.
bool isNameStart(char32_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// The characters XML 1.0 allows after the first character of a name, again without the colon.
bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A field name as an XML attribute name: a character a name cannot hold (a blank, a
// bracket, a leading digit) is written as _xHHHH_, and so is the "_" that begins a "_x" of
// the name itself, so that the name can be read back.
QString xmlName(const QString &name)
{
    QString out;
    const QList<uint> codes = name.toUcs4();
    // Works on code points so a character outside the BMP is escaped as one unit.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        // An underscore before an x is escaped so that a name like "a_x" is written "a_x005F_x"
        // and cannot be mistaken for an escape.
        const bool startsEscape = c == u'_' && i + 1 < codes.size() && codes[i + 1] == u'x';
        // The first character written is judged as a name start: "1st col" becomes
        // "_x0031_st_x0020_col", since the digit cannot begin a name and the blank cannot appear
        // in one.
        if (startsEscape || !(out.isEmpty() ? isNameStart(c) : isNameChar(c)))
            out += QStringLiteral("_x") +
                   QString::number(uint(c), 16).toUpper().rightJustified(c > 0xFFFF ? 8 : 4, u'0') +
                   u'_';
        else
            out += QString::fromUcs4(&c, 1);
    }
    // An empty column name still needs an attribute name, so it becomes "_".
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Whether XML 1.0 can hold the text at all (not even as a character reference).
bool fitsXml(const QString &text)
{
    // Tab, line feed, carriage return and the allowed ranges pass; other control characters,
    // surrogates and U+FFFE/U+FFFF make the text unwritable.
    for (const char32_t c : text.toUcs4())
        if (!(c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
              (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF)))
            return false;
    return true;
}

// The rows as a data packet: field definitions, then one ROW element per row whose
// attributes hold the values (blobs in hexadecimal). A field whose name is no XML name gets
// an encoded one as attribute, and its own name in "fieldname". False when a value holds a
// character XML cannot carry.
bool xmlOfDataSet(const DataSetObject &ds, QByteArray &out, QString &error)
{
    // Indexed by the numeric value of a column's value class, so the order of this table must
    // follow that enumeration.
    static const char *const types[] = {"string", "i8", "r8", "string", "bin.hex", "dateTime"};
    QStringList attributes;
    // Attribute names must be unique within a ROW; a clash gets _1, _2 and so on, e.g. two columns
    // named id become id and id_1.
    for (const QString &name : ds.names) {
        const QString base = xmlName(name);
        QString attribute = base;
        for (int n = 1; attributes.contains(attribute); ++n)
            attribute = base + u'_' + QString::number(n);
        attributes << attribute;
    }
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (int i = 0; i < ds.names.size(); ++i) {
        // Names are checked before anything is written, so a failure leaves out untouched.
        if (!fitsXml(ds.names[i])) {
            error =
                QStringLiteral("The field name \"%1\" cannot be written as XML").arg(ds.names[i]);
            return false;
        }
        xml.writeStartElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), attributes[i]);
        // The real name is written only when the attribute differs from it, so a reader takes
        // attrname as the field name otherwise.
        if (attributes[i] != ds.names[i])
            xml.writeAttribute(QStringLiteral("fieldname"), ds.names[i]);
        xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(types[int(ds.classes[i])]));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const QVariantList &row : ds.rows) {
        xml.writeStartElement(QStringLiteral("ROW"));
        for (int i = 0; i < ds.names.size(); ++i) {
            const QVariant &v = row[i];
            // A null cell writes no attribute, so a missing attribute in a ROW stands for null.
            if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
                continue;
            // Blob bytes are held as the characters of the same numbers.
            const QString value = ds.classes[i] != platform::ValueClass::Blob ? v.toString()
                                  : v.typeId() == QMetaType::QByteArray
                                      ? QString::fromLatin1(v.toByteArray().toHex())
                                      : QString::fromLatin1(v.toString().toLatin1().toHex());
            if (!fitsXml(value)) {
                error = QStringLiteral("A value of the field \"%1\" holds a character that "
                                       "cannot be written as XML")
                            .arg(ds.names[i]);
                return false;
            }
            xml.writeAttribute(attributes[i], value);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The packet is written to out only after every row passed, as UTF-8.
    out = text.toUtf8();
    return true;
}

} // namespace

// Copies out the columns, classes and rows of a script data set; false, with the lists untouched,
// when the object is not one.
bool dataSetContents(QObject *dataSet, QStringList &names, QList<platform::ValueClass> &classes,
                     QList<QVariantList> &rows)
{
    auto *ds = qobject_cast<DataSetObject *>(dataSet);
    if (!ds)
        return false;
    names = ds->names;
    classes = ds->classes;
    rows = ds->rows;
    return true;
}

QObject *NewScriptDataSet(QObject *parent)
{
    return new DataSetObject(parent);
}

// Empties the set and moves the cursor to the first row before reading, so a reload never mixes
// old and new rows; a null result leaves the set empty and reports success.
bool LoadScriptDataSet(QObject *dataSet, platform::ResultSet *result, QString &error)
{
    auto *ds = qobject_cast<DataSetObject *>(dataSet);
    if (!ds)
        return false;
    ds->names.clear();
    ds->classes.clear();
    ds->rows.clear();
    ds->current = 0;
    error.clear();
    return !result || readAll(*result, *ds, error);
}

QStringList registerDatabaseLibrary(ScriptHost &host)
{
    // The data set classes are registered before the functions that return them.
    pascal::Engine &e = *host.engine();
    registerDataSetClasses(e);
    platform::Runtime &rt = host.runtime();
    // Result sets that scripts hold are freed with the main form at the latest.
    QObject *keeper = host.objectKeeper();

    const std::vector<FunctionHandler> functions = {
        {"SQLExecute",
         [&host](Call &c) {
             // The set is only needed for its first value and is freed when the call returns.
             std::unique_ptr<DataSetObject> ds(
                 runStatement(host, QStringLiteral("SQLExecute"), c.stringArg(0)));
             // The result is the first column of the first row; a failed statement or one with no
             // rows or columns gives an empty variant.
             if (ds && !ds->rows.isEmpty() && !ds->names.isEmpty())
                 c.setResult(ds->rows.first().first());
             else
                 c.setResult(QVariant());
         }},
        {"SQLQuery",
         [&host, &rt, keeper](Call &c) {
             // SQLQuery puts the set into its second argument and returns the changed-row count;
             // on a failed statement it returns 0 and leaves that argument as it was.
             DataSetObject *ds = runStatement(host, QStringLiteral("SQLQuery"), c.stringArg(0));
             if (!ds) {
                 c.setIntResult(0);
                 return;
             }
             const bool mysql = rt.dialect().kind() == platform::Dialect::MySql;
             // Outside MySQL a statement with no result columns gives nil rather than an empty
             // set; on MySQL the set is always handed out.
             if (ds->names.isEmpty() && !mysql) {
                 delete ds;
                 c.setVar(1, QVariant::fromValue<QObject *>(nullptr));
             } else {
                 // Kept alive by the keeper, so the script need not free the set.
                 ds->setParent(keeper);
                 c.setVar(1, QVariant::fromValue<QObject *>(ds));
             }
             // MySQL always reports 0 here; otherwise the count is the connection's rows changed
             // by the last statement.
             c.setIntResult(mysql ? 0 : rt.db().changedRows());
         }},
        {"Last_Insert_id",
         [&rt](Call &c) {
             auto r = rt.db().query(rt.dialect().lastInsertIdQuery());
             // -1 when the query fails or returns no row.
             c.setIntResult(r && r->next() ? r->integer(0) : -1);
         }},
        {"Total_changes",
         [&rt](Call &c) {
             auto r = rt.db().query(QStringLiteral("SELECT total_changes()"));
             c.setIntResult(r && r->next() ? r->integer(0) : -1);
         }},
        {"escape_special_characters",
         [&rt](Call &c) { c.setStringResult(rt.dialect().escapeString(c.stringArg(0))); }},
        {"SaveFileFromDataBase",
         [&rt](Call &c) {
             const QString q(rt.dialect().identifierQuote());
             const QString table = c.stringArg(0), field = c.stringArg(1);
             // For table docs, field pdf and id 7 with a double-quote as identifier quote this is
             // SELECT "pdf","pdf_filename" FROM "docs" WHERE id=7.
             const QString sql = QStringLiteral("SELECT ") + q + field + q + u',' + q + field +
                                 QStringLiteral("_filename") + q + QStringLiteral(" FROM ") + q +
                                 table + q + QStringLiteral(" WHERE id=") +
                                 QString::number(c.intArg(2));
             // The empty string is the result on every path that does not write the file.
             c.setStringResult(QString());
             auto r = rt.db().query(sql);
             if (!r || !r->next() || r->valueClass(0) != platform::ValueClass::Blob)
                 return;
             const QByteArray data = r->blob(0);
             // Backslashes are turned into slashes first so that a stored C:\in\a.pdf yields just
             // a.pdf as the file name.
             const QString stored = QFileInfo(r->text(1).replace(u'\\', u'/')).fileName();
             // Nothing is written when the stored name is empty or when the id matches more than
             // one row.
             if (stored.isEmpty() || r->next())
                 return;
             // The file goes into the system temporary directory under its stored name, and its
             // path is the result.
             const QString path = QDir(QDir::tempPath()).filePath(stored);
             if (platform::writeFileAtomically(path, data, nullptr))
                 c.setStringResult(path);
         }},
        {"DataSetToXML",
         [](Call &c) {
             // Only a script data set can be written; any other object raises an error.
             auto *ds = qobject_cast<DataSetObject *>(c.objectArg(0));
             if (!ds)
                 c.raise(QStringLiteral("DataSetToXML needs a result set"));
             QByteArray xml;
             QString error;
             // The file is written only when the XML could be built, and false means either step
             // failed.
             c.setBoolResult(xmlOfDataSet(*ds, xml, error) &&
                             platform::writeFileAtomically(c.stringArg(1), xml, &error));
         }},
        // The transaction object lives until the commit ends it (or the host ends); nil when
        // the transaction did not begin (one is already open).
        {"BeginSQLiteTransaction",
         [&rt, keeper](Call &c) {
             // When BEGIN fails no object is made and the script gets nil.
             if (!rt.sqlite().exec(QStringLiteral("BEGIN TRANSACTION"))) {
                 c.setObjectResult(nullptr);
                 return;
             }
             auto *transaction = new TransactionObject;
             transaction->setParent(keeper);
             c.setObjectResult(transaction);
         }},
        {"CommitSQLiteTransaction",
         [&rt](Call &c) {
             // COMMIT runs whether or not a transaction object is passed; the object is deleted
             // later, after the call returns.
             rt.sqlite().exec(QStringLiteral("COMMIT"));
             if (QObject *transaction = c.objectArg(0))
                 transaction->deleteLater();
         }},
    };
    // Errors from registering the transaction class and from registering the functions are
    // returned together.
    QStringList errors =
        registerClassMembers(e, "TDBXSqliteTransaction", {}, &TransactionObject::staticMetaObject);
    return errors << registerFunctions(e, functions);
}

} // namespace script

#include "HostDatabase.moc"
