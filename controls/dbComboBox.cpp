/*
 * A lookup combo box whose items are text and id pairs read from the table named by dbForeignKey,
 * each item's text built from the columns named in dbField. Saving writes the chosen id into the
 * reference column, and loading selects the item with the stored id. Boxes can be chained through
 * dbParentCombo: a choice in a parent refills its children with the rows linked to the parent's
 * id, and loading a child walks up and selects each parent in turn. m_stored keeps the full list,
 * while a searchable box shows a filtered part of it as the user types and brings the full list
 * back once its popup closes.
 */
#include "controls/dbComboBox.h"

#include "controls/Builders.h"
#include "controls/dbButton.h"
#include "db/SqlDialect.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"
#include "ui/LiveChildren.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

namespace controls
{

namespace
{

// The display text of a lookup row: the template with every "{column}" replaced, found once
// per fill rather than once per row.
class RowText
{
public:
    // A field with no braces and one column just shows that column. Otherwise the template is cut
    // into literal text followed by a column index. For "{name} ({code})" with columns [name,
    // code] the pieces are ("",0), (" (",1), (")",-1), so values ["Ann","7"] compose to "Ann (7)".
    // A "{" that starts no known token, matched case-insensitively, stays literal.
    RowText(const QString &field, const QStringList &columns)
        : m_single(columns.size() == 1 && !field.contains(u'{') && !field.contains(u'}'))
    {
        if (m_single)
            return;
        qsizetype from = 0;
        QString literal;
        while (from < field.size()) {
            int hit = -1;
            qsizetype length = 0;
            if (field[from] == u'{') {
                for (int c = 0; c < columns.size(); ++c) {
                    const QString token = u'{' + columns[c] + u'}';
                    if (QStringView(field).mid(from).startsWith(token, Qt::CaseInsensitive)) {
                        hit = c;
                        length = token.size();
                        break;
                    }
                }
            }
            if (hit < 0) {
                literal += field[from++];
                continue;
            }
            m_pieces.append({literal, hit});
            literal.clear();
            from += length;
        }
        m_pieces.append({literal, -1});
    }

    // values must hold one entry per column given to the constructor, in the same order.
    QString compose(const QStringList &values) const
    {
        if (m_single)
            return values.value(0);
        QString out;
        for (const Piece &piece : m_pieces) {
            out += piece.literal;
            if (piece.column >= 0)
                out += values[piece.column];
        }
        return out;
    }

private:
    struct Piece {
        QString literal;
        int column;
    };
    bool m_single;
    QList<Piece> m_pieces;
};

// Walks up the parent chain to the nearest TAForm; the const_cast only undoes the const of the
// argument.
project::TAForm *formOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<const project::TAForm *>(w))
            return const_cast<project::TAForm *>(form);
    return nullptr;
}

} // namespace

// A plain box reports a choice at once; a searchable one reports it later, from
// restoreStoredItems.
TdbComboBox::TdbComboBox(QWidget *parent) : CheckComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        // A searchable box reports its choice when its list closes.
        if (!FSearchable)
            emit changed();
    });
}

int TdbComboBox::itemID() const
{
    return idAt(currentIndex());
}

// A negative id clears the selection instead of searching for it.
void TdbComboBox::setItemID(int id)
{
    setCurrentIndex(id < 0 ? -1 : positionOfId(id));
}

// No selection, or an item with a negative id such as the empty first row, saves as SQL NULL.
QString TdbComboBox::sqlValue() const
{
    const int id = itemID();
    return id < 0 ? QStringLiteral("NULL") : QString::number(id);
}

// The part after the first dot: "orders.id_customer" gives "id_customer", and a key with no dot is
// returned whole.
QString TdbComboBox::dbForeignKeyShort() const
{
    const qsizetype dot = FForeignKey.indexOf(u'.');
    return dot >= 0 ? FForeignKey.mid(dot + 1) : FForeignKey;
}

// The lookup table's name: "customers.id" gives "customers", and a key with no dot is the table
// itself. Otherwise the first three characters after the dot are dropped along with up to two
// trailing digits, so "orders.id_customer2" gives "customer".
QString TdbComboBox::dbGetTableName() const
{
    if (FForeignKey.isEmpty())
        return QString();
    const qsizetype dot = FForeignKey.indexOf(u'.');
    if (dot < 0)
        return FForeignKey;
    if (FForeignKey.endsWith(QLatin1String(".id"), Qt::CaseInsensitive))
        return FForeignKey.left(FForeignKey.size() - 3);
    QString table = FForeignKey.mid(dot + 1).mid(3);
    for (int i = 0; i < 2 && !table.isEmpty() && table.back().isDigit(); ++i)
        table.chop(1);
    return table;
}

