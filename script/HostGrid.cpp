// The record grid as scripts see it beyond its cells: its rows and cells as objects, its
// columns, text and HTML files, fitting widths, sorting and the scroll bars.

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbStringGridEx.h"
#include "records/Dialect.h"
#include "runtime/LocaleText.h"

#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTextStream>

#include <cmath>

namespace script
{

namespace
{

using pascal::Call;
using Grid = controls::TdbStringGridEx;

// A cell, a row or a column of a grid as the script holds it: the grid and a position. The
// objects live with their grid, one per position, so that the same cell is the same object.
class GridPart : public QObject
{
    Q_OBJECT
public:
    // A part is a child of its grid and is destroyed with it. A row or the column list has no
    // column and stores -1, and the column list has no row either.
    GridPart(Grid *g, int c, int r) : QObject(g), grid(g), column(c), row(r) {}
    // The position is stored once; access to a cell or row checks it again, because rows and
    // columns can go while the script keeps the object.
    Grid *grid;
    int column;
    int row;
};

class CellObject : public GridPart
{
    Q_OBJECT
public:
    using GridPart::GridPart;
    // Any object a script attaches to the cell. QPointer turns to null when that object is
    // deleted, so the getter then returns nil.
    QPointer<QObject> reference;
};

class RowObject : public GridPart
{
    Q_OBJECT
public:
    using GridPart::GridPart;
};

// One per grid, made by partOf with both positions -1.
class ColumnsObject : public GridPart
{
    Q_OBJECT
public:
    using GridPart::GridPart;
};

// A column follows its column wherever columns come or go, by the column's serial.
class ColumnObject : public QObject
{
    Q_OBJECT
public:
    // A child of the grid, so it is destroyed with the grid.
    ColumnObject(Grid *g, quint32 s) : QObject(g), grid(g), serial(s) {}
    Grid *grid;
    // The column's stable serial; columnIndex turns it into the column's current index on each
    // access.
    quint32 serial;
};

// A column's header and footer, one each, living with the column object.
class ColumnHeaderObject : public QObject
{
    Q_OBJECT
public:
    // At most one header per column object is created, by the Header getter.
    explicit ColumnHeaderObject(ColumnObject *c) : QObject(c), column(c) {}
    ColumnObject *column;
};

class ColumnFooterObject : public QObject
{
    Q_OBJECT
public:
    explicit ColumnFooterObject(ColumnObject *c) : QObject(c), column(c) {}
    ColumnObject *column;
};

// The platform's class of a column of that kind.
QString columnClassName(controls::GridColumnKind kind)
{
    using K = controls::GridColumnKind;
    // Date, time and date-time columns share one class. A row-number column, and any kind not
    // listed here, falls through to TNxCustomColumn.
    switch (kind) {
    case K::Text:
        return QStringLiteral("TNxTextColumn");
    case K::Picture:
        return QStringLiteral("TNxGraphicColumn");
    case K::List:
        return QStringLiteral("TNxListColumn");
    case K::Date:
    case K::Time:
    case K::DateTime:
        return QStringLiteral("TNxDateColumn");
    case K::Number:
        return QStringLiteral("TNxNumberColumn");
    case K::CheckBox:
        return QStringLiteral("TNxCheckBoxColumn");
    case K::RowNumber:
        break;
    }
    return QStringLiteral("TNxCustomColumn");
}

// The object of column `index` (which must exist), the same one for as long as the column is.
ColumnObject *columnAt(Grid *g, int index)
{
    // The object name carries the serial, for example "column:7", so a later lookup among the
    // grid's direct children finds the same object for as long as the column exists.
    const quint32 serial = g->gridColumn(index).serial;
    const QString name = QStringLiteral("column:%1").arg(serial);
    if (auto *existing = g->findChild<ColumnObject *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto *column = new ColumnObject(g, serial);
    column->setObjectName(name);
    return column;
}

// Out of range, including the -1 that columnAt or sortedColumn gives when there is no column, the
// script gets nil.
void setColumnResult(Call &c, Grid *g, int index)
{
    if (index < 0 || index >= g->columnCount()) {
        c.setObjectResult(nullptr);
        return;
    }
    // The object is handed back under the class name that matches the column's kind.
    c.setObjectResult(columnAt(g, index), columnClassName(g->gridColumn(index).kind));
}

// One object per class and position: the name is the class name followed by ":column,row", for
// example ":2,5" for a cell, so asking twice gives the same object.
template <typename T> T *partOf(Grid *grid, int column, int row)
{
    const QString name = QStringLiteral("%1:%2,%3")
                             .arg(QLatin1String(T::staticMetaObject.className()))
                             .arg(column)
                             .arg(row);
    // The part is found or created by name; it stays alive with the grid even after its row or
    // column is gone.
    if (auto *existing = grid->findChild<T *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto *part = new T(grid, column, row);
    part->setObjectName(name);
    return part;
}

void checkRow(Call &c, Grid *g, qint64 row)
{
    // A row outside 0 to RowCount minus 1 is an ERangeError; a negative or oversized script value
    // is checked before it is narrowed to int.
    if (row < 0 || row >= g->RowCount())
        c.raise(QStringLiteral("Row index out of bounds (%1)").arg(row),
                QStringLiteral("ERangeError"));
}

void checkColumn(Call &c, Grid *g, qint64 column)
{
    // The same rule for columns, counting hidden columns as well.
    if (column < 0 || column >= g->columnCount())
        c.raise(QStringLiteral("Column index out of bounds (%1)").arg(column),
                QStringLiteral("ERangeError"));
}

// A cell still inside its grid (rows may have gone since the script took it).
CellObject *cell(Call &c)
{
    // The cell is checked on every access, since rows may have been deleted since the script took
    // it.
    CellObject *cell = self<CellObject>(c);
    checkColumn(c, cell->grid, cell->column);
    checkRow(c, cell->grid, cell->row);
    return cell;
}

// The cell's text as shown in the grid, after the position check.
QString cellText(Call &c)
{
    CellObject *p = cell(c);
    return p->grid->Cells(p->column, p->row);
}

void setCellText(Call &c, const QString &text)
{
    CellObject *p = cell(c);
    p->grid->setCells(p->column, p->row, text);
}

bool isDateColumn(const controls::GridColumn &column)
{
    using K = controls::GridColumnKind;
    return column.kind == K::Date || column.kind == K::Time || column.kind == K::DateTime;
}

// A number column gives its stored value; other columns parse the cell's text.
double cellNumber(Call &c)
{
    CellObject *p = cell(c);
    const controls::GridColumn &column = p->grid->gridColumn(p->column);
    if (column.kind == controls::GridColumnKind::Number) {
        const double v = p->grid->gridModel()->number(p->row, p->column);
        // NaN, a number cell with no value, reads as 0.
        return std::isnan(v) ? 0 : v;
    }
    const QString text = cellText(c);
    // Blank text reads as 0 instead of raising a conversion error.
    if (text.trimmed().isEmpty())
        return 0;
    // Parsed with the script's format settings, so the decimal separator the script uses is
    // accepted.
    const auto n = platform::ParseAnyNumber(text, pascal::formatSettings());
    if (!n)
        c.raise(QStringLiteral("'%1' is not a valid number").arg(text),
                QStringLiteral("EConvertError"));
    // Only reached when parsing succeeded or the error was raised above.
    return *n;
}

QString numberText(double v)
{
    // At most 15 significant digits, with an exponent for very large or small values.
    // QString::number always writes '.', which is then swapped for the script's decimal separator:
    // 1.5 with ',' gives "1,5".
    QString text = QString::number(v, 'g', 15);
    return text.replace(u'.', pascal::formatSettings().decimalSeparator);
}

QColor colorOf(qint64 value)
{
    // A script colour keeps red in the low byte, then green, then blue, so 0x0000FF is pure red.
    // Bits above the third byte are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 colorValue(const QColor &shown)
{
    // The inverse of colorOf: red, green and blue packed into the low three bytes.
    return qint64(shown.red() | (shown.green() << 8) | (shown.blue() << 16));
}

// A colour as scripts see it, the fallback when it is not set.
qint64 colorValue(const QColor &color, const QColor &fallback)
{
    // An unset style colour is invalid, and the script then sees the palette colour the grid
    // actually paints with.
    return colorValue(color.isValid() ? color : fallback);
}

std::vector<MemberHandler> cellMembers()
{
    // Colours, font style and hint dress the cell in the grid.
    using Style = controls::GridModel::CellStyle;
    // Builds a getter and setter pair for one field of the cell's style. The setter reads the
    // whole style, lets set change that one field and writes it back, so the other fields are
    // kept.
    const auto styled = [](const char *name, auto get, auto set) {
        return MemberHandler{name,
                             [get](Call &c) {
                                 CellObject *p = cell(c);
                                 get(c, p->grid->gridModel()->cellStyle(p->row, p->column));
                             },
                             [set](Call &c) {
                                 CellObject *p = cell(c);
                                 controls::GridModel *model = p->grid->gridModel();
                                 Style style = model->cellStyle(p->row, p->column);
                                 set(c, style);
                                 model->setCellStyle(p->row, p->column, style);
                             }};
    };
    // Each entry is a property name with its getter and, where given, its setter.
    return {
        {"AsString", [](Call &c) { c.setStringResult(cellText(c)); },
         [](Call &c) { setCellText(c, c.stringArg(0)); }},
        {"AsInteger", [](Call &c) { c.setIntResult(qint64(std::llround(cellNumber(c)))); },
         [](Call &c) { setCellText(c, QString::number(c.intArg(0))); }},
        {"AsFloat", [](Call &c) { c.setRealResult(cellNumber(c)); },
         [](Call &c) { setCellText(c, numberText(c.realArg(0))); }},
        {"AsBoolean",
         [](Call &c) {
             // True for "true" in any case, and for any other non-blank text that is neither "0"
             // nor "false": "yes" and "2" read true, while blank, "0" and "FALSE" read false.
             const QString text = cellText(c).trimmed();
             c.setBoolResult(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                             (!text.isEmpty() && text != u"0" &&
                              text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0));
         },
         [](Call &c) {
             setCellText(c, c.boolArg(0) ? QStringLiteral("True") : QStringLiteral("False"));
         }},
        {"AsDateTime",
         [](Call &c) {
             // Date, time and date-time columns give the model's stored value; other columns parse
             // the cell's text.
             CellObject *p = cell(c);
             QDateTime value;
             if (isDateColumn(p->grid->gridColumn(p->column)))
                 value = p->grid->gridModel()->dateValue(p->row, p->column);
             else
                 value = records::ParseStoredDateTime(cellText(c));
             // An empty cell gives an invalid date and time instead of an error; only non-empty
             // text that fails to parse raises.
             if (!value.isValid() && !cellText(c).isEmpty())
                 c.raise(QStringLiteral("'%1' is not a valid date and time").arg(cellText(c)),
                         QStringLiteral("EConvertError"));
             c.setResult(value);
         },
         [](Call &c) {
             // Written as text in this fixed form whatever the column kind, for example
             // "2020-01-31 13:05:00".
             setCellText(c, c.arg(0).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
         }},
        {"Empty", [](Call &c) { c.setBoolResult(cellText(c).isEmpty()); },
         [](Call &c) {
             // Only True clears the cell; setting Empty to False changes nothing.
             if (c.boolArg(0))
                 setCellText(c, QString());
         }},
        {"ObjectReference", [](Call &c) { c.setObjectResult(cell(c)->reference.data()); },
         [](Call &c) { cell(c)->reference = c.objectArg(0); }},
        styled(
            "Color",
            [](Call &c, const Style &s) {
                CellObject *p = cell(c);
                // The colour read back is the cell's own background, or the grid's base colour
                // when the cell has none.
                c.setIntResult(colorValue(s.background, p->grid->palette().color(QPalette::Base)));
            },
            [](Call &c, Style &s) { s.background = colorOf(c.intArg(0)); }),
        styled(
            "TextColor",
            [](Call &c, const Style &s) {
                CellObject *p = cell(c);
                // Likewise for the text colour, with the palette's text colour as fallback.
                c.setIntResult(colorValue(s.text, p->grid->palette().color(QPalette::Text)));
            },
            [](Call &c, Style &s) { s.text = colorOf(c.intArg(0)); }),
        styled(
            "FontStyle",
            [](Call &c, const Style &s) { c.setIntResult(s.fontStyle < 0 ? 0 : s.fontStyle); },
            [](Call &c, Style &s) { s.fontStyle = int(c.arg(0).toULongLong() & 15); }),
        styled(
            "Hint", [](Call &c, const Style &s) { c.setStringResult(s.hint); },
            [](Call &c, Style &s) { s.hint = c.stringArg(0); }),
    };
}

RowObject *rowOf(Call &c)
{
    // The row object checked against the grid's current row count.
    RowObject *r = self<RowObject>(c);
    checkRow(c, r->grid, r->row);
    return r;
}

bool rowSelected(Grid *g, int row)
{
    // Without a selection model no row counts as selected.
    return g->selectionModel() && g->selectionModel()->isRowSelected(row, QModelIndex());
}

void selectRow(Grid *g, int row, bool on)
{
    if (!g->selectionModel())
        return;
    // Selecting column 0 together with the Rows flag selects or deselects the whole row.
    const QModelIndex index = g->model()->index(row, 0);
    g->selectionModel()->select(index,
                                (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
}

// The columns the grid shows (its hidden record-id column is left out of files).
QList<int> shownColumns(Grid *g)
{
    // Columns hidden with isColumnHidden, such as the record-id column, are left out of both the
    // HTML and the text file.
    QList<int> columns;
    for (int c = 0; c < g->columnCount(); ++c)
        if (!g->isColumnHidden(c))
            columns << c;
    return columns;
}

QString htmlEscaped(const QString &text)
{
    // Escaped first, then line breaks turned into <br> so multi-line cells keep their lines in the
    // page.
    return text.toHtmlEscaped().replace(u'\n', QLatin1String("<br>"));
}

void saveToHtml(Call &c, Grid *g)
{
    // The script passes the file name, then the flags for headers, all rows or only selected ones,
    // the style sheet, the footer and the caption, in that order.
    const bool headers = c.boolArg(1), allRows = c.boolArg(2), styles = c.boolArg(3),
               footer = c.boolArg(4), caption = c.boolArg(5);
    const QList<int> columns = shownColumns(g);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    // The style sheet is optional; without it the table is plain HTML.
    if (styles)
        html += QStringLiteral(
            "<style>\ntable { border-collapse: collapse; }\n"
            "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; }\n"
            "th { background: #e8e8e8; }\ntfoot td { font-weight: bold; }\n</style>\n");
    html += QStringLiteral("</head>\n<body>\n<table>\n");
    if (caption)
        html += QStringLiteral("<caption>%1</caption>\n").arg(htmlEscaped(g->Caption));
    // The header cells are the model's horizontal header texts.
    if (headers) {
        html += QStringLiteral("<thead><tr>");
        for (int col : columns)
            html += QStringLiteral("<th>%1</th>")
                        .arg(htmlEscaped(g->model()->headerData(col, Qt::Horizontal).toString()));
        html += QStringLiteral("</tr></thead>\n");
    }
    html += QStringLiteral("<tbody>\n");
    for (int row = 0; row < g->RowCount(); ++row) {
        // When not all rows are asked for, only selected rows are written.
        if (!allRows && !rowSelected(g, row))
            continue;
        html += QStringLiteral("<tr>");
        for (int col : columns)
            html += QStringLiteral("<td>%1</td>").arg(htmlEscaped(g->Cells(col, row)));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n");
    // A footer row is written only when asked for and when the grid has footers.
    if (footer && g->gridModel()->hasFooters()) {
        html += QStringLiteral("<tfoot><tr>");
        for (int col : columns)
            html += QStringLiteral("<td>%1</td>").arg(htmlEscaped(g->gridModel()->footerText(col)));
        html += QStringLiteral("</tr></tfoot>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    // The page is written as UTF-8, which the meta tag declares.
    writeScriptFile(c, c.stringArg(0), html.toUtf8());
}

QChar charArg(Call &c, int i, QChar fallback)
{
    const QString s = c.stringArg(i);
    // Only the first character of the argument is used; an empty argument gives the default.
    return s.isEmpty() ? fallback : s.at(0);
}

void saveToTextFile(Call &c, Grid *g)
{
    // The field separator defaults to a comma and the line separator to '|'.
    const QChar separator = charArg(c, 1, u','), lineSeparator = charArg(c, 2, u'|');
    const QList<int> columns = shownColumns(g);
    QString text;
    for (int row = 0; row < g->RowCount(); ++row) {
        QStringList cells;
        for (int col : columns) {
            QString cell = g->Cells(col, row);
            // CRLF is replaced before lone LF so that a Windows line break becomes one separator
            // instead of two.
            cell.replace(QLatin1String("\r\n"), QString(lineSeparator));
            cell.replace(u'\n', lineSeparator);
            cells << cell;
        }
        // Every row, hidden or not, is written and ends with CRLF.
        text += cells.join(separator) + QLatin1String("\r\n");
    }
    writeScriptFile(c, c.stringArg(0), text.toUtf8());
}

void loadFromTextFile(Call &c, Grid *g)
{
    const QChar separator = charArg(c, 1, u','), lineSeparator = charArg(c, 2, u'|');
    // The number of leading lines skipped, for example 1 for a header line; a negative value
    // counts as 0.
    const qint64 startRow = c.intArg(3);
    QFile file(c.stringArg(0));
    if (!file.open(QIODevice::ReadOnly))
        c.raise(
            QStringLiteral("Cannot open file \"%1\". %2").arg(c.stringArg(0), file.errorString()),
            QStringLiteral("EFOpenError"));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark at the start would otherwise end up in the first cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines are split on LF and a trailing CR is chopped below, so LF and CRLF files both read;
    // the empty piece after a final line break is dropped.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QList<int> columns = shownColumns(g);
    for (qsizetype i = std::max<qint64>(0, startRow); i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList cells = line.split(separator);
        // Each line becomes a new row. Cells beyond the shown columns are dropped, and a short
        // line leaves its remaining columns unset.
        const int row = g->AddRow(1);
        for (qsizetype k = 0; k < cells.size() && k < columns.size(); ++k) {
            QString cell = cells[k];
            // The line separator becomes a line break again, undoing what saveToTextFile did.
            g->setCells(columns[k], row, cell.replace(lineSeparator, u'\n'));
        }
    }
}

// The column's place in its grid now; a script error when the column is gone.
int columnIndex(Call &c, ColumnObject *col)
{
    // The serial is looked up among the grid's columns now, so the index is right after columns
    // were inserted, removed or moved; -1 means the column was removed.
    const int index = col->grid->gridModel()->columnOfSerial(col->serial);
    if (index < 0)
        c.raise(QStringLiteral("The column is no longer in the grid"),
                QStringLiteral("EListError"));
    return index;
}

// A grid and the column's index as it stands for one call; it is not kept beyond that.
struct ColumnRef {
    Grid *grid;
    int index;
};

ColumnRef columnOf(Call &c)
{
    ColumnObject *col = self<ColumnObject>(c);
    // Raises when the column has left its grid.
    return {col->grid, columnIndex(c, col)};
}

// A new column of that kind at position pos of the grid (clamped), handed to the script.
void insertColumn(Call &c, Grid *g, qint64 pos, const controls::GridColumn &column)
{
    // The position is clamped into 0..columnCount, so 99 in a five-column grid appends at index 5.
    // Check-box columns start 40 wide, all others 80.
    const int at = g->insertColumn(int(std::clamp<qint64>(pos, 0, g->columnCount())), column);
    g->setColumnWidth(at, column.kind == controls::GridColumnKind::CheckBox ? 40 : 80);
    setColumnResult(c, g, at);
}

controls::GridColumn columnOfKind(controls::GridColumnKind kind)
{
    controls::GridColumn column;
    column.kind = kind;
    return column;
}

// TFormulaKind in its order: fkNone, fkAverage, fkCount, fkDistinct, fkMaximum, fkMinimum,
// fkSum, fkCustom.
constexpr controls::FooterKind formulaKinds[] = {
    controls::FooterKind::None,     controls::FooterKind::Average, controls::FooterKind::Count,
    controls::FooterKind::Distinct, controls::FooterKind::Maximum, controls::FooterKind::Minimum,
    controls::FooterKind::Sum,      controls::FooterKind::Custom};

std::vector<MemberHandler> columnMembers()
{
    return {
        {"Index",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             // Reports the position where the column is shown, which can differ from its index
             // after sections were moved.
             c.setIntResult(col.grid->horizontalHeader()->visualIndex(col.index));
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             QHeaderView *h = col.grid->horizontalHeader();
             const qint64 to = c.intArg(0);
             // A target outside the header's sections is ignored without an error.
             if (to >= 0 && to < h->count())
                 h->moveSection(h->visualIndex(col.index), int(to));
         }},
        {"SlideWidth",
         [](Call &c) {
             // Read-only, giving the same value as Width.
             const ColumnRef col = columnOf(c);
             c.setIntResult(col.grid->columnWidth(col.index));
         }},
        {"Width",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             c.setIntResult(col.grid->columnWidth(col.index));
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             // A width is clamped to 0..100000 before it is narrowed to int.
             col.grid->setColumnWidth(col.index, int(std::clamp<qint64>(c.intArg(0), 0, 100000)));
         }},
        {"Visible",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             c.setBoolResult(!col.grid->isColumnHidden(col.index));
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             col.grid->setColumnHidden(col.index, !c.boolArg(0));
         }},
        {"Color",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             const QColor color = col.grid->gridColumn(col.index).color;
             // An unset column colour reads as the grid's base colour.
             c.setIntResult(colorValue(color, col.grid->palette().color(QPalette::Base)));
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             col.grid->gridModel()->setColumnColor(col.index, colorOf(c.intArg(0)));
         }},
        {"Sorted",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             // True only for the column the model is sorted by.
             c.setBoolResult(col.grid->gridModel()->sortedColumn() == col.index);
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             // Setting true sorts by this column in the model's current order; setting false does
             // nothing.
             if (c.boolArg(0))
                 col.grid->sortByColumn(col.index, col.grid->gridModel()->sortOrder());
         }},
        {"SortKind",
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             const bool sorted = col.grid->gridModel()->sortedColumn() == col.index;
             // 1 when this column is the sorted one and in descending order, otherwise 0,
             // including when the column is not sorted.
             c.setIntResult(sorted && col.grid->gridModel()->sortOrder() == Qt::DescendingOrder);
         },
         [](Call &c) {
             const ColumnRef col = columnOf(c);
             // Sets the direction of a sorted column; another column keeps it for its sort.
             if (col.grid->gridModel()->sortedColumn() == col.index)
                 col.grid->sortByColumn(col.index, c.intArg(0) == 1 ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
         }},
        {"Header",
         [](Call &c) {
             ColumnObject *col = self<ColumnObject>(c);
             // Called only to raise when the column has left the grid.
             columnIndex(c, col);
             // The header object is created on the first request and reused after that.
             auto *header = col->findChild<ColumnHeaderObject *>();
             c.setObjectResult(header ? header : new ColumnHeaderObject(col));
         }},
        {"Footer",
         [](Call &c) {
             ColumnObject *col = self<ColumnObject>(c);
             // Same check as for the header; the footer object is likewise made once per column
             // object.
             columnIndex(c, col);
             auto *footer = col->findChild<ColumnFooterObject *>();
             c.setObjectResult(footer ? footer : new ColumnFooterObject(col));
         }},
    };
}

ColumnRef footerColumn(Call &c)
{
    // The footer reaches its grid through its column object, so it fails in the same way once the
    // column is gone.
    ColumnObject *col = self<ColumnFooterObject>(c)->column;
    return {col->grid, columnIndex(c, col)};
}

std::vector<MemberHandler> footerMembers()
{
    return {
        {"FormulaValue",
         [](Call &c) {
             const ColumnRef col = footerColumn(c);
             // The value the footer shows as a number.
             c.setRealResult(col.grid->gridModel()->footerNumber(col.index));
         },
         [](Call &c) {
             const ColumnRef col = footerColumn(c);
             col.grid->gridModel()->setFooterValue(col.index, c.realArg(0));
         }},
        {"FormulaKind",
         [](Call &c) {
             const ColumnRef col = footerColumn(c);
             const controls::FooterKind kind = col.grid->gridColumn(col.index).footer;
             // The script's ordinal is the kind's position in formulaKinds. A kind missing from
             // the table would give 8, one past the last.
             const auto *found = std::find(std::begin(formulaKinds), std::end(formulaKinds), kind);
             c.setIntResult(found - std::begin(formulaKinds));
         },
         [](Call &c) {
             const ColumnRef col = footerColumn(c);
             const qint64 kind = c.intArg(0);
             // Ordinals outside 0..7 are an ERangeError before the table is indexed.
             if (kind < 0 || kind >= qint64(std::size(formulaKinds)))
                 c.raise(QStringLiteral("Invalid formula kind (%1)").arg(kind),
                         QStringLiteral("ERangeError"));
             col.grid->gridModel()->setFooterKind(col.index, formulaKinds[kind]);
         }},
    };
}

} // namespace

// Registers the script classes for cells, rows, the column list, columns, their headers and
// footers, scroll bars and the grid itself, collecting the errors of every registration.
QStringList registerGridMembers(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    errors << registerClassMembers(e, "TCell", cellMembers(), &CellObject::staticMetaObject);
    errors << registerClassMembers(e, "TRow",
                                   std::vector<MemberHandler>{
                                       {"RowHeight",
                                        [](Call &c) {
                                            // The row is checked again on every access, since rows
                                            // can be deleted while the script holds the object.
                                            RowObject *r = rowOf(c);
                                            c.setIntResult(r->grid->rowHeight(r->row));
                                        },
                                        [](Call &c) {
                                            RowObject *r = rowOf(c);
                                            // The height is passed on as given, without clamping.
                                            r->grid->setRowHeight(r->row, int(c.intArg(0)));
                                        }},
                                       {"Selected",
                                        [](Call &c) {
                                            RowObject *r = rowOf(c);
                                            c.setBoolResult(rowSelected(r->grid, r->row));
                                        },
                                        [](Call &c) {
                                            RowObject *r = rowOf(c);
                                            selectRow(r->grid, r->row, c.boolArg(0));
                                        }},
                                       {"Visible",
                                        [](Call &c) {
                                            RowObject *r = rowOf(c);
                                            c.setBoolResult(!r->grid->isRowHidden(r->row));
                                        },
                                        [](Call &c) {
                                            RowObject *r = rowOf(c);
                                            // Hiding or showing goes through the grid's
                                            // setRowShown.
                                            r->grid->setRowShown(r->row, c.boolArg(0));
                                        }},
                                   },
                                   &RowObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TNxColumns",
        std::vector<MemberHandler>{
            {"Count", [](Call &c) { c.setIntResult(self<ColumnsObject>(c)->grid->columnCount()); }},
            {"Item",
             [](Call &c) {
                 // Item raises for an index outside the columns and otherwise hands back the
                 // column object under its kind's class.
                 Grid *g = self<ColumnsObject>(c)->grid;
                 checkColumn(c, g, c.intArg(0));
                 setColumnResult(c, g, int(c.intArg(0)));
             }},
            {"Delete",
             [](Call &c) {
                 Grid *g = self<ColumnsObject>(c)->grid;
                 checkColumn(c, g, c.intArg(0));
                 // Column objects for other columns keep working, since they find their place by
                 // serial.
                 g->removeColumn(int(c.intArg(0)));
             }},
            {"Clear", [](Call &c) { self<ColumnsObject>(c)->grid->dbClear(); }},
            {"InsertGraphicColumn",
             [](Call &c) {
                 insertColumn(c, self<ColumnsObject>(c)->grid, c.intArg(0),
                              columnOfKind(controls::GridColumnKind::Picture));
             }},
            {"InsertCheckBoxColumn",
             [](Call &c) {
                 insertColumn(c, self<ColumnsObject>(c)->grid, c.intArg(0),
                              columnOfKind(controls::GridColumnKind::CheckBox));
             }},
            // A column like Source (its kind, caption, colour and width) after the last
            // shown one; a text column when Source is nil.
            {"Add",
             [](Call &c) {
                 // Add copies kind, caption, colour, items, mask, integer-only flag and width from
                 // Source.
                 Grid *g = self<ColumnsObject>(c)->grid;
                 controls::GridColumn column;
                 int width = 80;
                 // A nil Source gives a default text column 80 wide.
                 if (QObject *source = c.objectArg(0)) {
                     // Source may be a column of any grid, not only this one.
                     auto *from = qobject_cast<ColumnObject *>(source);
                     if (!from)
                         c.raise(QStringLiteral("Add needs a column of a grid"));
                     const int index = columnIndex(c, from);
                     const controls::GridColumn &model = from->grid->gridColumn(index);
                     column.kind = model.kind;
                     column.caption = model.caption;
                     column.color = model.color;
                     column.items = model.items;
                     column.mask = model.mask;
                     column.integerOnly = model.integerOnly;
                     // A row-number column is copied as a text column.
                     if (column.kind == controls::GridColumnKind::RowNumber)
                         column.kind = controls::GridColumnKind::Text;
                     width = from->grid->columnWidth(index);
                 }
                 // The hidden record-id column stays the last one.
                 const int key = g->keyColumn();
                 // Inserted before the record-id column when there is one, so it stays last;
                 // otherwise appended.
                 const int at = g->insertColumn(key >= 0 ? key : g->columnCount(), column);
                 g->setColumnWidth(at, width);
                 setColumnResult(c, g, at);
             }},
        },
        &ColumnsObject::staticMetaObject);
    errors << registerClassMembers(e, "TNxCustomColumn", columnMembers(),
                                   &ColumnObject::staticMetaObject);
    errors << registerClassMembers(e, "TColumnFooter", footerMembers(),
                                   &ColumnFooterObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TColumnHeader",
        std::vector<MemberHandler>{
            {"Caption",
             [](Call &c) {
                 // The caption read from the column; setting goes through the model's header data
                 // instead.
                 ColumnObject *col = self<ColumnHeaderObject>(c)->column;
                 c.setStringResult(col->grid->gridColumn(columnIndex(c, col)).caption);
             },
             [](Call &c) {
                 ColumnObject *col = self<ColumnHeaderObject>(c)->column;
                 // Written with EditRole on the model's horizontal header for the column's current
                 // index.
                 col->grid->model()->setHeaderData(columnIndex(c, col), Qt::Horizontal,
                                                   c.stringArg(0), Qt::EditRole);
             }},
        },
        &ColumnHeaderObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TNxScrollBar",
        std::vector<MemberHandler>{
            {"Position", [](Call &c) { c.setIntResult(self<QScrollBar>(c)->value()); },
             [](Call &c) { self<QScrollBar>(c)->setValue(int(c.intArg(0))); }},
            {"Max", [](Call &c) { c.setIntResult(self<QScrollBar>(c)->maximum()); }},
            {"Visible", [](Call &c) { c.setBoolResult(self<QScrollBar>(c)->isVisible()); },
             [](Call &c) {
                 // The grid shows its bars as needed; a script may keep one away.
                 auto *bar = self<QScrollBar>(c);
                 // The grid's scroll area is looked for as the bar's grandparent; if none is
                 // found, the call does nothing.
                 auto *view = qobject_cast<QAbstractScrollArea *>(
                     bar->parent() ? bar->parent()->parent() : nullptr);
                 if (!view)
                     return;
                 // Visible means shown as needed, not always shown; false switches the bar off for
                 // good.
                 const Qt::ScrollBarPolicy policy =
                     c.boolArg(0) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
                 if (bar->orientation() == Qt::Vertical)
                     view->setVerticalScrollBarPolicy(policy);
                 else
                     view->setHorizontalScrollBarPolicy(policy);
             }},
        },
        &QScrollBar::staticMetaObject);
    errors << registerClassMembers(
        e, "TdbStringGridEx",
        std::vector<MemberHandler>{
            {"Cell",
             [](Call &c) {
                 // Cell takes the column first, then the row, and checks both before finding or
                 // making the object.
                 Grid *g = self<Grid>(c);
                 checkColumn(c, g, c.intArg(0));
                 checkRow(c, g, c.intArg(1));
                 c.setObjectResult(partOf<CellObject>(g, int(c.intArg(0)), int(c.intArg(1))));
             }},
            {"Row",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // A row object has -1 for its column, so it differs from every cell of that row.
                 c.setObjectResult(partOf<RowObject>(g, -1, int(c.intArg(0))));
             }},
            {"Columns",
             [](Call &c) { c.setObjectResult(partOf<ColumnsObject>(self<Grid>(c), -1, -1)); }},
            {"DeleteRow",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // Cell and row objects made for later row numbers keep their numbers, so
                 // afterwards they refer to whatever rows moved into those places.
                 g->gridModel()->removeRows(int(c.intArg(0)), 1);
             }},
            {"RowHeight",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 c.setIntResult(g->rowHeight(int(c.intArg(0))));
             },
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // The row is the first argument and the height the second; the height is not
                 // clamped.
                 g->setRowHeight(int(c.intArg(0)), int(c.intArg(1)));
             }},
            {"RowVisible",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 c.setBoolResult(!g->isRowHidden(int(c.intArg(0))));
             },
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // The second argument says whether the row is shown.
                 g->setRowShown(int(c.intArg(0)), c.boolArg(1));
             }},
            {"Selected",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 c.setBoolResult(rowSelected(g, int(c.intArg(0))));
             },
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // Selecting or deselecting goes through the selection model, like TRow.Selected.
                 selectRow(g, int(c.intArg(0)), c.boolArg(1));
             }},
            {"VisibleRows",
             [](Call &c) {
                 // Counts rows whose top lies within the viewport, starting with the row at the
                 // top; a row cut off at the bottom is counted.
                 Grid *g = self<Grid>(c);
                 int shown = 0;
                 for (int y = 0, row = g->rowAt(0); row >= 0 && y < g->viewport()->height();
                      row = g->rowAt(y)) {
                     ++shown;
                     // Jumps to the bottom edge of the current row, where the next row begins.
                     y = g->rowViewportPosition(row) + g->rowHeight(row);
                     // If the row at that point is still the same one, for example a zero-height
                     // row, the loop stops instead of counting it again forever.
                     if (g->rowAt(y) == row)
                         break;
                 }
                 // An empty grid gives 0, since rowAt then returns -1.
                 c.setIntResult(shown);
             }},
            {"BestFitColumns", [](Call &c) { self<Grid>(c)->resizeColumnsToContents(); }},
            {"BestFitRow",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 checkRow(c, g, c.intArg(0));
                 // The row is checked first, then fitted to its contents.
                 g->resizeRowToContents(int(c.intArg(0)));
             }},
            // Footers follow the rows by themselves; the call only repaints them.
            {"CalculateFooter", [](Call &c) { self<Grid>(c)->update(); }},
            {"SaveToHtml", [](Call &c) { saveToHtml(c, self<Grid>(c)); }},
            {"SaveToTextFile", [](Call &c) { saveToTextFile(c, self<Grid>(c)); }},
            {"LoadFromTextFile", [](Call &c) { loadFromTextFile(c, self<Grid>(c)); }},
            {"GetRowAtPos",
             [](Call &c) { c.setIntResult(self<Grid>(c)->rowAt(int(c.intArg(1)))); }},
            {"GetColumnAtPos",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 // The x position is taken in the same coordinates that shownColumnX reports for
                 // the frozen columns.
                 const int x = int(c.intArg(0));
                 // The frozen part lies over the columns that scroll under it.
                 int index = -1;
                 // Frozen columns stay in place over the scrolling ones, so a point over them is
                 // looked up there first; if two match, the later column wins.
                 for (int col = 0; col < g->fixedCols() && col < g->columnCount(); ++col)
                     if (!g->isColumnHidden(col) && x >= g->shownColumnX(col) &&
                         x < g->shownColumnX(col) + g->columnWidth(col))
                         index = col;
                 // Outside the frozen part columnAt decides; -1 there gives nil.
                 setColumnResult(c, g, index >= 0 ? index : g->columnAt(x));
             }},
            {"SortedColumn",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 // With no sorted column the model gives an index outside the columns, and the
                 // script gets nil.
                 setColumnResult(c, g, g->gridModel()->sortedColumn());
             }},
            {"SortColumn",
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 auto *col = qobject_cast<ColumnObject *>(c.objectArg(0));
                 // Only a column object of this very grid is accepted.
                 if (!col || col->grid != g)
                     c.raise(QStringLiteral("The column is not a column of this grid"));
                 // True sorts ascending, false descending.
                 const Qt::SortOrder order =
                     c.boolArg(1) ? Qt::AscendingOrder : Qt::DescendingOrder;
                 // Raises when the column has left the grid since the script took it.
                 g->sortByColumn(columnIndex(c, col), order);
             }},
            {"VertScrollBar",
             [](Call &c) { c.setObjectResult(self<Grid>(c)->verticalScrollBar()); }},
            {"HorzScrollBar",
             [](Call &c) { c.setObjectResult(self<Grid>(c)->horizontalScrollBar()); }},
        });
    // Each registration adds its own messages, so one failure does not stop the others.
    return errors;
}

} // namespace script

#include "HostGrid.moc"
