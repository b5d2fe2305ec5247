#include "FillForm.h"

#include "AForm.h"
#include "ButtonActions.h"
#include "LinkedFiles.h"
#include "TableDefinitions.h"
#include "ValueOps.h"
#include "db/Database.h"
#include "dbButton.h"
#include "dbCheckBox.h"
#include "dbComboBox.h"
#include "dbDateTimePicker.h"
#include "dbEdit.h"
#include "dbEditCount.h"
#include "dbFileToDatabase.h"
#include "dbImageDataBase.h"
#include "dbMemo.h"
#include "dbMonthCalendar.h"
#include "dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace actions
{

using controls::TActionDbType;
using platform::Runtime;

namespace
{

// The table and field a control is bound to, for the kinds that load plain values.
bool boundTo(QObject *c, QString &table, QString &field)
{
    using namespace controls;
    if (auto *e = qobject_cast<TdbEdit *>(c)) {
        table = e->FTable;
        field = e->FField;
    } else if (auto *m = qobject_cast<TdbMemo *>(c)) {
        table = m->FTable;
        field = m->FField;
    } else if (auto *b = qobject_cast<TdbCheckBox *>(c)) {
        table = b->FTable;
        field = b->FField;
    } else if (auto *p = qobject_cast<TdbDateTimePicker *>(c)) {
        table = p->FTable;
        field = p->FField;
    } else if (auto *k = qobject_cast<TdbMonthCalendar *>(c)) {
        table = k->FTable;
        field = k->FField;
    } else {
        return false;
    }
    return true;
}

void addSorted(QStringList &list, const QString &item)
{
    for (const QString &s : std::as_const(list))
        if (s.compare(item, Qt::CaseInsensitive) == 0)
            return;
    list << item;
}

QString selectStatement(Runtime &rt, project::TAForm &form, const QString &g, int id)
{
    const QChar q = rt.QuoteChar;
    QStringList joins, extras;
    for (QObject *c : form.findChildren<QObject *>()) {
        QString table, field;
        if (!boundTo(c, table, field) || table.isEmpty() ||
            table.compare(g, Qt::CaseInsensitive) == 0)
            continue;
        if (!records::FieldExists(rt, g, QStringLiteral("id_") + table))
            continue;
        addSorted(joins, table);
        addSorted(extras, q + table + q + u'.' + q + field + q);
    }
    const auto caseless = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::sort(joins.begin(), joins.end(), caseless);
    std::sort(extras.begin(), extras.end(), caseless);
    QString extraText, joinText;
    if (!joins.isEmpty() && !extras.isEmpty()) {
        for (const QString &c : std::as_const(extras))
            extraText += u',' + c + QStringLiteral(" AS '") + QString(c).remove(q) + u'\'';
        for (const QString &t : std::as_const(joins))
            joinText += QStringLiteral(" LEFT OUTER JOIN ") + q + t + q + QStringLiteral(" ON ") +
                        q + g + q + u'.' + q + QStringLiteral("id_") + t + q +
                        QStringLiteral(" = ") + q + t + q + QStringLiteral(".id");
    }
    return QStringLiteral("SELECT ") +
           records::ExpandCalcFields(rt, records::TableColumnList(rt, g), true) + extraText +
           QStringLiteral(" FROM ") + q + g + q + joinText + QStringLiteral(" WHERE ") + q + g + q +
           QStringLiteral(".id=") + QString::number(id);
}

bool columnMatches(const QString &column, const QString &g, const QString &table,
                   const QString &field)
{
    return (table.compare(g, Qt::CaseInsensitive) == 0 &&
            column.compare(field, Qt::CaseInsensitive) == 0) ||
           column.compare(table + u'.' + field, Qt::CaseInsensitive) == 0;
}

// A stored picture comes from its blob column, a linked one from the file its name points
// at; the name comes from the companion column in both cases.
void loadPicture(Runtime &rt, controls::TdbImageDataBase &image, const platform::ResultSet &row,
                 const QString &g)
{
    using controls::TTypeFileDatabase;
    const QString nameColumn = image.FField + QStringLiteral("_filename");
    QString fileName;
    int blobColumn = -1;
    for (int col = 0; col < row.columnCount(); ++col) {
        if (columnMatches(row.columnName(col), g, image.FTable, nameColumn) && !row.isNull(col))
            fileName = row.text(col);
        else if (columnMatches(row.columnName(col), g, image.FTable, image.FField))
            blobColumn = col;
    }
    if (image.FType == TTypeFileDatabase::tflStore) {
        if (blobColumn >= 0 && !row.isNull(blobColumn))
            image.loadPictureData(row.blob(blobColumn), fileName);
    } else if (image.FType == TTypeFileDatabase::tflLinkFile && !fileName.isEmpty()) {
        QFile file(records::StoredPathToFile(fileName, rt.DatabaseFile));
        if (file.open(QIODevice::ReadOnly))
            image.loadPictureData(file.readAll(), fileName);
        image.FFileName = fileName;
    }
    image.FImageIsChanged = false;
}

void loadRow(Runtime &rt, project::TAForm &form, const platform::ResultSet &row, const QString &g,
             int id, controls::TdbButton &caller)
{
    using namespace controls;
    for (QObject *c : form.findChildren<QObject *>()) {
        auto *w = qobject_cast<QWidget *>(c);
        QString table, field;
        if (boundTo(c, table, field)) {
            for (int col = 0; col < row.columnCount(); ++col) {
                if (!columnMatches(row.columnName(col), g, table, field))
                    continue;
                // A NULL date leaves the picker unchecked and ends its search.
                if (qobject_cast<TdbDateTimePicker *>(c) && row.isNull(col))
                    break;
                LoadColumnValue(rt, w, row, col);
            }
        } else if (auto *counter = qobject_cast<TdbEditCount *>(c)) {
            if (counter->FTable.compare(g, Qt::CaseInsensitive) != 0)
                continue;
            for (int col = 0; col < row.columnCount(); ++col)
                if (row.columnName(col) == u"record_count")
                    LoadColumnValue(rt, counter, row, col);
        } else if (auto *combo = qobject_cast<TdbComboBox *>(c)) {
            for (int col = 0; col < row.columnCount(); ++col)
                if (combo->FForeignKey.compare(g + u'.' + row.columnName(col),
                                               Qt::CaseInsensitive) == 0)
                    LoadColumnValue(rt, combo, row, col);
        } else if (auto *grid = qobject_cast<TdbStringGridEx *>(c)) {
            if (grid->FListFields.isEmpty() || grid->FGeneralTable.isEmpty())
                continue;
            if (!grid->FAutoExecute) {
                grid->FParentTable = caller.FParentTable;
                grid->FParentTableId = caller.FParentTableId;
                grid->FListControls.clear();
            }
            grid->dbExecute();
            const QString link = grid->saveColumn();
            for (int col = 0; col < row.columnCount(); ++col)
                if (row.columnName(col) == link && !row.isNull(col))
                    grid->setItemID(int(row.integer(col)));
        } else if (auto *image = qobject_cast<TdbImageDataBase *>(c)) {
            loadPicture(rt, *image, row, g);
        } else if (auto *file = qobject_cast<TdbFileToDatabase *>(c)) {
            const QString nameColumn = file->FField + QStringLiteral("_filename");
            for (int col = 0; col < row.columnCount(); ++col) {
                if (!columnMatches(row.columnName(col), g, file->FTable, nameColumn) ||
                    row.isNull(col))
                    continue;
                file->FFileName = row.text(col);
                file->setText(
                    file->FType == TTypeFileDatabase::tflLinkFolder
                        ? file->FFileName
                        : QFileInfo(QString(file->FFileName).replace(u'\\', u'/')).fileName());
                file->FID = id;
            }
        } else if (auto *button = qobject_cast<TdbButton *>(c)) {
            const TActionDbType a = button->FActionType;
            if ((a == TActionDbType::adbSaveRecord &&
                 button->FGeneralTable.compare(g, Qt::CaseInsensitive) == 0) ||
                a == TActionDbType::adbReport || a == TActionDbType::adbReportNoSQL ||
                a == TActionDbType::adbSQL) {
                button->FGeneralTableId = id;
            } else if (a == TActionDbType::adbNewRecord) {
                button->FParentTable = caller.FParentTable;
                button->FParentTableId = caller.FParentTableId;
            }
        }
    }
}

} // namespace

QString FillForm(Runtime &rt, int id, controls::TdbButton &button, const QString &g)
{
    QString changed;
    project::TAForm *opener = FormOf(&button);
    for (const QPointer<QWidget> &candidate : rt.forms) {
        auto *form = qobject_cast<project::TAForm *>(candidate.data());
        if (!form || form->objectName() != button.FFormName)
            continue;
        const QString sql = selectStatement(rt, *form, g, id);
        auto rs = rt.db().query(sql);
        const bool hasRow = rs && rs->next();
        const QString error = !rs ? rt.db().errorText() : rs->errorText();
        if (!error.isEmpty()) {
            if (!rt.script().onSQLException(form, error, sql) &&
                rt.ui().messageBox(form,
                                   QStringLiteral("Error message: \r") + error +
                                       QStringLiteral("\r\rAction (Show Record): \r") +
                                       form->objectName() +
                                       QStringLiteral("\r\rDisplay the SQL query for debugging?"),
                                   QStringLiteral("Error"), platform::MessageIcon::Error,
                                   platform::Yes | platform::No) == platform::Yes)
                rt.ui().showMessage(sql);
            return QString();
        }
        for (QWidget *w : form->findChildren<QWidget *>())
            controls::ClearBeforeLoad(w);
        if (hasRow)
            loadRow(rt, *form, *rs, g, id, button);
        else
            FillForm2(id, *form, g);
        rs.reset();
        form->Hint.clear();
        form->dbAction = QStringLiteral("ShowRecord");
        form->CalledForm = opener;
        if (!form->isVisible())
            ShowModal(*form, opener);
        changed = form->Hint;
    }
    return changed;
}

void FillForm2(int id, project::TAForm &form, const QString &table)
{
    for (controls::TdbButton *b : form.findChildren<controls::TdbButton *>()) {
        switch (b->FActionType) {
        case TActionDbType::adbSaveRecord:
            b->FGeneralTableId = id;
            break;
        case TActionDbType::adbNewRecord:
            b->FParentTable = table;
            b->FParentTableId = id;
            b->FGeneralTableId = id;
            break;
        case TActionDbType::adbSQL:
        case TActionDbType::adbReportNoSQL:
        case TActionDbType::adbReport:
            b->FParentTable = table;
            b->FParentTableId = id;
            break;
        default:
            break;
        }
    }
}

void ShowRecord(Runtime &rt, project::TAForm &form, const QString &table, int id)
{
    controls::TdbButton button(rt.mainForm());
    button.FFormName = form.objectName();
    button.FGeneralTable = table;
    button.FParentTable = table;
    button.FParentTableId = id;
    const QString changed = FillForm(rt, id, button, table);
    if (!changed.isEmpty() && rt.fillDictionaries)
        rt.fillDictionaries(changed);
}

} // namespace actions