// "{first} {last}" gives [first, last]. Each pass takes the first "{" and the first "}" and
// removes that span, so "}a{b}" stops at once with no columns.
QStringList TdbComboBox::shownColumns() const
{
    if (!FField.contains(u'{') && !FField.contains(u'}'))
        return FField.isEmpty() ? QStringList() : QStringList{FField};
    // Pairs are taken from the left; an unbalanced rest is ignored.
    QStringList columns;
    QString work = FField;
    for (;;) {
        const qsizetype open = work.indexOf(u'{');
        const qsizetype close = work.indexOf(u'}');
        if (open < 0 || close < 0 || close < open)
            break;
        columns << work.mid(open + 1, close - open - 1);
        work.remove(open, close - open + 1);
    }
    return columns;
}

// Builds "SELECT id, <columns> FROM <table>", so id is always result column 0 and the shown
// columns follow from 1. Calculated fields are expanded in the select list. In the order list a
// stored column appears qualified, and a calculated one appears by its bare quoted name only when
// calculatedInOrder is set. Without a runtime nothing is expanded and every column is ordered.
QString TdbComboBox::lookupSelect(QString *orderList, bool calculatedInOrder) const
{
    const platform::Runtime *rt = RuntimeOf(this);
    const platform::SqlDialect &d = DialectOf(this);
    const QString table = dbGetTableName();
    QStringList select, order;
    for (const QString &column : shownColumns()) {
        const QString qualified = d.quoteIdentifier(table) + u'.' + d.quoteIdentifier(column);
        select << qualified;
        if (!rt || !records::IsCalcField(rt->schema(), table + u'.' + column))
            order << qualified;
        else if (calculatedInOrder)
            order << d.quoteIdentifier(column);
    }
    if (orderList)
        *orderList = order.join(u',');
    const QString list = rt ? records::ExpandCalcFields(rt->schema(), d, select.join(u','), false)
                            : select.join(u',');
    return QStringLiteral("SELECT id, ") + list + QStringLiteral(" FROM ") +
           d.quoteIdentifier(table);
}

// Appends rows to the items already shown, so an empty first item put there beforehand stays
// first. Returns false when there is no runtime, the query cannot open, a currency value is not a
// number, or the result set reports an error after reading.
bool TdbComboBox::appendLookupRows(const QString &sql, bool currency)
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return false;
    const QStringList columns = shownColumns();
    const QString table = dbGetTableName();
    struct Money {
        bool on = false;
        QString mask, before, after;
    };
    QList<Money> money(columns.size());
    // Only CURRENCY columns are reformatted, using the field's number mask with attributes 1 and 2
    // as prefix and suffix.
    if (currency)
        for (int c = 0; c < columns.size(); ++c)
            if (records::FieldTypeOf(rt->schema(), table, columns[c]) == u"CURRENCY")
                money[c] = {true, records::NumberFormatOf(rt->schema(), table, columns[c]),
                            records::FieldAttribute(rt->schema(), table, columns[c], 1),
                            records::FieldAttribute(rt->schema(), table, columns[c], 2)};
    const RowText rowText(FField, columns);

    ComboItems items = visibleItems();
    auto rs = records::OpenResultSet(*rt, sql, formOf(this), this);
    bool ok = rs != nullptr;
    if (rs) {
        const pascal::FormatSettings &format = rt->format();
        // Column 0 is the id, so a result with three columns supplies two shown values; missing
        // columns and NULLs give empty text.
        const int available = rs->columnCount() - 1;
        QStringList values(columns.size());
        while (ok && rs->next()) {
            for (int c = 0; c < columns.size(); ++c) {
                const int col = c + 1;
                if (c >= available || rs->isNull(col)) {
                    values[c].clear();
                    continue;
                }
                if (!money[c].on) {
                    values[c] = rs->text(col);
                    continue;
                }
                std::optional<double> number;
                const platform::ValueClass kind = rs->valueClass(col);
                if (kind == platform::ValueClass::Integer || kind == platform::ValueClass::Float)
                    number = rs->real(col);
                else
                    number = platform::ParseAnyNumber(rs->text(col), format);
                // A value that cannot be read as a number stops the whole read, and the row being
                // built is not added.
                if (!number) {
                    records::ReportSqlError(*rt, sql,
                                            u'"' + rs->text(col) + QStringLiteral("\" ") +
                                                rt->Lang.Not_a_number,
                                            formOf(this), this);
                    ok = false;
                    break;
                }
                values[c] = money[c].before +
                            platform::FormatNumberPattern(*number, money[c].mask, format) +
                            money[c].after;
            }
            // The item's id comes from column 0.
            if (ok)
                items.append({rowText.compose(values), int(rs->integer(0))});
        }
        // An error reported by the result set after the loop still marks the fill as failed.
        if (ok && !rs->errorText().isEmpty()) {
            records::ReportSqlError(*rt, sql, rs->errorText(), formOf(this), this);
            ok = false;
        }
    }
    // What was read before an error stays in the list.
    m_stored = items;
    setVisibleItems(std::move(items));
    return ok;
}

