/*
 * Implements the delete, SQL and search-report actions, and fills placeholders in statements with
 * values from a form's controls. ReplacePlaceholders replaces {controlName} tokens through
 * valueOf, choosing the escaping by where placeAt finds each token, and replaces $id with the
 * button's record id. SaveOpenRecordFirst saves the form's record through OnButtonClick, so the
 * report query built afterwards sees the saved id.
 */
#include "actions/RecordActions.h"

#include "actions/ButtonActions.h"
#include "actions/FillForm.h"
#include "actions/SaveRecord.h"
#include "controls/SearchInputs.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "records/ReportQuery.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace actions
{

using controls::TdbButton;

namespace
{

// A value and whether it is a text the user typed (escaped or quoted where it goes).
struct PlaceholderValue {
    QString text;
    bool typed = false;
    // valid stays false for a widget of a kind not handled here, and its token is then left in the
    // statement.
    bool valid = false;
};

// Only typed texts are escaped or quoted later; ids, 0/1/NULL and the controls' own SQL date and
// time formats go in as they are.
PlaceholderValue valueOf(platform::Runtime &rt, QWidget *w, QWidget *form, PlaceholderRules rules)
{
    using namespace controls;
    const bool sql = rules == PlaceholderRules::Sql;
    if (auto *edit = qobject_cast<TdbEdit *>(w)) {
        QString text = edit->text();
        if (!text.isEmpty()) {
            const QString type = records::FieldTypeOf(rt.schema(), edit->FTable, edit->FField);
            // What an edit shows reads with either separator, as the report action reads it;
            // a text that is no number goes in as the text typed.
            const std::optional<double> number =
                edit->FCurrencyEnabled ? std::optional<double>(edit->value())
                                       : platform::ParseAnyNumber(text, pascal::formatSettings());
            // Under SQL rules, numeric columns get a bare number: "1,5" in a REAL field becomes
            // SqlNumber(1.5), and "3,7" in an INTEGER field becomes 3, truncated toward zero.
            if (sql && number && (type == u"REAL" || type == u"CURRENCY"))
                return {SqlNumber(*number), false, true};
            if (sql && number && type == u"INTEGER")
                return {QString::number(qint64(std::trunc(*number))), false, true};
            // Outside SQL rules, a REAL field's comma becomes a dot and the text stays typed.
            if (!sql && type == u"REAL")
                text.replace(u',', u'.');
        }
        return {text, true, true};
    }
    if (auto *memo = qobject_cast<TdbMemo *>(w))
        return {memo->toPlainText(), true, true};
    if (auto *counter = qobject_cast<TdbEditCount *>(w))
        return {counter->text(), true, true};
    if (auto *combo = qobject_cast<TdbComboBox *>(w))
        return {QString::number(combo->itemID()), false, true};
    if (auto *grid = qobject_cast<TdbStringGridEx *>(w))
        return {QString::number(grid->itemID()), false, true};
    if (auto *check = qobject_cast<TdbCheckBox *>(w)) {
        const Qt::CheckState state = check->checkState();
        // A partially checked box gives NULL.
        return {state == Qt::Checked     ? QStringLiteral("1")
                : state == Qt::Unchecked ? QStringLiteral("0")
                                         : QStringLiteral("NULL"),
                false, true};
    }
    if (auto *picker = qobject_cast<TdbDateTimePicker *>(w)) {
        // An unchecked picker gives NULL; pickers of any kind other than time give their date.
        if (!picker->isChecked())
            return {QStringLiteral("NULL"), false, true};
        if (picker->FKind != u"dtkTime")
            return {picker->sqlDate(), false, true};
        // A time picker linked to a calendar or another picker takes that control's day and keeps
        // its own time. The picker itself is set to the combined value before it is formatted.
        if (sql && !picker->FCalendarControl.isEmpty()) {
            QWidget *other = controls::FindOnForm(form, picker->FCalendarControl);
            QDate day;
            if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
                day = cal->selectedDate();
            else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
                day = pick->dateTime().date();
            if (day.isValid()) {
                picker->setDateTime(QDateTime(day, picker->dateTime().time()));
                return {picker->sqlDateTime(), false, true};
            }
        }
        return {picker->sqlTime(), false, true};
    }
    if (auto *calendar = qobject_cast<TdbMonthCalendar *>(w))
        return {calendar->dbStringDateTime(), false, true};
    return {};
}

enum class SqlPlace { Code, SingleQuoted, DoubleQuoted, BackQuoted, Comment };

// Where position `at` of a statement lies: in its code, in a literal or quoted name (quotes
// doubled or, where the dialect has them, escaped with a backslash), or in a comment.
SqlPlace placeAt(const QString &sql, qsizetype at, bool backslashEscapes)
{
    // Scans from the start of the statement up to, but not including, position at, and returns the
    // state in effect there. For example, in WHERE a='{x}' the brace lies in SingleQuoted.
    SqlPlace place = SqlPlace::Code;
    QChar quote;
    bool lineComment = false;
    for (qsizetype i = 0; i < at && i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (place) {
        case SqlPlace::Code:
            if (c == u'\'' || c == u'"' || c == u'`') {
                quote = c;
                place = c == u'\''  ? SqlPlace::SingleQuoted
                        : c == u'"' ? SqlPlace::DoubleQuoted
                                    : SqlPlace::BackQuoted;
            } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
                lineComment = c == u'-';
                place = SqlPlace::Comment;
                ++i;
            }
            break;
        case SqlPlace::Comment:
            if (lineComment ? (c == u'\n') : (c == u'*' && next == u'/')) {
                place = SqlPlace::Code;
                if (!lineComment)
                    ++i;
            }
            break;
        default:
            // A backslash skips the next character only where the dialect uses backslash escapes,
            // and never in backquotes. A doubled quote also stays inside the literal.
            if (c == u'\\' && backslashEscapes && place != SqlPlace::BackQuoted)
                ++i;
            else if (c == quote && next == quote)
                ++i;
            else if (c == quote)
                place = SqlPlace::Code;
            break;
        }
    }
    return place;
}

// A number, or a list of numbers ("1,2, 3"), which a bare placeholder keeps as it is.
bool isNumberList(const QString &text)
{
    // Matches "1,2, 3" or "-1.5e3"; it does not match "1;2" or an empty text.
    static const QRegularExpression numbers(
        QStringLiteral("^\\s*[-+]?\\d+(\\.\\d+)?([eE][-+]?\\d+)?(\\s*,\\s*[-+]?\\d+(\\.\\d+)?([eE]["
                       "-+]?\\d+)?)*\\s*$"));
    return numbers.match(text).hasMatch();
}

QString replaceId(const QString &sql, int id)
{
    // -1 means no record, and the $id tokens are then left in place.
    if (id == -1)
        return sql;
    QString out = sql;
    // The match ignores case, so $ID is replaced as well.
    out.replace(QStringLiteral("$id"), QString::number(id), Qt::CaseInsensitive);
    return out;
}

QString replaceNames(platform::Runtime &rt, QWidget *form, const QString &sql,
                     PlaceholderRules rules)
{
    QString out = sql;
    for (QWidget *w : platform::LiveChildren<QWidget>(*form)) {
        if (w->objectName().isEmpty())
            continue;
        const QString token = u'{' + w->objectName() + u'}';
        // The token is looked up before the value is read, so a control absent from the statement
        // is never read, and a linked time picker is not changed.
        qsizetype at = out.indexOf(token, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const PlaceholderValue value = valueOf(rt, w, form, rules);
        if (!value.valid)
            continue;
        // Backslash escaping is detected by whether escaping a single backslash makes it longer.
        const bool backslashEscapes = rt.dialect().escapeString(QStringLiteral("\\")).size() > 1;
        while (at >= 0) {
            QString text = value.text;
            const SqlPlace place = placeAt(out, at, backslashEscapes);
            if (place == SqlPlace::Comment) {
                // A comment is never run: what is typed has no business there.
                at = out.indexOf(token, at + token.size(), Qt::CaseInsensitive);
                continue;
            }
            if (value.typed) {
                if (place == SqlPlace::SingleQuoted) {
                    text = rt.dialect().escapeString(text);
                } else if (place == SqlPlace::DoubleQuoted || place == SqlPlace::BackQuoted) {
                    const QChar quote = place == SqlPlace::DoubleQuoted ? u'"' : u'`';
                    if (backslashEscapes && place == SqlPlace::DoubleQuoted)
                        text.replace(u'\\', QStringLiteral("\\\\"));
                    text.replace(quote, QString(2, quote));
                } else if (!isNumberList(text)) {
                    text = rt.dialect().textLiteral(text);
                }
            }
            // placeAt rescans the statement including the values already inserted. Those are
            // escaped, so the quote state after them is unchanged.
            out.replace(at, token.size(), text);
            // The search resumes after the inserted text, so a token inside a value is not
            // replaced again.
            at = out.indexOf(token, at + text.size(), Qt::CaseInsensitive);
        }
    }
    return out;
}

} // namespace

QString ReplacePlaceholders(platform::Runtime &rt, const TdbButton &button, QWidget *form,
                            const QString &sql, PlaceholderRules rules)
{
    // Under SQL rules the names go in first and $id after, so $id inside an inserted value is
    // replaced too; under other rules $id goes first and inserted values keep it.
    if (rules == PlaceholderRules::Sql)
        return replaceId(replaceNames(rt, form, sql, rules), button.FGeneralTableId);
    return replaceNames(rt, form, replaceId(sql, button.FGeneralTableId), rules);
}

bool DeleteAction(platform::Runtime &rt, TdbButton &button, project::TAForm &form)
{
    // The id is cleared first, so a missing grid, an empty selection or a declined confirmation
    // leaves the button unbound.
    button.FGeneralTableId = -1;
    auto *grid = qobject_cast<controls::TdbStringGridEx *>(
        controls::FindOnForm(&form, button.FResultControl));
    if (!grid)
        return false;
    const int id = grid->itemID();
    if (id == -1) {
        rt.ui().messageBox(&form, rt.Lang.Entry_to_be_deleted_is_not_selected, rt.Lang.Info,
                           platform::MessageIcon::Information);
        return false;
    }
    button.FGeneralTableId = id;
    // The confirmation defaults to No.
    if (button.FConfirmDelete &&
        rt.ui().messageBox(&form, rt.Lang.Are_you_sure_you_want_to_delete_the_record,
                           rt.Lang.Confirm, platform::MessageIcon::Question,
                           platform::Yes | platform::No, platform::No) != platform::Yes)
        return false;
    const QString table = grid->FGeneralTable;
    const QString sql = QStringLiteral("DELETE FROM ") + rt.dialect().quoteIdentifier(table) +
                        QStringLiteral(" WHERE id=") + QString::number(id);
    if (!records::ExecSQL(rt, sql, &form, &button))
        return false;
    // Only grids named by FResultControl on this form query again; the dictionaries of all forms
    // then follow for the deleted table.
    for (controls::TdbStringGridEx *g : platform::LiveChildren<controls::TdbStringGridEx>(form))
        if (g->objectName() == button.FResultControl)
            g->runQuery();
    if (rt.fillDictionaries)
        rt.fillDictionaries(table);
    return true;
}

bool SqlAction(platform::Runtime &rt, TdbButton &button, project::TAForm &form)
{
    const QString sql = ReplacePlaceholders(rt, button, &form, button.FSQL, PlaceholderRules::Sql);
    QWidget *target = controls::FindOnForm(&form, button.FResultControl);
    // A result control receives the statement instead of having it run here; without one, the
    // statement runs directly.
    if (target) {
        // A component that is not a grid cannot show rows: the click is ignored.
        if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(target)) {
            grid->FListFieldsNames = button.FListFieldsNames;
            grid->FSQL = sql;
            grid->FGeneralTable = button.FGeneralTable;
            grid->dbSQLExecute();
            // The statement is recorded on the grid after it runs.
            grid->FGetSqlStatement = sql;
        }
        return true;
    }
    return records::ExecSQL(rt, sql, &form, &button);
}

