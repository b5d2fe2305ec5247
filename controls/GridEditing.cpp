// Working on the rows from the grid itself: the input line for new records, editing a cell,
// deleting, finding and copying; and the pieces the grid is drawn with.
#include "controls/dbStringGridEx.h"

#include "controls/DateText.h"
#include "controls/GridParts.h"
#include "controls/SearchInputs.h"
#include "controls/ShowControlHint.h"
#include "project/AForm.h"
#include "records/Dialect.h"
#include "records/GridQuery.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace controls
{

namespace
{

// Decides whether a column's input counts as empty for the required-field check; list columns are
// judged by their chosen index, other columns by their text.
bool isBlank(const GridColumn &column, const QVariant &value, int item)
{
    const QString text = value.toString();
    // A foreign-key list is blank with no choice (index below 0) or when the chosen item's id is
    // zero or less; any other list is blank at index 0 or below, so its first entry counts as no
    // choice.
    if (column.kind == GridColumnKind::List)
        return column.FFieldType == u"FK" ? (item < 0 || column.items.value(item).id <= 0)
                                          : item <= 0;
    // A foreign-key column given as text also takes "0" as no link; text of only spaces is blank.
    return text.trimmed().isEmpty() || (column.FFieldType == u"FK" && text == u"0");
}

} // namespace

// The SQL value of what was typed into a column of the input line or a cell: a text, or the
// date and time of a date or time editor.
static QString valueLiteral(platform::Runtime &rt, const GridColumn &column, const QVariant &input,
                            int item)
{
    const QString text = input.toString();
    const platform::SqlDialect &dialect = rt.dialect();
    const QString &type = column.FFieldType;
    // A counter ignores what was typed: its value is the table's next count, read from the
    // database when the statement is built.
    if (type == u"COUNTER")
        return QString::number(records::NextRecordCount(
            rt.db(), column.FTableName, records::CounterStartOf(rt.schema(), column.FTableName)));
    // An index outside the column's items, such as -1 from a non-list editor, writes NULL.
    if (type == u"FK") {
        const qint64 id = item >= 0 && item < column.items.size() ? column.items[item].id : -1;
        return id < 0 ? QStringLiteral("NULL") : QString::number(id);
    }
    // The choice is read by index: 1 gives "1", 2 gives "0", and 0 or -1 give NULL.
    if (type == u"BOOLEAN")
        return item == 1   ? QStringLiteral("1")
               : item == 2 ? QStringLiteral("0")
                           : QStringLiteral("NULL");
    // Only the types below read the text, so a blank text means NULL for each of them.
    if (text.trimmed().isEmpty())
        return QStringLiteral("NULL");
    if (type == u"CURRENCY" || type == u"REAL") {
        QString plain = text;
        // The column's text before and after the number, then the thousand separators, are removed
        // before parsing. For example, with textBefore "$" and "," as thousand separator, "$1,234"
        // becomes "1234".
        plain.remove(column.textBefore.isEmpty() ? QString(QChar(0)) : column.textBefore);
        if (!column.textAfter.isEmpty())
            plain.remove(column.textAfter);
        plain.remove(pascal::formatSettings().thousandSeparator);
        const auto n = platform::ParseUserNumber(plain.trimmed(), pascal::formatSettings());
        // A text that still does not parse as a number is stored as NULL rather than refused.
        return n ? SqlNumber(*n) : QStringLiteral("NULL");
    }
    if (type == u"DATETIME" || type == u"DATE" || type == u"TIME") {
        // A date or time editor hands over a QDateTime; typed text is read in the user's date and
        // time formats.
        const QDateTime value =
            input.typeId() == QMetaType::QDateTime ? input.toDateTime() : ReadUserDateTime(text);
        if (!value.isValid())
            return QStringLiteral("NULL");
        if (type == u"DATE")
            return dialect.dateLiteral(CalendarDateText(value.date()));
        // A time is stored on DayZero, so only its time of day carries meaning.
        if (type == u"TIME")
            return dialect.dateLiteral(DateTimeText(QDateTime(DayZero(), value.time())));
        return dialect.dateLiteral(DateTimeText(value));
    }
    if (type == u"INTEGER") {
        // A whole number goes in as one; anything else as text, which the engine converts or
        // refuses, so that what is typed can never change the statement.
        bool ok = false;
        // Surrounding spaces are allowed, so " 42 " goes in as 42, while "4.2" falls through to a
        // text literal.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? QString::number(n) : dialect.textLiteral(text);
    }
    return dialect.textLiteral(text);
}

// Builds and runs an INSERT from the input line, then reloads the grid and selects the new record.
// It returns false when creation is off, there is no input line or runtime, a required field is
// blank, nothing was entered, or the statement fails.
bool TdbStringGridEx::insertFromInputLine()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!FAllowCreate || !m_input || !rt)
        return false;
    const QList<GridColumn> &columns = m_model->columns();
    const QString main = mainTable();
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn &column = columns[c];
        // Columns out of sight (also those a script hid) take no input: the table's default
        // fills them.
        if (!column.writable || column.hidden || isColumnHidden(c) ||
            column.kind == GridColumnKind::RowNumber || column.FFieldType == u"CALC")
            continue;
        // A counter is never reported as missing because valueLiteral fills it. A foreign-key
        // column is checked under its key field's name. Only the first blank required column is
        // reported.
        if (isBlank(column, m_input->inputValue(c), m_input->inputItem(c)) &&
            column.FFieldType != u"COUNTER" &&
            records::IsRequiredField(rt->schema(), main,
                                     column.FFieldType == u"FK" ? column.FForeignKey
                                                                : column.FFieldName)) {
            // The hint points at the top centre of the column's header section, mapped from the
            // viewport to screen coordinates.
            const QRect section(columnViewportPosition(c), 0, columnWidth(c), 1);
            const QPoint at = viewport()->mapToGlobal(QPoint(section.center().x(), 0));
            ShowControlHint(*rt, this, rt->Lang.This_Field_is_required, at.x(), at.y());
            return false;
        }
    }
    // The second pass skips the same columns as the check and also those without a field name, so
    // names and values stay paired by position.
    QStringList names;
    QStringList values;
    bool anyValue = false;
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn &column = columns[c];
        if (!column.writable || column.hidden || isColumnHidden(c) ||
            column.kind == GridColumnKind::RowNumber || column.FFieldType == u"CALC" ||
            column.FFieldName.isEmpty())
            continue;
        const bool fk = column.FFieldType == u"FK";
        names << rt->dialect().quoteIdentifier(fk ? column.FForeignKey : column.FFieldName);
        const QString value =
            valueLiteral(*rt, column, m_input->inputValue(c), m_input->inputItem(c));
        // Counters always produce a number, so they do not make a line count as filled.
        if (column.FFieldType != u"COUNTER" && value != u"NULL")
            anyValue = true;
        values << value;
    }
    // With FAllowCreateEmpty set, a line whose values are all NULL is still inserted.
    if (names.isEmpty() || (!anyValue && !FAllowCreateEmpty))
        return false;
    // The link field is "id_" followed by the parent table's name; for a parent table "orders" it
    // is "id_orders".
    const QString parentLink = QStringLiteral("id_") + FParentTable;
    if (!FAutoExecute && !FParentTable.isEmpty() &&
        records::FieldExists(rt->schema(), FGeneralTable, parentLink)) {
        // A column of the grid that writes the same link takes the parent when left empty;
        // a statement naming the column twice would fail.
        const qsizetype shown = names.indexOf(rt->dialect().quoteIdentifier(parentLink));
        if (shown < 0) {
            names << rt->dialect().quoteIdentifier(parentLink);
            values << QString::number(FParentTableId);
        } else if (values[shown] == u"NULL") {
            values[shown] = QString::number(FParentTableId);
        }
    }
    const QString sql = QStringLiteral("INSERT INTO ") +
                        rt->dialect().quoteIdentifier(FGeneralTable) + u'(' + names.join(u',') +
                        QStringLiteral(") VALUES(") + values.join(u',') + u')';
    QWidget *form = FormOfControl(this);
    if (!records::ExecSQL(*rt, sql, form, this))
        return false;
    // The new id is read straight after the insert, before the refill and reload run.
    const qint64 id = records::LastInsertId(rt->db());
    // The inputs are cleared only after a successful insert, so a failed statement keeps what was
    // typed.
    m_input->clearInputs();
    if (rt->fillDictionaries)
        rt->fillDictionaries(main);
    if (!FAutoExecute)
        dbExecute();
    // The grid is then positioned on the new record by its id.
    setItemID(int(id));
    return true;
}

