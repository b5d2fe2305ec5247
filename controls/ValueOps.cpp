/*
 * Moves values between data controls and SQL. SaveLiteral turns a control's value into a column
 * and literal for saving, and LoadColumnValue puts a result column back into a control.
 * ResetForNewRecord, ClearBeforeLoad and IsControlEmpty set or test a control's state around those
 * steps. Each function tries the control kinds in turn by qobject_cast, and the first match
 * decides, so a kind none of them knows is left alone or reads as not empty. SqlNumber and
 * QuotedText build the literals.
 */
#include "ValueOps.h"

#include "DateText.h"
#include "Dialect.h"
#include "LocaleText.h"
#include "TableDefinitions.h"
#include "db/Database.h"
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

#include <cmath>

namespace controls
{

using platform::Runtime;

QString SqlNumber(double value)
{
    // The decimal separator is forced to '.', whatever the user's number format, because the text
    // goes straight into SQL.
    platform::FormatSettings plain;
    plain.DecimalSeparator = u'.';
    return records::GeneralNumberText(value, plain);
}

QString QuotedText(const QWidget *control, const QString &text)
{
    // A control outside any project form quotes as SQLite does.
    const Runtime *rt = control ? RuntimeOf(control) : nullptr;
    const QString escaped = rt ? records::EscapeSqlString(*rt, text)
                               : QString(text).replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

namespace
{

// The picker's value made to fit its column before it is written.
void normaliseForSaving(Runtime &runtime, TdbDateTimePicker *picker)
{
    // A time-only picker linked to a calendar or to another picker takes its date from that
    // control, so the saved value joins both.
    QDateTime value = picker->dateTime();
    if (picker->FKind == u"dtkTime" && !picker->FCalendarControl.isEmpty()) {
        QWidget *form = picker->window();
        // A linked name that matches neither kind leaves the picker's own date in place.
        QObject *other = form->findChild<QObject *>(picker->FCalendarControl);
        if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
            value = QDateTime(cal->selectedDate(), value.time());
        else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
            value = QDateTime(pick->dateTime().date(), value.time());
    }
    const QString type = records::FieldTypeOf(runtime, picker->FTable, picker->FField);
    // A DATE column drops the time, and a month-year picker also moves to day 1 of its month, so
    // day 17 becomes day 1 at 00:00.
    if (type == u"DATE") {
        value.setTime(QTime(0, 0));
        if (picker->FKind == u"dtkMonthYear")
            value.setDate(QDate(value.date().year(), value.date().month(), 1));
    } else if (type == u"TIME") {
        // A TIME column keeps the time but takes its date from DayZero().
        value.setDate(DayZero());
    }
    // The value is written back into the picker, so dbStringDateTime reads the normalised value
    // and the control shows what is saved.
    picker->setDateTime(value);
}

} // namespace

std::optional<ColumnValue> SaveLiteral(Runtime &runtime, QWidget *control)
{
    if (auto *edit = qobject_cast<TdbEdit *>(control)) {
        if (edit->FTable.isEmpty() || edit->FField.isEmpty())
            return std::nullopt;
        // An empty edit saves NULL, whatever the column type.
        if (edit->isEmpty())
            return ColumnValue{edit->FField, QStringLiteral("NULL")};
        const QString type = records::FieldTypeOf(runtime, edit->FTable, edit->FField);
        if (type == u"REAL" || type == u"CURRENCY")
            return ColumnValue{edit->FField, SqlNumber(edit->value())};
        if (type == u"INTEGER")
            return ColumnValue{edit->FField, QString::number(qint64(std::trunc(edit->value())))};
        // Every other column type saves the edit's value text as a quoted literal.
        return ColumnValue{edit->FField, QuotedText(edit, edit->valueText())};
    }
    if (auto *counter = qobject_cast<TdbEditCount *>(control)) {
        if (counter->FTable.isEmpty())
            return std::nullopt;
        // A read-only counter fetches its next count at each save, replacing any number shown
        // earlier.
        if (counter->isReadOnly())
            counter->setText(QString::number(
                records::NextRecordCount(runtime, counter->FTable, counter->FBeginValue)));
        const QString text = counter->text();
        // The counter always writes the column record_count. Empty text saves NULL, and any other
        // text goes into the SQL unquoted.
        return ColumnValue{QStringLiteral("record_count"),
                           text.isEmpty() ? QStringLiteral("NULL") : text};
    }
    if (auto *memo = qobject_cast<TdbMemo *>(control)) {
        if (memo->FTable.isEmpty() || memo->FField.isEmpty())
            return std::nullopt;
        return ColumnValue{memo->FField, memo->sqlValue()};
    }
    if (auto *box = qobject_cast<TdbCheckBox *>(control)) {
        if (box->FTable.isEmpty() || box->FField.isEmpty())
            return std::nullopt;
        return ColumnValue{box->FField, box->sqlValue()};
    }
    if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        if (picker->FTable.isEmpty() || picker->FField.isEmpty())
            return std::nullopt;
        // An unchecked picker holds no value and saves NULL.
        if (!picker->isChecked())
            return ColumnValue{picker->FField, QStringLiteral("NULL")};
        normaliseForSaving(runtime, picker);
        return ColumnValue{picker->FField, picker->dbStringDateTime()};
    }
    if (auto *cal = qobject_cast<TdbMonthCalendar *>(control)) {
        if (cal->FTable.isEmpty() || cal->FField.isEmpty())
            return std::nullopt;
        return ColumnValue{cal->FField, cal->dbStringDateTime()};
    }
    if (auto *combo = qobject_cast<TdbComboBox *>(control)) {
        if (combo->FForeignKey.isEmpty())
            return std::nullopt;
        // The lookup box writes to the column named by dbForeignKeyShort, not to a field of its
        // own.
        return ColumnValue{combo->dbForeignKeyShort(), combo->sqlValue()};
    }
    if (auto *grid = qobject_cast<TdbStringGridEx *>(control)) {
        if (grid->FGeneralTable.isEmpty())
            return std::nullopt;
        return ColumnValue{grid->saveColumn(), grid->sqlValue()};
    }
    return std::nullopt;
}

bool IsControlEmpty(QWidget *control)
{
    if (auto *edit = qobject_cast<TdbEdit *>(control))
        return edit->isEmpty();
    if (auto *memo = qobject_cast<TdbMemo *>(control))
        return memo->toPlainText().isEmpty();
    // A grayed box counts as empty, which matches LoadColumnValue showing NULL as grayed.
    if (auto *box = qobject_cast<TdbCheckBox *>(control))
        return box->checkState() == Qt::PartiallyChecked;
    if (auto *picker = qobject_cast<TdbDateTimePicker *>(control))
        return !picker->isChecked();
    // A negative item id means nothing is selected.
    if (auto *combo = qobject_cast<TdbComboBox *>(control))
        return combo->itemID() < 0;
    if (auto *grid = qobject_cast<TdbStringGridEx *>(control))
        return grid->itemID() < 0;
    return false;
}

void ResetForNewRecord(Runtime &runtime, QWidget *control)
{
    if (auto *edit = qobject_cast<TdbEdit *>(control)) {
        if (edit->FCurrencyEnabled) {
            platform::FormatSettings plain;
            plain.DecimalSeparator = u'.';
            // The default is read with '.' as separator, and a default that cannot be parsed gives
            // 0.
            edit->setValue(records::ParseUserNumber(edit->FDefaultValue, plain).value_or(0.0));
            edit->Refresh();
        } else {
            edit->setText(edit->FDefaultValue);
        }
    } else if (auto *memo = qobject_cast<TdbMemo *>(control)) {
        memo->setPlainText(memo->FDefaultValue);
    } else if (auto *box = qobject_cast<TdbCheckBox *>(control)) {
        box->setCheckState(box->FDefaultState == TCheckBoxState::cbChecked  ? Qt::Checked
                           : box->FDefaultState == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                            : Qt::Unchecked);
    } else if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        // The picker shows the current moment but counts as holding a value only when it is
        // checked by default.
        picker->Now();
        picker->setChecked(picker->FDefaultChecked);
    } else if (auto *cal = qobject_cast<TdbMonthCalendar *>(control)) {
        cal->setSelectedDate(QDate::currentDate());
    } else if (auto *counter = qobject_cast<TdbEditCount *>(control)) {
        if (!counter->FTable.isEmpty())
            counter->setText(QString::number(
                records::NextRecordCount(runtime, counter->FTable, counter->FBeginValue)));
    } else if (auto *combo = qobject_cast<TdbComboBox *>(control)) {
        // A combo tied to a parent combo is emptied, since its items follow the parent. Otherwise
        // the default index is applied only when it lies within the items, and an index out of
        // range keeps the current item.
        if (!combo->FParentCombo.isEmpty())
            combo->clear();
        else if (combo->FDeafaultId >= 0 && combo->FDeafaultId < combo->count())
            combo->setCurrentIndex(combo->FDeafaultId);
    }
}