void SaveOpenRecordFirst(platform::Runtime &rt, TdbButton &button, project::TAForm &form,
                         const QString &table)
{
    // The main form has no record of its own to save.
    if (&form == rt.mainForm())
        return;
    TdbButton *save = nullptr;
    // A null table accepts the first save button found; otherwise the button's table must match,
    // ignoring case.
    for (TdbButton *b : platform::LiveChildren<TdbButton>(form))
        if (!save && b->FActionType == controls::TActionDbType::adbSaveRecord &&
            (table.isNull() || b->FGeneralTable.compare(table, Qt::CaseInsensitive) == 0))
            save = b;
    if (!save)
        return;
    // The save keeps the form open and, through the one-shot FDontResetID, keeps its id, so the
    // next line reads the id of the row just saved.
    save->FDoCloseForm = false;
    save->FDontResetID = true;
    OnButtonClick(rt, *save);
    button.FGeneralTableId = save->FGeneralTableId;
    FillForm2(save->FGeneralTableId, form, save->FGeneralTable);
}

SearchReportQuery BuildSearchReportQuery(platform::Runtime &rt, TdbButton &button,
                                         project::TAForm &form)
{
    // Saving first lets settings.generalTableId below carry the saved record's id.
    SaveOpenRecordFirst(rt, button, form, button.FGeneralTable);
    records::ReportQuerySettings settings;
    settings.generalTable = button.FGeneralTable;
    settings.listFields = button.FListFields;
    settings.generalTableId = button.FGeneralTableId;
    settings.parentTable = button.FParentTable;
    settings.filter = button.FdbFilter;
    settings.customOrderBy = button.FCustomOrderBy;
    settings.sortField = button.FSortField;
    settings.sortAsc = button.FSortAsc;
    settings.controls = controls::SearchInputsOf(rt, &form, button.FListControls);
    settings.yesText = rt.Lang.Yes;
    settings.noText = rt.Lang.No;
    settings.dateFormat = rt.format().shortDateFormat;
    settings.timeFormat = rt.format().longTimeFormat;
    const records::ReportQuery query =
        records::BuildReportQuery(rt.schema(), rt.dialect(), settings);
    // Search inputs whose text did not read as a number are reported on the form.
    controls::RejectNotANumber(rt, &form, query.notANumber);
    // The built statement is kept on the button for later use.
    button.FGetSqlStatement = query.sql;
    return {query.sql, query.values};
}

} // namespace actions
