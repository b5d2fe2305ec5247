#include "SaveRecord.h"

#include "AForm.h"
#include "Dialect.h"
#include "LinkedFiles.h"
#include "Names.h"
#include "Runners.h"
#include "ShowControlHint.h"
#include "TableDefinitions.h"
#include "ValueOps.h"
#include "dbButton.h"
#include "dbCheckBox.h"
#include "dbComboBox.h"
#include "dbDateTimePicker.h"
#include "dbEdit.h"
#include "dbEditCount.h"
#include "dbFileToDatabase.h"
#include "dbImageDataBase.h"
#include "dbMemo.h"
#include "dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QFile>

namespace actions
{

using platform::Runtime;

QWidget *FindControl(project::TAForm &form, const QString &name)
{
    for (QWidget *w : form.findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty())
            return w;
    return nullptr;
}

namespace
{

QList<QWidget *> listedControls(project::TAForm &form, const QString &list)
{
    QList<QWidget *> controls;
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts))
        if (QWidget *w = FindControl(form, name.trimmed()))
            controls << w;
    return controls;
}

// The first listed control that must hold a value and does not; null when all are fine.
// A multi-select lookup box stops the action with its own message.
bool requiredFieldsFilled(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    using namespace controls;
    for (QWidget *w : listedControls(form, button.FListControls)) {
        bool missing = false;
        if (auto *edit = qobject_cast<TdbEdit *>(w)) {
            missing = edit->isEmpty() && records::IsRequiredField(rt, edit->FTable, edit->FField);
        } else if (auto *memo = qobject_cast<TdbMemo *>(w)) {
            missing = memo->toPlainText().isEmpty() &&
                      records::IsRequiredField(rt, memo->FTable, memo->FField);
        } else if (auto *box = qobject_cast<TdbCheckBox *>(w)) {
            missing = box->checkState() == Qt::PartiallyChecked &&
                      records::IsRequiredField(rt, box->FTable, box->FField);
        } else if (auto *combo = qobject_cast<TdbComboBox *>(w)) {
            if (combo->FMultiSelect) {
                rt.ui().messageBox(&form,
                                   rt.Lang.Component + QStringLiteral(": ") + form.objectName() +
                                       u'.' + combo->objectName() + QStringLiteral("\r\r") +
                                       rt.Lang.Not_permitted_to_use_ComboBox_for_saving_record,
                                   rt.Lang.Error, platform::MessageIcon::Information);
                return false;
            }
            const qsizetype dot = combo->FForeignKey.indexOf(u'.');
            missing = combo->itemID() < 0 && dot >= 0 &&
                      records::IsRequiredField(rt, combo->FForeignKey.left(dot),
                                               combo->dbForeignKeyShort());
        } else if (auto *grid = qobject_cast<TdbStringGridEx *>(w)) {
            const qsizetype dot = grid->FGeneralTable.indexOf(u'.');
            missing = grid->itemID() < 0 && dot >= 0 &&
                      records::IsRequiredField(rt, grid->FGeneralTable.left(dot),
                                               grid->FGeneralTable.mid(dot + 1));
        } else if (auto *picker = qobject_cast<TdbDateTimePicker *>(w)) {
            missing = !picker->isChecked() &&
                      records::IsRequiredField(rt, picker->FTable, picker->FField);
        }
        if (missing) {
            controls::ShowControlHint(rt, w, rt.Lang.This_Field_is_required, -1, -1);
            return false;
        }
    }
    return true;
}

// Columns that are written bare rather than in identifier quotes: the counter always, and
// the reference columns of lookup boxes and grids in an UPDATE.
bool bareColumn(QWidget *w, bool insert)
{
    if (qobject_cast<controls::TdbEditCount *>(w))
        return true;
    return !insert && (qobject_cast<controls::TdbComboBox *>(w) ||
                       qobject_cast<controls::TdbStringGridEx *>(w));
}