void ClearBeforeLoad(QWidget *control)
{
    // Memos, check boxes, calendars and lookup boxes keep their values until loaded.
    if (auto *edit = qobject_cast<TdbEdit *>(control)) {
        edit->clear();
    } else if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        picker->Now();
        // The picker then reads as empty until a non-null value is loaded.
        picker->setChecked(false);
    } else if (auto *image = qobject_cast<TdbImageDataBase *>(control)) {
        image->clearPicture();
    } else if (auto *file = qobject_cast<TdbFileToDatabase *>(control)) {
        file->clear();
        // The stored name and the change flag are reset as well, so the control reports no change
        // it did not get.
        file->FFileName.clear();
        file->FFileIsChanged = false;
    }
}

void LoadColumnValue(Runtime &runtime, QWidget *control, const platform::ResultSet &row, int column)
{
    // NULL becomes the null string, so edits and counters show empty text.
    const bool null = row.isNull(column);
    const QString text = null ? QString() : row.text(column);
    if (auto *edit = qobject_cast<TdbEdit *>(control)) {
        edit->setText(text);
        if (edit->FCurrencyEnabled)
            edit->Refresh();
    } else if (auto *counter = qobject_cast<TdbEditCount *>(control)) {
        counter->setText(text);
    } else if (auto *memo = qobject_cast<TdbMemo *>(control)) {
        // CRLF line breaks become "\n" for the memo.
        memo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto *box = qobject_cast<TdbCheckBox *>(control)) {
        // "1" or "True" checks the box, "0" or "False" unchecks it, and NULL grays it; any other
        // text leaves its state as it was.
        if (text == u"1" || text == u"True")
            box->setCheckState(Qt::Checked);
        if (text == u"0" || text == u"False")
            box->setCheckState(Qt::Unchecked);
        if (null)
            box->setCheckState(Qt::PartiallyChecked);
    } else if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        // NULL leaves the picker as it was, which is unchecked after ClearBeforeLoad.
        if (null)
            return;
        picker->setChecked(true);
        picker->setDbStringDateTime(text);
        // This mirrors normaliseForSaving: a linked calendar gets the loaded date, and a linked
        // picker gets the date while keeping its own time.
        if (!picker->FCalendarControl.isEmpty()) {
            QObject *other = picker->window()->findChild<QObject *>(picker->FCalendarControl);
            if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
                cal->setSelectedDate(picker->dateTime().date());
            else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
                pick->setDateTime(QDateTime(picker->dateTime().date(), pick->dateTime().time()));
        }
    } else if (auto *cal = qobject_cast<TdbMonthCalendar *>(control)) {
        cal->setDbStringDateTime(text);
    } else if (auto *combo = qobject_cast<TdbComboBox *>(control)) {
        // NULL gives −1, which IsControlEmpty reads as empty.
        combo->setItemID(null ? -1 : int(row.integer(column)));
    } else if (auto *grid = qobject_cast<TdbStringGridEx *>(control)) {
        // NULL leaves the grid's previous selection in place.
        if (!null)
            grid->setItemID(int(row.integer(column)));
    }
    Q_UNUSED(runtime);
}

} // namespace controls
