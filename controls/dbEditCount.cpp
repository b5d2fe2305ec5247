/*
 * Implements the record-counter control: a line edit that takes only digits and writes its number
 * into the bound table's record_count column. On a new record, resetForNewRecord and the save of
 * an insert both ask records::NextRecordCount for the next number, starting from FBeginValue. On
 * load, the record_count column of the bound table fills the text. BuildTdbEditCount creates the
 * control from a project element and wires its events.
 */
#include "controls/dbEditCount.h"

#include "controls/Builders.h"
#include "records/Dialect.h"

#include <QRegularExpressionValidator>

namespace controls
{

TdbEditCount::TdbEditCount(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // The validator only limits what the user types; text set by code is parsed again in
    // addSaveColumns.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void TdbEditCount::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (FTable.isEmpty())
        return;
    // A new record takes the next number; an existing one keeps the number it has.
    if (request.insert && isReadOnly())
        setText(QString::number(records::NextRecordCount(context.db, FTable, FBeginValue)));
    const QString value = text().trimmed();
    QString literal = QStringLiteral("NULL");
    if (!value.isEmpty()) {
        // Only a number ever reaches the statement, whatever the control was given.
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok) {
            request.error = QStringLiteral("The counter holds no whole number.");
            request.errorAsHint = true;
            return;
        }
        // Writing the parsed number back drops leading zeros, so "007" is saved as 7.
        literal = QString::number(number);
    }
    request.columns.append({QStringLiteral("record_count"), literal, true});
}

void TdbEditCount::resetForNewRecord(const RecordContext &context)
{
    if (!FTable.isEmpty())
        setText(QString::number(records::NextRecordCount(context.db, FTable, FBeginValue)));
}

void TdbEditCount::loadRecord(const RecordContext &, LoadRequest &request)
{
    // Rows of other tables in the same load are skipped. The table name is compared
    // case-insensitively, the column name exactly.
    if (FTable.compare(request.table, Qt::CaseInsensitive) != 0)
        return;
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col)
        if (row.columnName(col) == u"record_count")
            setText(row.isNull(col) ? QString() : row.text(col));
}

Created BuildTdbEditCount(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbEditCount(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    // ReadOnly defaults to true; turning it off also stops the automatic numbering on insert in
    // addSaveColumns.
    c->setReadOnly(Bool(e, "ReadOnly", true));
    c->FTable = Text(e, "dbTable");
    c->FBeginValue = Int(e, "dbBeginValue", 0);
    // The counter starts blank and gets a number only from resetForNewRecord or a save.
    c->clear();
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    ApplyEventNames(c, e);

    WireLineEdit(c, ctx.router, "OnDefaultChange", "OnDefaultDblClick");
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    return {c, true};
}

} // namespace controls