// Pictures and files: the blob column travels as a named parameter, the companion column
// "_filename" holds the name; linked files are copied beside the database first.
void addBlobColumns(Runtime &rt, SaveStatement &st, QString &columns, QString &values,
                    QString &assignments, QWidget *w, controls::TdbButton &button)
{
    using controls::TTypeFileDatabase;
    const QChar q = rt.QuoteChar;
    QString field, fileName, copyTo;
    TTypeFileDatabase type;
    bool changed, isFile;
    QByteArray data;
    if (auto *image = qobject_cast<controls::TdbImageDataBase *>(w)) {
        field = image->FField;
        fileName = image->FFileName;
        copyTo = image->FCopyTo;
        type = image->FType;
        changed = image->FImageIsChanged;
        isFile = false;
        if (image->FTable.isEmpty() || field.isEmpty())
            return;
    } else if (auto *file = qobject_cast<controls::TdbFileToDatabase *>(w)) {
        field = file->FField;
        fileName = file->FFileName;
        copyTo = file->FCopyTo;
        type = file->FType;
        changed = file->FFileIsChanged;
        isFile = true;
        if (file->FTable.isEmpty() || field.isEmpty())
            return;
    } else {
        return;
    }
    // An UPDATE leaves an unchanged picture or file alone.
    if (!st.insert && !changed)
        return;
    const QString blob = q + field + q;
    const QString name = q + field + QStringLiteral("_filename") + q;
    const auto add = [&](const QString &column, const QString &value) {
        if (st.insert) {
            columns += column + u',';
            values += value + u',';
        } else {
            assignments += column + u'=' + value + u',';
        }
    };
    const QString null = QStringLiteral("NULL");
    if (fileName.isEmpty()) {
        if (st.insert || type == TTypeFileDatabase::tflStore)
            add(blob, null);
        add(name, null);
        return;
    }
    const QString quotedName = u'\'' + records::EscapeSqlString(rt, fileName) + u'\'';
    if (type == TTypeFileDatabase::tflStore) {
        if (isFile) {
            QFile source(fileName);
            if (!source.open(QIODevice::ReadOnly)) {
                if (st.insert)
                    st.error = fileName + QStringLiteral(": ") + source.errorString();
                return; // an UPDATE adds nothing for a file that is gone
            }
            data = source.readAll();
        } else {
            auto *image = qobject_cast<controls::TdbImageDataBase *>(w);
            data = image->pictureData();
            if (button.FCloseFormAfterSave && button.FDoCloseForm)
                image->clearPicture();
        }
        add(blob, u':' + field);
        st.params.append(platform::BlobParam{field, data, false});
        add(name, quotedName);
        return;
    }
    if (type == TTypeFileDatabase::tflLinkFolder && !isFile)
        return;
    QString stored = fileName;
    if (type == TTypeFileDatabase::tflLinkFile && copyTo.size() > 1) {
        const records::LinkedFile target =
            records::LinkedFileTarget(fileName, rt.DatabaseFile, copyTo);
        if (!target.target.isEmpty()) {
            QFile::remove(target.target);
            // When the copy fails the path the user chose is stored.
            if (QFile::copy(fileName, target.target))
                stored = target.stored;
        }
    }
    add(name, u'\'' + records::EscapeSqlString(rt, stored) + u'\'');
}

} // namespace

SaveStatement BuildSaveStatement(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    SaveStatement st;
    st.insert = button.FGeneralTableId == -1;
    const QChar q = rt.QuoteChar;
    QString columns, values, assignments;
    for (QWidget *w : listedControls(form, button.FListControls)) {
        // In an UPDATE the counter keeps its value.
        if (!st.insert)
            if (auto *counter = qobject_cast<controls::TdbEditCount *>(w)) {
                if (!counter->FTable.isEmpty())
                    assignments +=
                        QStringLiteral("record_count=") +
                        (counter->text().isEmpty() ? QStringLiteral("NULL") : counter->text()) +
                        u',';
                continue;
            }
        if (qobject_cast<controls::TdbImageDataBase *>(w) ||
            qobject_cast<controls::TdbFileToDatabase *>(w)) {
            addBlobColumns(rt, st, columns, values, assignments, w, button);
            continue;
        }
        const auto value = controls::SaveLiteral(rt, w);
        if (!value)
            continue;
        const QString column = bareColumn(w, st.insert) ? value->column : q + value->column + q;
        if (st.insert) {
            columns += column + u',';
            values += value->literal + u',';
        } else {
            assignments += column + u'=' + value->literal + u',';
        }
    }
    const QString table = button.FGeneralTable;
    if (st.insert) {
        if (columns.isEmpty() || values.isEmpty())
            return st;
        const QString link = QStringLiteral("id_") + button.FParentTable;
        if (button.FParentTableId >= 0 && records::FieldExists(rt, table, link)) {
            columns += link + u',';
            values += QString::number(button.FParentTableId) + u',';
        }
        columns.chop(1);
        values.chop(1);
        st.sql = QStringLiteral("INSERT INTO ") + q + table + q + QStringLiteral(" (") + columns +
                 QStringLiteral(") VALUES (") + values + QStringLiteral(");");
    } else if (!assignments.isEmpty()) {
        assignments.chop(1);
        st.sql = QStringLiteral("UPDATE ") + q + table + q + QStringLiteral(" SET ") + assignments +
                 QStringLiteral(" WHERE id = ") + QString::number(button.FGeneralTableId);
    }
    return st;
}

bool SaveRecord(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    if (button.FCheckNotNull && !requiredFieldsFilled(rt, button, form))
        return false;
    const SaveStatement st = BuildSaveStatement(rt, button, form);
    const QString table = button.FGeneralTable;
    if (!st.error.isEmpty()) {
        rt.ui().messageBox(&form, st.error, rt.Lang.Error, platform::MessageIcon::Error);
        return false;
    }
    if (st.insert) {
        if (st.sql.isEmpty()) {
            rt.ui().messageBox(&form, rt.Lang.No_data_to_add, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        if (!records::ExecSQL(rt, st.sql, &form, &button, st.params, st.params))
            return false;
        button.FGeneralTableId = int(records::LastInsertId(rt));
        rt.LastSavedId = button.FGeneralTableId;
        rt.LastSavedTable = table;
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        form.Hint = table;
        if (button.FDoCloseForm) {
            button.FParentTable.clear();
            button.FParentTableId = -1;
            if (button.FCloseFormAfterSave) {
                form.dbAction = QStringLiteral("SaveRecord");
                form.close();
            }
        }
    } else {
        if (!st.sql.isEmpty() &&
            !records::ExecSQL(rt, st.sql, &form, &button, st.params, st.params))
            return false;
        form.Hint = table;
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        if (button.FDoCloseForm && button.FCloseFormAfterSave) {
            form.dbAction = QStringLiteral("SaveRecord");
            form.close();
        }
    }
    button.FDoCloseForm = true;
    return true;
}

} // namespace actions