// Refills the whole list from the lookup table. The id chosen before the refill is selected again
// if it is still present, and that takes precedence over dbDefaultID.
void TdbComboBox::dbUpdate()
{
    if (FForeignKey.isEmpty() || FField.isEmpty())
        return;
    ++UpdateCount;
    const int remembered = itemID();
    Clear();
    QString order;
    QString sql = lookupSelect(&order, true);
    if (!FFilter.isEmpty())
        sql += QStringLiteral(" WHERE ") + FFilter;
    if (FSort && !order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    // With FFirstEmptyItem the empty item takes position 0 and the rows start at 1.
    if (FFirstEmptyItem)
        setVisibleItems({ComboItem{QString(), -1}});
    appendLookupRows(sql, true);
    // FDeafaultId counts list positions, empty item included, and 0 selects nothing. With an empty
    // first item, 2 selects the second row read.
    setCurrentIndex(FDeafaultId != 0 && FDeafaultId < count() ? FDeafaultId : -1);
    if (remembered != -1 && positionOfId(remembered) >= 0)
        setItemID(remembered);
}

// Fills the list from any query, bypassing dbField and dbForeignKey. On failure the error is
// reported under "dbSQLExecute" and the current list stays, because Clear runs only after success.
bool TdbComboBox::dbSQLExecute(const QString &sql)
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return false;
    platform::Database &db = rt->db();
    auto rs = db.query(sql);
    ComboItems items;
    QString error = rs ? QString() : db.errorText();
    if (rs) {
        // "SELECT id, name" takes its text from column 1; "SELECT name, id" takes it from column
        // 0. Without an id column every item gets -1.
        const int idColumn = rs->columnIndex(QStringLiteral("id"));
        // The text is the second column when the id leads, else the first.
        const int textColumn = idColumn == 0 ? 1 : 0;
        // An empty item with id -1 is put first once a row arrives, whatever FFirstEmptyItem says;
        // a query with no rows leaves the list empty.
        bool first = true;
        while (rs->next()) {
            if (first && rs->columnCount() > 0)
                items.append({QString(), -1});
            first = false;
            if (textColumn >= rs->columnCount())
                continue;
            const int id = idColumn < 0 || rs->isNull(idColumn) ? -1 : int(rs->integer(idColumn));
            items.append({rs->text(textColumn), id});
        }
        error = rs->errorText();
    }
    if (!error.isEmpty()) {
        records::ReportSqlError(*rt, sql, error, formOf(this), this,
                                QStringLiteral("dbSQLExecute"));
        return false;
    }
    Clear();
    m_stored = items;
    setVisibleItems(std::move(items));
    return true;
}

// The row also goes into m_stored, so filtering a searchable box keeps it.
void TdbComboBox::dbAddRecord(int id, const QString &text)
{
    appendItem(text, id);
    m_stored.append({text, id});
}

// Only the shown row's text changes; m_stored is not touched.
void TdbComboBox::dbEditRecord(int id, const QString &text)
{
    const int position = positionOfId(id);
    if (position >= 0)
        setItemText(position, text);
}

// Only the shown row is removed; m_stored is not touched.
void TdbComboBox::dbDeleteRecord(int id)
{
    const int position = positionOfId(id);
    if (position >= 0)
        removeItem(position);
}

void TdbComboBox::Clear()
{
    // Forgetting the followed parent makes the next refillChildren refill this box.
    m_followedParentId.reset();
    m_stored.clear();
    setVisibleItems({});
    if (lineEdit())
        lineEdit()->clear();
}

