/*
 * Loads one record into a named form and binds the form's buttons to it. FillForm builds a SELECT
 * of the table's row joined to the other tables its data controls show. It clears those controls,
 * hands them the row through loadRow, then shows the form modally and returns the Hint the form
 * set while open. FillForm2 binds buttons without reading anything; it is used when no row is
 * found and by the record actions after a save. ShowRecord drives FillForm from a temporary
 * button.
 */
#include "actions/FillForm.h"

#include "project/AForm.h"
#include "actions/ButtonActions.h"
#include "controls/DataControl.h"
#include "controls/dbButton.h"
#include "db/SqlDialect.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QPointer>

#include <algorithm>

namespace actions
{

using controls::TActionDbType;
using platform::Runtime;

namespace
{

// Skips an item equal to one already present, ignoring case; the order is set later by std::sort,
// not here.
void addSorted(QStringList &list, const QString &item)
{
    for (const QString &s : std::as_const(list))
        if (s.compare(item, Qt::CaseInsensitive) == 0)
            return;
    list << item;
}

// A data control adds a join only when it loads joined columns, is bound to another table, and
// table g has a column id_<that table>.
QString selectStatement(Runtime &rt, project::TAForm &form, const QString &g, int id)
{
    const platform::SqlDialect &d = rt.dialect();
    const QChar q = d.identifierQuote();
    QStringList joins, extras;
    // Example with g orders and a control bound to customers.name, where orders has id_customers:
    // the statement gains LEFT OUTER JOIN customers ON orders.id_customers = customers.id and the
    // column customers.name AS 'customers.name', with the dialect's quote characters removed from
    // the alias.
    for (QWidget *w : platform::LiveChildren<QWidget>(form)) {
        const controls::DataControl *data = controls::DataControlOf(w);
        if (!data || !data->loadsJoinedColumns())
            continue;
        const QString table = data->boundTable();
        if (table.isEmpty() || table.compare(g, Qt::CaseInsensitive) == 0)
            continue;
        if (!records::FieldExists(rt.schema(), g, QStringLiteral("id_") + table))
            continue;
        addSorted(joins, table);
        addSorted(extras, d.quoteIdentifier(table) + u'.' + d.quoteIdentifier(data->boundField()));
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
            joinText += QStringLiteral(" LEFT OUTER JOIN ") + d.quoteIdentifier(t) +
                        QStringLiteral(" ON ") + d.quoteIdentifier(g) + u'.' +
                        d.quoteIdentifier(QStringLiteral("id_") + t) + QStringLiteral(" = ") +
                        d.quoteIdentifier(t) + QStringLiteral(".id");
    }
    // The base column list comes from the schema with calculated fields expanded; the id is
    // written as a plain number, so it needs no quoting.
    return QStringLiteral("SELECT ") +
           records::ExpandCalcFields(rt.schema(), d, records::TableColumnList(rt.schema(), d, g),
                                     true) +
           extraText + QStringLiteral(" FROM ") + d.quoteIdentifier(g) + joinText +
           QStringLiteral(" WHERE ") + d.quoteIdentifier(g) + QStringLiteral(".id=") +
           QString::number(id);
}

// Puts the row into the form's controls and binds its buttons to the record; the message of
// a value that could not be shown, which ends the load.
QString loadRow(Runtime &rt, project::TAForm &form, const platform::ResultSet &row,
                const QString &g, int id, controls::TdbButton &caller)
{
    using controls::TdbButton;
    // One request object is passed to every data control in turn; a control reports a value it
    // cannot show through request.error, which ends the loop.
    const controls::RecordContext context = controls::RecordContext::of(rt);
    controls::LoadRequest request{row, g, id, caller.FParentTable, caller.FParentTableId, {}};
    for (QObject *c : platform::LiveChildren<QObject>(form)) {
        if (auto *button = qobject_cast<TdbButton *>(c)) {
            const TActionDbType a = button->FActionType;
            // Save buttons of the loaded table, and report and SQL buttons, take the record id;
            // save buttons of other tables keep theirs. New-record buttons take the caller's
            // parent link.
            if ((a == TActionDbType::adbSaveRecord &&
                 button->FGeneralTable.compare(g, Qt::CaseInsensitive) == 0) ||
                a == TActionDbType::adbReport || a == TActionDbType::adbReportNoSQL ||
                a == TActionDbType::adbSQL) {
                button->FGeneralTableId = id;
            } else if (a == TActionDbType::adbNewRecord) {
                button->FParentTable = caller.FParentTable;
                button->FParentTableId = caller.FParentTableId;
            }
        } else if (auto *data = controls::DataControlOf(qobject_cast<QWidget *>(c))) {
            data->loadRecord(context, request);
            if (!request.error.isEmpty())
                return request.error;
        }
    }
    return QString();
}

} // namespace

QString FillForm(Runtime &rt, int id, controls::TdbButton &button, const QString &g)
{
    QString changed;
    project::TAForm *opener = FormOf(&button);
    // The loop does not stop at the first match, so every form with the button's FFormName is
    // loaded and shown, and the result holds the Hint of the last one.
    for (const QPointer<QWidget> &candidate : rt.forms) {
        auto *form = qobject_cast<project::TAForm *>(candidate.data());
        if (!form || form->objectName() != button.FFormName)
            continue;
        const QString sql = selectStatement(rt, *form, g, id);
        auto rs = rt.db().query(sql);
        // Whether a row exists is read before the error check; a query that fails to start gives
        // the database's error text, otherwise the result set's.
        const bool hasRow = rs && rs->next();
        const QString error = !rs ? rt.db().errorText() : rs->errorText();
        if (!error.isEmpty()) {
            // The script's SQL exception handler gets the first chance; when it does not handle
            // the error, a message box offers to show the statement.
            if (!rt.script().onSQLException(form, error, sql) &&
                rt.ui().messageBox(form,
                                   QStringLiteral("Error message: \r") + error +
                                       QStringLiteral("\r\rAction (Show Record): \r") +
                                       form->objectName() +
                                       QStringLiteral("\r\rDisplay the SQL query for debugging?"),
                                   QStringLiteral("Error"), platform::MessageIcon::Error,
                                   platform::Yes | platform::No) == platform::Yes)
                rt.ui().showMessage(sql);
            // Returns empty, so callers refresh nothing.
            return QString();
        }
        // Controls are cleared even when no row is found, so the form then opens empty but bound
        // to the id.
        for (QWidget *w : platform::LiveChildren<QWidget>(*form))
            if (controls::DataControl *data = controls::DataControlOf(w))
                data->clearBeforeLoad();
        const QString loadError = hasRow ? loadRow(rt, *form, *rs, g, id, button) : QString();
        if (!hasRow)
            FillForm2(id, *form, g);
        // The result set is released before the modal show, so it is not held while the form is
        // open.
        rs.reset();
        if (!loadError.isEmpty()) {
            // A stored value that cannot be shown ends the load: the form would show
            // something other than the record and write it back.
            rt.ui().messageBox(form, loadError, rt.Lang.Error, platform::MessageIcon::Error);
            return QString();
        }
        form->Hint.clear();
        form->dbAction = QStringLiteral("ShowRecord");
        // CalledForm is set here as well, because an already visible form skips ShowModal, which
        // would otherwise set it.
        form->CalledForm = opener;
        if (!form->isVisible())
            ShowModal(*form, opener);
        changed = form->Hint;
    }
    return changed;
}

// Save buttons take the record as the one they write; new-record buttons take it as parent and as
// id; SQL and report buttons take it as parent only.
void FillForm2(int id, project::TAForm &form, const QString &table)
{
    for (controls::TdbButton *b : platform::LiveChildren<controls::TdbButton>(form)) {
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
    // A temporary button stands in for a click: its form name lets FillForm find the form, and its
    // parent link matches the record itself.
    controls::TdbButton button(rt.mainForm());
    button.FFormName = form.objectName();
    button.FGeneralTable = table;
    button.FParentTable = table;
    button.FParentTableId = id;
    // A changed table reported by the form refreshes the dictionaries of all forms.
    const QString changed = FillForm(rt, id, button, table);
    if (!changed.isEmpty() && rt.fillDictionaries)
        rt.fillDictionaries(changed);
}

} // namespace actions