// Writes one edited cell back with an UPDATE on the record's id. A list column passes the chosen
// index as value, matching what GridDelegate::setModelData hands over for a combo box.
bool TdbStringGridEx::commitCellEdit(int row, int c, const QVariant &value)
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt || !FAllowEdit || c < 0 || c >= columnCount())
        return false;
    const GridColumn &column = m_model->columns()[c];
    if (column.FFieldName.isEmpty() || column.FFieldType.isEmpty() || !column.editable)
        return false;
    const bool list = column.kind == GridColumnKind::List;
    // A list column is written from its index alone, so valueLiteral sees no text for it.
    const QVariant input = list ? QVariant() : value;
    const int item = list ? value.toInt() : -1;
    const bool fk = column.FFieldType == u"FK";
    const QString name = fk ? column.FForeignKey : column.FFieldName;
    if (isBlank(column, input, item) && records::IsRequiredField(rt->schema(), mainTable(), name)) {
        const QRect cell = visualRect(m_model->index(row, c));
        const QPoint at = viewport()->mapToGlobal(cell.center());
        ShowControlHint(*rt, this, rt->Lang.This_Field_is_required, at.x(), at.y());
        return false;
    }
    // A row without a record id writes nothing and reports failure.
    const int id = dbIndexToID(row);
    if (id < 0)
        return false;
    const QString sql = QStringLiteral("UPDATE ") + rt->dialect().quoteIdentifier(FGeneralTable) +
                        QStringLiteral(" SET ") + rt->dialect().quoteIdentifier(name) + u'=' +
                        valueLiteral(*rt, column, input, item) + QStringLiteral(" WHERE id=") +
                        QString::number(id);
    if (!records::ExecSQL(*rt, sql, FormOfControl(this), this))
        return false;
    // Dictionaries built from the main table are refilled after every successful write.
    if (rt->fillDictionaries)
        rt->fillDictionaries(mainTable());
    return true;
}