// Replaces the full list; a searchable box at once shows only the rows that match its current
// text.
void TdbComboBox::setStoredItems(const ComboItems &items)
{
    m_stored = items;
    if (FSearchable)
        filterTo(lineEdit() ? lineEdit()->text() : QString());
}

void TdbComboBox::DoOnChange()
{
    emit changed();
}

void TdbComboBox::setMultiSelect(bool on)
{
    FMultiSelect = on;
    CheckComboBox::setMultiSelect(on);
}

QList<int> TdbComboBox::checkedIds() const
{
    QList<int> ids;
    // With FFirstEmptyItem, position 0 is skipped, so the empty item never counts as chosen.
    for (int i = FFirstEmptyItem ? 1 : 0; i < count(); ++i)
        if (ItemsChecked(i))
            ids << idAt(i);
    return ids;
}

// The first other box on the same form, or on the window when there is no form, whose object name
// matches FParentCombo ignoring case.
TdbComboBox *TdbComboBox::parentCombo() const
{
    if (FParentCombo.isEmpty())
        return nullptr;
    QWidget *form = formOf(this);
    for (TdbComboBox *box : platform::LiveChildren<TdbComboBox>(*(form ? form : window())))
        if (box != this && box->objectName().compare(FParentCombo, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

// Every box on the form that names this one as its parent; a box with no object name has no
// children.
QList<TdbComboBox *> TdbComboBox::childCombos() const
{
    QList<TdbComboBox *> children;
    if (objectName().isEmpty())
        return children;
    QWidget *form = formOf(this);
    for (TdbComboBox *box : platform::LiveChildren<TdbComboBox>(*(form ? form : window())))
        if (box != this && box->FParentCombo.compare(objectName(), Qt::CaseInsensitive) == 0)
            children << box;
    return children;
}

// Clear runs first, so a failed fill leaves the box empty. For link "id_region" and parent 4 the
// query ends in "WHERE id_region=4", then the filter after AND. Calculated fields are left out of
// the order list. Only a successful fill records the parent id.
void TdbComboBox::fillFollowing(const QString &linkColumn, int parentId)
{
    Clear();
    if (FForeignKey.isEmpty() || FField.isEmpty())
        return;
    QString order;
    QString sql = lookupSelect(&order, false) + QStringLiteral(" WHERE ") + linkColumn + u'=' +
                  QString::number(parentId);
    if (!FFilter.isEmpty())
        sql += QStringLiteral(" AND ") + FFilter;
    if (FSort && !order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    if (appendLookupRows(sql, false))
        m_followedParentId = parentId;
}

// For each direct child, walks down its chain and follows only the first child at each level; seen
// stops a loop of boxes naming each other. The link column is the parent's short key with "id_"
// put in front when it lacks it, so "country.country" links through "id_country".
void TdbComboBox::refillChildren()
{
    for (TdbComboBox *child : childCombos()) {
        TdbComboBox *parent = this;
        QSet<TdbComboBox *> seen{this};
        for (TdbComboBox *box = child; box && !seen.contains(box);) {
            seen.insert(box);
            // A parent that reports its choice again (chosen once more, or a searchable list
            // closing) leaves the lists below, and the records chosen in them, as they are.
            if (box->m_followedParentId == parent->itemID())
                break;
            QString link = parent->dbForeignKeyShort();
            if (!link.startsWith(QLatin1String("id_"), Qt::CaseInsensitive))
                link.prepend(QStringLiteral("id_"));
            box->fillFollowing(link, parent->itemID());
            const QList<TdbComboBox *> next = box->childCombos();
            parent = box;
            box = next.isEmpty() ? nullptr : next.first();
        }
    }
    // After refilling, the button named by dbIncremSearch is clicked, but only when its action is
    // search or SQL; only the first button with that name is checked.
    if (FIncrementalSearch.isEmpty())
        return;
    QWidget *form = formOf(this);
    for (TdbButton *button : platform::LiveChildren<TdbButton>(*(form ? form : window())))
        if (button->objectName().compare(FIncrementalSearch, Qt::CaseInsensitive) == 0) {
            if (button->FActionType == TActionDbType::adbSearch ||
                button->FActionType == TActionDbType::adbSQL)
                button->click();
            break;
        }
}

// Loading city id 12 under a region box keyed "x.id_region" reads "SELECT id_region FROM <city
// table> WHERE id=12", say 4, then fills the city list with the rows of region 4 and selects 12.
// It then moves up with id 4, and the topmost box gets the last id. seen stops a cycle, and
// without a runtime only this box is set.
void TdbComboBox::setLinkedValue(int id)
{
    platform::Runtime *rt = RuntimeOf(this);
    TdbComboBox *child = this;
    int parentId = -1;
    QSet<TdbComboBox *> seen{this};
    for (TdbComboBox *parent = parentCombo(); parent && rt && !seen.contains(parent);
         parent = child->parentCombo()) {
        seen.insert(parent);
        const QString link = parent->dbForeignKeyShort();
        if (auto rs =
                records::OpenResultSet(*rt,
                                       QStringLiteral("SELECT ") + link + QStringLiteral(" FROM ") +
                                           rt->dialect().quoteIdentifier(child->dbGetTableName()) +
                                           QStringLiteral(" WHERE id=") + QString::number(id),
                                       formOf(this), child);
            rs && rs->next()) {
            bool number = false;
            const int value = rs->isNull(0) ? -1 : rs->text(0).toInt(&number);
            parentId = number ? value : -1;
        }
        child->fillFollowing(link, parentId);
        child->setItemID(id);
        id = parentId;
        child = parent;
    }
    child->setItemID(id);
}
void TdbComboBox::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    if (FForeignKey.isEmpty())
        return;
    // The reference column goes bare into an UPDATE, quoted into an INSERT.
    request.columns.append({dbForeignKeyShort(), sqlValue(), !request.insert});
}

void TdbComboBox::resetForNewRecord(const RecordContext &)
{
    // dbDefaultID holds a list position, not a record id; a child waits for its parent.
    if (!FParentCombo.isEmpty())
        Clear();
    else
        setCurrentIndex(FDeafaultId >= 0 && FDeafaultId < count() ? FDeafaultId : -1);
}

// A column matches when "table.column" equals dbForeignKey ignoring case: column id_customer of
// table orders matches "orders.id_customer". NULL or non-numeric text selects nothing, and a
// chained box goes through setLinkedValue so its parents follow.
void TdbComboBox::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col) {
        if (FForeignKey.compare(request.table + u'.' + row.columnName(col), Qt::CaseInsensitive) !=
            0)
            continue;
        if (row.isNull(col)) {
            setItemID(-1);
            continue;
        }
        bool number = false;
        int id = row.text(col).toInt(&number);
        if (!number)
            id = -1;
        if (FParentCombo.isEmpty())
            setItemID(id);
        else
            setLinkedValue(id);
    }
}

// Multi-select searches by every checked id, otherwise by the chosen one; without a foreign key or
// any id the term has no value. The shown text is the current text either way.
std::optional<SearchTerm> TdbComboBox::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::ComboBox;
    term.table = boundTable();
    term.field = FField;
    term.foreignKey = FForeignKey;
    term.lookupTable = dbGetTableName();
    term.multiSelect = FMultiSelect;
    if (FMultiSelect) {
        for (int id : checkedIds())
            term.ids << id;
    } else if (itemID() >= 0) {
        term.ids << itemID();
    }
    term.hasValue = !FForeignKey.isEmpty() && !term.ids.isEmpty();
    term.shownValue = currentText();
    return term;
}

// An empty string shows every stored row; otherwise only rows whose text contains it, ignoring
// case.
void TdbComboBox::filterTo(const QString &typed)
{
    QLineEdit *edit = lineEdit();
    const QString text = edit ? edit->text() : typed;
    const int caret = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? int(edit->selectedText().size()) : 0;
    ComboItems shown;
    if (typed.isEmpty()) {
        shown = m_stored;
    } else {
        for (const ComboItem &item : std::as_const(m_stored))
            if (item.text.contains(typed, Qt::CaseInsensitive))
                shown.append(item);
    }
    // Replacing the rows empties the edit; what the user typed goes back in.
    const QSignalBlocker quiet(this);
    setVisibleItems(std::move(shown));
    if (edit) {
        edit->setText(text);
        // A selection is put back in preference to the caret.
        if (selectionStart >= 0 && selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(caret);
    }
}

// When the list is closed it is opened first, and the typed text and caret are put back before
// filtering.
void TdbComboBox::typedTextEdited(const QString &text)
{
    if (!view()->isVisible()) {
        QLineEdit *edit = lineEdit();
        const int caret = edit->cursorPosition();
        showPopup();
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
    filterTo(text);
}

void TdbComboBox::showPopup()
{
    // The signal goes out before the list opens.
    emit droppedDown();
    CheckComboBox::showPopup();
}

void TdbComboBox::hidePopup()
{
    CheckComboBox::hidePopup();
    emit closedUp();
    if (!FSearchable)
        return;
    // The list closes before the toolkit reports the item picked in it, so the whole list
    // comes back once that choice has been made.
    QMetaObject::invokeMethod(this, &TdbComboBox::restoreStoredItems, Qt::QueuedConnection);
}

void TdbComboBox::restoreStoredItems()
{
    // A list opened again before this queued call ran keeps its filtered rows.
    if (view()->isVisible())
        return; // opened again meanwhile
    // The choice is kept by id, since its position in the full list differs from its position in
    // the filtered one.
    const int remembered = itemID();
    {
        const QSignalBlocker quiet(this);
        setVisibleItems(m_stored);
        setItemID(remembered);
    }
    // A single change is reported after the restore, and it is the searchable box's only report of
    // a choice.
    emit changed();
}

bool TdbComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // While the list of a searchable box is open, typing still goes into its edit.
    if (FSearchable && watched == view() && event->type() == QEvent::KeyPress && lineEdit()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Printable keys, Backspace, Delete, Left and Right count as typing; Up, Down, Enter and
        // the like still move through or pick from the list.
        const bool typing = (!key->text().isEmpty() && key->text()[0].isPrint()) ||
                            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                            key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (typing) {
            QCoreApplication::sendEvent(lineEdit(), event);
            return true;
        }
    }
    return CheckComboBox::eventFilter(watched, event);
}

// NoInsert keeps typed text from ever becoming an item, and no completer means the only matching
// is done by filterTo.
void TdbComboBox::makeSearchable()
{
    FSearchable = true;
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TdbComboBox::typedTextEdited);
    view()->installEventFilter(this);
}