// Deletes the current record after the user confirms, with No as the default answer.
void TdbStringGridEx::deleteRecord()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    QWidget *form = FormOfControl(this);
    const int id = itemID();
    if (id < 0) {
        rt->ui().messageBox(form, rt->Lang.Unable_to_determine_the_record_ID, rt->Lang.Error,
                            platform::MessageIcon::Information);
        return;
    }
    if (rt->ui().messageBox(form, rt->Lang.Are_you_sure_you_want_to_delete_the_record,
                            rt->Lang.Confirm, platform::MessageIcon::Question,
                            platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    const QString sql = QStringLiteral("DELETE FROM ") +
                        rt->dialect().quoteIdentifier(FGeneralTable) +
                        QStringLiteral(" WHERE id=") + QString::number(id);
    // Errors are reported through ReportSqlError with the statement and the database's error text.
    if (!rt->db().exec(sql)) {
        records::ReportSqlError(*rt, sql, rt->db().errorText(), form, this);
        return;
    }
    // The row count is taken before the refill. If the refill did not already reload the grid (the
    // count is unchanged), dbExecute reloads it so the deleted row goes away.
    const int rows = rowCount();
    if (rt->fillDictionaries)
        rt->fillDictionaries(mainTable());
    if (rowCount() == rows)
        dbExecute();
}

// Returns the current row's visible cells, tab-separated, or an empty text when no row is current.
QString TdbStringGridEx::selectedRowText() const
{
    const int row = currentRow();
    if (row < 0)
        return QString();
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            cells << m_model->displayText(row, c);
    return cells.join(u'\t');
}

QString TdbStringGridEx::allRowsText() const
{
    QString text;
    // The last column is left out. With 3 columns only columns 0 and 1 are copied, hidden columns
    // included. Each row, the last too, ends in CR LF.
    const int columns = columnCount() - 1;
    for (int row = 0; row < rowCount(); ++row) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += u'\t';
            text += m_model->displayText(row, c);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TdbStringGridEx::copySelectedRow()
{
    if (platform::Runtime *rt = RuntimeOf(this))
        rt->ui().setClipboardText(selectedRowText());
}

void TdbStringGridEx::copyAllRows()
{
    if (platform::Runtime *rt = RuntimeOf(this))
        rt->ui().setClipboardText(allRowsText());
}

// Searches visible cells from just after the last hit, row by row. FFindRow below 0 means a fresh
// start at row 0, column 0.
bool TdbStringGridEx::findNext(const QString &text, bool matchCase)
{
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int rows = rowCount();
    const int columns = columnCount();
    int row = qMax(0, FFindRow);
    // After a hit at row 3, column 4, the next call resumes at row 3, column 5; each following row
    // starts at column 0.
    int startColumn = FFindRow < 0 ? 0 : FFindCol + 1;
    for (; row < rows; ++row, startColumn = 0) {
        QList<int> hits;
        for (int c = startColumn; c < columns; ++c)
            if (!isColumnHidden(c) && m_model->displayText(row, c).contains(text, cs))
                hits << c;
        if (hits.isEmpty())
            continue;
        // Item selection lets single cells be highlighted; the dialog's finished handler sets row
        // selection back.
        setSelectionBehavior(SelectItems);
        // Each hit in the row is made current in turn with ClearAndSelect, so the last hit ends up
        // current and selected and the view scrolls to it.
        for (int c : hits) {
            const QModelIndex index = m_model->index(row, c);
            setCurrentIndex(index);
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index);
        }
        FFindRow = row;
        FFindCol = hits.last();
        // The last cell of the last row: the next search starts from the beginning.
        if (row == rows - 1 && FFindCol == columns - 1) {
            FFindRow = -1;
            FFindCol = -1;
        }
        return true;
    }
    // No hit up to the end: the position resets, so the next call starts from the top, and the
    // dialog beeps on false.
    FFindRow = -1;
    FFindCol = -1;
    return false;
}

// The dialog is created once and kept. Closing it restores the grid lines, the header and row
// selection, and forgets the search position.
void TdbStringGridEx::openFindDialog()
{
    if (!m_find) {
        m_find = new GridFindDialog(this);
        connect(m_find, &QDialog::finished, this, [this] {
            setShowGrid(true);
            horizontalHeader()->setVisible(true);
            setSelectionBehavior(SelectRows);
            FFindRow = -1;
            FFindCol = -1;
        });
    }
    // Each opening starts the search from the top.
    FFindRow = -1;
    FFindCol = -1;
    m_find->show();
    m_find->raise();
}

// ---- pieces -------------------------------------------------------------------------------

GridDelegate::GridDelegate(TdbStringGridEx *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const GridColumn &column = m_grid->gridColumn(index.column());
    if (column.kind == GridColumnKind::Text) {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Texts of any length: the line edit would cut them at 32,767 characters.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
    QWidget *editor = CreateCellEditor(column, parent);
    // The editor paints its own background so the cell's text does not show through it.
    editor->setAutoFillBackground(true);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // A combo box's EditRole data is the item index, the same form setModelData writes back.
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        box->setCurrentIndex(index.data(Qt::EditRole).toInt());
        return;
    }
    if (m_grid->gridColumn(index.column()).kind != GridColumnKind::Text) {
        SetCellEditorValue(editor, index.data(Qt::EditRole));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    // A call arriving while setData is still running is dropped instead of committing twice.
    if (m_committing)
        return;
    m_committing = true;
    QVariant value;
    // A combo box commits its index, not its text, so commitCellEdit can look up the item.
    if (auto *box = qobject_cast<QComboBox *>(editor))
        value = box->currentIndex();
    else if (m_grid->gridColumn(index.column()).kind != GridColumnKind::Text)
        value = CellEditorValue(editor);
    else
        value = editor->property(editor->metaObject()->userProperty().name());
    // Remembers the editor whose value the model refused, for takeRefused to report.
    m_refused = model->setData(index, value, Qt::EditRole) ? nullptr : editor;
    m_committing = false;
}

// Reports whether this editor's value was refused and clears the mark either way, so a refusal is
// reported once.
bool GridDelegate::takeRefused(const QWidget *editor)
{
    const bool refused = editor && m_refused == editor;
    m_refused = nullptr;
    return refused;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const GridColumn &column = m_grid->gridColumn(index.column());
    if (column.kind != GridColumnKind::Picture) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Picture cells draw the background and selection without the item's icon, then the image.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.icon = QIcon();
    plain.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyledItemDelegate::paint(painter, plain, QModelIndex());
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (picture.isNull())
        return;
    // The image is scaled with its aspect kept to fit 2 px inside the cell and centred. A 100x50
    // image in a 40x22 cell fits 38x20 and becomes 38x19.
    const QSize size = picture.size().scaled(option.rect.size() - QSize(2, 2), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(option.rect.center());
    painter->drawImage(target, picture);
}

GridInputLine::GridInputLine(TdbStringGridEx *grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(true);
}

// Rebuilds one input per model column, so m_inputs[c] always matches column c. Columns that take
// no input get a read-only line edit, with a placeholder naming calculated and counter fields.
void GridInputLine::rebuild()
{
    qDeleteAll(m_inputs);
    m_inputs.clear();
    platform::Runtime *rt = RuntimeOf(m_grid);
    const QList<GridColumn> &columns = m_grid->gridModel()->columns();
    for (const GridColumn &column : columns) {
        QWidget *input;
        if (!column.writable || column.FFieldType == u"CALC" || column.FFieldType == u"COUNTER" ||
            column.kind == GridColumnKind::RowNumber || column.kind == GridColumnKind::Picture ||
            column.kind == GridColumnKind::CheckBox) {
            auto *edit = new QLineEdit(this);
            edit->setReadOnly(true);
            if (rt && column.FFieldType == u"CALC")
                edit->setPlaceholderText(rt->Lang.Calculated_field);
            if (rt && column.FFieldType == u"COUNTER")
                edit->setPlaceholderText(rt->Lang.Counter_field);
            input = edit;
        } else {
            input = CreateCellEditor(column, this);
        }
        // Every input is filtered so that Enter in any of them inserts the line.
        input->installEventFilter(this);
        input->setVisible(!column.hidden);
        m_inputs << input;
    }
    place();
}

// Inputs follow the columns' shown x positions and widths. A scrolling column whose left edge
// passes under the frozen area hides whole, even when part of it is still visible.
void GridInputLine::place()
{
    // Inputs of frozen columns stay in place; the others hide as they pass under them.
    const int frozen = m_grid->frozenWidth();
    for (int c = 0; c < m_inputs.size(); ++c) {
        const int x = m_grid->shownColumnX(c);
        if (m_grid->isColumnHidden(c) || (c >= m_grid->fixedCols() && x < frozen)) {
            m_inputs[c]->hide();
            continue;
        }
        m_inputs[c]->setGeometry(x, 0, m_grid->columnWidth(c), height());
        m_inputs[c]->show();
    }
}

QString GridInputLine::inputText(int c) const
{
    return CellEditorText(input(c));
}

QVariant GridInputLine::inputValue(int c) const
{
    return CellEditorValue(input(c));
}

// Only combo boxes have an index; every other editor gives -1, which isBlank and valueLiteral
// treat as no choice.
int GridInputLine::inputItem(int c) const
{
    auto *box = qobject_cast<QComboBox *>(input(c));
    return box ? box->currentIndex() : -1;
}

void GridInputLine::setInputText(int c, const QString &text)
{
    if (QWidget *editor = input(c))
        SetCellEditorValue(editor, text);
}

void GridInputLine::setInputItem(int c, int item)
{
    if (auto *box = qobject_cast<QComboBox *>(input(c)))
        box->setCurrentIndex(item);
}

// Line and date editors are emptied by setInputText; combo boxes go back to index 0, which a
// BOOLEAN column writes as NULL.
void GridInputLine::clearInputs()
{
    for (int c = 0; c < m_inputs.size(); ++c) {
        setInputText(c, QString());
        setInputItem(c, 0);
    }
}

bool GridInputLine::hasFocusInside() const
{
    // With no focus widget at all this returns false.
    return isAncestorOf(QApplication::focusWidget());
}

bool GridInputLine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed whether or not the insert succeeds, so the editor never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_grid->insertFromInputLine();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

GridFooter::GridFooter(TdbStringGridEx *grid) : QWidget(grid), m_grid(grid) {}

// Paints the footer cell by cell at the columns' shown positions.
void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    GridModel *model = m_grid->gridModel();
    // Frozen columns' footers stay in place, drawn last over those that scroll under them.
    const int frozen = m_grid->frozenWidth();
    // Scrolling columns are drawn first and fixed columns last, so the fixed ones cover whatever
    // scrolls under them.
    QList<int> order;
    for (int c = 0; c < model->columnCount(); ++c)
        if (c >= m_grid->fixedCols())
            order << c;
    for (int c = 0; c < model->columnCount() && c < m_grid->fixedCols(); ++c)
        order << c;
    for (int c : order) {
        if (m_grid->isColumnHidden(c))
            continue;
        // Scrolling columns are clipped to the area right of the frozen width; fixed columns may
        // use the whole footer.
        painter.setClipRect(c < m_grid->fixedCols() ? rect() : rect().adjusted(frozen, 0, 0, 0));
        const QRect cell(m_grid->shownColumnX(c), 0, m_grid->columnWidth(c), height());
        painter.setPen(palette().mid().color());
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = model->footerText(c);
        // A column without footer text still gets its border.
        if (text.isEmpty())
            continue;
        painter.setPen(palette().buttonText().color());
        // Number columns are right-aligned and all others left-aligned, with 3 px padding on each
        // side.
        const bool right = model->columns()[c].kind == GridColumnKind::Number;
        painter.drawText(cell.adjusted(3, 0, -3, 0),
                         (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}

GridFindDialog::GridFindDialog(TdbStringGridEx *grid) : QDialog(grid)
{
    setWindowTitle(QStringLiteral("Find"));
    m_text = new QLineEdit(this);
    m_case = new QCheckBox(QStringLiteral("Match case"), this);
    auto *down = new QLabel(QStringLiteral("Direction: down"), this);
    auto *next = new QPushButton(QStringLiteral("Find next"), this);
    // As the default button, Find next also answers Enter in the text field.
    next->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Find what:"), this));
    row->addWidget(m_text);
    layout->addLayout(row);
    layout->addWidget(m_case);
    layout->addWidget(down);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, [this, grid] {
        if (!grid->findNext(m_text->text(), m_case->isChecked()))
            if (platform::Runtime *rt = RuntimeOf(grid))
                rt->ui().beep();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A changed search text restarts the search from the top.
    connect(m_text, &QLineEdit::textChanged, this, [grid] {
        grid->FFindRow = -1;
        grid->FFindCol = -1;
    });
}

} // namespace controls