// Builds a lookup box from a project element. A searchable box is forced to the typed style with
// auto-completion off. makeSearchable runs only after setEditable, because it connects to the edit
// that step creates. The list shows at least one row, and changes, drop-downs and close-ups are
// routed under fixed names.
Created BuildTdbComboBox(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbComboBox(parent);
    MarkControl(c);
    c->setCurrentText(QString());
    ApplyPlacement(c, e);
    c->FForeignKey = Text(e, "dbForeignKey");
    c->FField = Text(e, "dbField");
    c->FDeafaultId = Int(e, "dbDefaultID", 0);
    c->setMaxVisibleItems(qMax(1, Int(e, "DropDownCount", 8)));
    c->FParentCombo = Text(e, "dbParentCombo");
    c->FFilter = Text(e, "dbFilter");
    c->FSort = Bool(e, "dbSort", false);
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->AutoCloseUp = Bool(e, "AutoCloseUp", false);
    bool autoComplete = Bool(e, "AutoComplete", true);
    c->AutoCompleteDelay = Int(e, "AutoCompleteDelay", 500);
    c->AutoDropDown = Bool(e, "AutoDropDown", false);
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setProperty("MaxLength", Int(e, "MaxLength", 0));
    auto style = project::StrToComboStyle(Text(e, "Style"));
    c->FMultiSelect = Bool(e, "MultiSelect", false);
    c->FFirstEmptyItem = Bool(e, "FirstEmptyItem", true);
    c->setPlaceholderText(Text(e, "TextHint"));
    c->FSearchable = Bool(e, "Searchable", false);
    if (c->FSearchable) {
        style = project::TComboBoxStyle::csDropDown;
        autoComplete = false;
    }
    c->setProperty("Style", int(style));
    c->setProperty("AutoComplete", autoComplete);
    // Only csDropDown and csSimple give the box an editable text line.
    const bool typed =
        style == project::TComboBoxStyle::csDropDown || style == project::TComboBoxStyle::csSimple;
    c->setEditable(typed);
    if (typed && c->lineEdit() && !autoComplete)
        c->setCompleter(nullptr);
    if (c->FSearchable)
        c->makeSearchable();
    c->setMultiSelect(c->FMultiSelect);
    ApplyEventNames(c, e);

    RouteSignal(c, &TdbComboBox::changed, ctx.router, "OnComboChange");
    RouteSignal(c, &TdbComboBox::droppedDown, ctx.router, "OnDefaultDropDown");
    RouteSignal(c, &TdbComboBox::closedUp, ctx.router, "OnDefaultCloseUp");
    WireEvents(
        c, c, ctx.router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, ctx.router, true, false);
    ApplyShared(c, e, GroupFont | GroupTabOrder | GroupBevels | GroupColorWindow);
    return {c, true};
}

} // namespace controls
