/*
 * Builds the designer's side panels and dialogs on top of DesignDocument. ObjectInspector lists
 * the chosen node's attributes in a three-column table and rebuilds that table on every document
 * change. It writes edits back through queued calls, so the table is never rebuilt inside its own
 * signal. VariablesEditor edits the variable list in its own table and hands back the cleaned list
 * and the renames only when asked. DataTree shows fields and variables and packs a dragged item
 * into a payload of two or three lines that DesignSurface reads on drop. ExpressionEditor lists
 * the same fields and variables plus built-in and report functions, and inserts their bracketed
 * parts into its text.
 */
#include "reports/designer/DesignPanels.h"

#include "reports/PropData.h"
#include "reports/ReportFunctions.h"
#include "reports/designer/DesignSurface.h"

#include "ui/UiServices.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports::designer
{

namespace
{

// What an item of the data tree or the editor's list carries.
enum Role { KindRole = Qt::UserRole + 1, NameRole, DataSetRole, PartRole };

// The engine's own functions and values, beside the ones the program adds.
struct BuiltIn {
    // The exact text that ExpressionEditor::insert puts into the memo.
    const char *part;
    // The heading the entry is listed under; entries that share a heading go under the first
    // heading made for that name.
    const char *category;
    // Shown in the list's second column and passed through tr.
    const char *description;
};
// Listed in this order. Headings appear in order of first use, so System, Aggregates and Functions
// come before any report-function heading.
const BuiltIn builtIns[] = {
    {"[Date]", "System", "today's date"},
    {"[Time]", "System", "the time now"},
    {"[Page#]", "System", "the number of the page"},
    {"[TotalPages#]", "System", "the number of pages"},
    {"[Line#]", "System", "the number of the row in its data band"},
    {"[SUM(<Report.\"field\">,MasterData1)]", "Aggregates", "sum over a data band"},
    {"[COUNT(MasterData1)]", "Aggregates", "rows of a data band"},
    {"[AVG(<Report.\"field\">,MasterData1)]", "Aggregates", "average over a data band"},
    {"[MIN(<Report.\"field\">,MasterData1)]", "Aggregates", "least value over a data band"},
    {"[MAX(<Report.\"field\">,MasterData1)]", "Aggregates", "greatest value over a data band"},
    {"[IIF(Condition, 'yes', 'no')]", "Functions", "one of two values"},
    {"[FormatFloat('0.00', Value)]", "Functions", "a number by a pattern"},
    {"[DateToStr(Date)]", "Functions", "a date as text"},
    {"[IntToStr(Value)]", "Functions", "a whole number as text"},
};

// A top-level row that is only enabled, not selectable or draggable, and carries no part. DataTree
// never drags it and ExpressionEditor::insert ignores it. It starts expanded.
QTreeWidgetItem *heading(QTreeWidget *tree, const QString &caption)
{
    auto *item = new QTreeWidgetItem(tree, {caption});
    item->setFlags(Qt::ItemIsEnabled);
    item->setExpanded(true);
    return item;
}

// The function's name from its declaration ("function ToWords(Value: Extended): string").
QString functionCall(const QString &declaration)
{
    // Drops the first word, then cuts at the first parenthesis or, failing that, the colon.
    // "function ToWords(Value: Extended): string" gives "ToWords" plus "()", while "function Pi:
    // Extended" gives "Pi" with no parentheses.
    QString d = declaration.trimmed();
    const int space = int(d.indexOf(QLatin1Char(' ')));
    if (space > 0)
        d = d.mid(space + 1);
    const int paren = int(d.indexOf(QLatin1Char('(')));
    const int colon = int(d.indexOf(QLatin1Char(':')));
    // A match at index 0 counts as none, so a leading bracket or colon never cuts the name to
    // nothing.
    const int end = paren > 0 ? paren : colon > 0 ? colon : int(d.size());
    return d.left(end).trimmed() + (paren > 0 ? QStringLiteral("()") : QString());
}

} // namespace

// --- inspector ---------------------------------------------------------------------------

namespace
{

// What a picture's PropData holds, as the inspector shows it instead of its hex.
QString pictureSummary(const QString &hex)
{
    // An empty PropData shows "(none)". Otherwise the reader is asked only for format and size,
    // and a format whose size it cannot report is shown as a picture this program cannot show.
    const QByteArray bytes = pictureBytes(hex);
    if (bytes.isEmpty())
        return QObject::tr("(none)");
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return QObject::tr("(a picture this program cannot show)");
    return QObject::tr("(%1 picture, %2 × %3)")
        .arg(QString::fromLatin1(reader.format()).toUpper())
        .arg(size.width())
        .arg(size.height());
}

// Font.Color is left out: its row gets the colour button through the "Color" suffix test in
// refresh, not the font dialog.
bool isFontAttribute(const QString &name)
{
    return name.startsWith(QLatin1String("Font.")) && name != QLatin1String("Font.Color");
}

// Files larger than this are refused in loadPicture before they are opened or read.
constexpr qint64 largestPicture = 64 * 1024 * 1024;

// The values an attribute can take when they are few and named; empty for free text.
QStringList choicesOf(const QString &name, const QString &value)
{
    // Built once. A name not in the table gets an empty list, so its value is typed freely unless
    // it is True or False.
    static const QHash<QString, QStringList> named = {
        {QStringLiteral("HAlign"), {"haLeft", "haCenter", "haRight", "haBlock"}},
        {QStringLiteral("VAlign"), {"vaTop", "vaCenter", "vaBottom"}},
        {QStringLiteral("Shape"),
         {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiagonal1",
          "skDiagonal2"}},
        {QStringLiteral("StretchMode"), {"smDontStretch", "smActualHeight", "smMaxHeight"}},
        {QStringLiteral("ShiftMode"), {"smAlways", "smWhenOverlapped", "smDontShift"}},
        {QStringLiteral("BarType"),
         {"bcCode128", "bcCode39", "bcCode39Extended", "bcCode93", "bcCode93Extended",
          "bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCodeCodabar",
          "bcCodeEAN8", "bcCodeEAN13", "bcCodeUPC_A", "bcCodeUPC_E0", "bcCodeUPC_E1", "bcCodeMSI",
          "bcCodePostNet"}},
    };
    // For example, HAlign with the value "haJustify" gives haJustify, haLeft, haCenter, haRight,
    // haBlock, so the box can still show the stored value.
    QStringList choices = named.value(name);
    // Any other attribute whose current value is exactly "True" or "False" becomes a two-way
    // choice.
    if (choices.isEmpty() && (value == QLatin1String("True") || value == QLatin1String("False")))
        choices = {QStringLiteral("True"), QStringLiteral("False")};
    // A value the list does not know (a newer engine's) stays choosable.
    if (!choices.isEmpty() && !value.isEmpty() && !choices.contains(value))
        choices.prepend(value);
    return choices;
}

// Values of attributes with a few named choices are picked from a list; others are typed.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the value cell of a row whose name has choices gets a combo box. Name cells and
    // free-text values get the default line editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QStringList choices = choicesAt(index);
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(choices);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A non-editable combo box only takes texts already in its list, which choicesOf ensures
        // by prepending unknown values.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Writing through setData fires cellChanged, which ObjectInspector::edited turns into a
        // document change.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Column 0 holds the attribute name and column 1 its value; the button column never gets
    // choices.
    static QStringList choicesAt(const QModelIndex &index)
    {
        return index.column() == 1
                   ? choicesOf(index.siblingAtColumn(0).data().toString(), index.data().toString())
                   : QStringList();
    }
};

} // namespace

// Three columns: the name, the value, and a cell for the dialog button. Edits reach edited through
// cellChanged. Every document change rebuilds the table through refresh, including changes this
// table started.
ObjectInspector::ObjectInspector(DesignDocument &doc, platform::UiServices &ui, QWidget *parent)
    : QTableWidget(0, 3, parent), m_doc(doc), m_ui(ui)
{
    setHorizontalHeaderLabels({tr("Property"), tr("Value"), QString()});
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new ChoiceDelegate(this));
    connect(this, &QTableWidget::cellChanged, this, &ObjectInspector::edited);
    connect(&m_doc, &DesignDocument::changed, this, &ObjectInspector::refresh);
}

// The inspector keeps only the path, so every refresh reads the node from the document again.
void ObjectInspector::setNode(const NodePath &path)
{
    m_path = path;
    refresh();
}

void ObjectInspector::refresh()
{
    // m_filling stays true while items are set, so edited ignores the cellChanged signals they
    // raise.
    m_filling = true;
    // A path the document no longer resolves empties the table as well.
    const TemplateNode *n = m_path.isEmpty() ? nullptr : m_doc.node(m_path);
    if (!n) {
        setRowCount(0);
        m_filling = false;
        return;
    }
    // A picture object without a picture yet still gets its row to load one.
    QList<std::pair<QString, QString>> rows = n->attributes;
    const bool picture = n->className == QLatin1String("TfrxPictureView");
    if (picture && !n->has(QStringLiteral("Picture.PropData")))
        rows.append({QStringLiteral("Picture.PropData"), QString()});
    clearContents();
    // One row more than there are attributes: a new attribute's name is typed into the last, empty
    // row.
    setRowCount(int(rows.size()) + 1);
    int row = 0;
    for (const auto &a : rows) {
        auto *name = new QTableWidgetItem(a.first);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 0, name);
        // The picture row shows a summary instead of the hex and cannot be edited; only its button
        // changes it.
        if (a.first == QLatin1String("Picture.PropData")) {
            auto *value = new QTableWidgetItem(pictureSummary(a.second));
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, 1, value);
            addButton(row, a.first, [this] { loadPicture(); });
        } else {
            setItem(row, 1, new QTableWidgetItem(a.second));
            // Font.Name, Font.Height and the like open the font dialog. Any name ending in Color,
            // Font.Color included, opens the colour dialog for that attribute.
            if (isFontAttribute(a.first))
                addButton(row, a.first, [this] { chooseFont(); });
            else if (a.first.endsWith(QLatin1String("Color")))
                addButton(row, a.first, [this, name = a.first] { chooseColor(name); });
        }
        ++row;
    }
    // The add row gets fresh, editable items so that a name and a value can be typed.
    setItem(row, 0, new QTableWidgetItem());
    setItem(row, 1, new QTableWidgetItem());
    m_filling = false;
}

void ObjectInspector::addButton(int row, const QString &name, std::function<void()> action)
{
    // The button is named after its attribute and owned by the table.
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    button->setObjectName(name);
    // Deferred: the change rebuilds this table and with it the button.
    connect(button, &QToolButton::clicked, this,
            [this, action] { QMetaObject::invokeMethod(this, action, Qt::QueuedConnection); });
    // Column 2 is the button column, which the constructor sizes to its contents.
    setCellWidget(row, 2, button);
}

void ObjectInspector::chooseFont()
{
    // A node gone from the document, or a cancelled dialog, changes nothing.
    const TemplateNode *n = m_doc.node(m_path);
    if (!n)
        return;
    QFont font = fontOfNode(*n);
    if (!m_ui.chooseFont(this, tr("Font"), font))
        return;
    // Converted to pixels at 96 per inch: a 12 pt font gives 16 px.
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    // Bits as stored in Font.Style: bold 1, italic 2, underline 4, strike-out 8, so bold italic is
    // 3.
    const int style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                      (font.strikeOut() ? 8 : 0);
    // Font.Name, one size attribute and Font.Style are written together. For example, 16 px goes
    // into Font.Height as -16, or into Font.Size as 12 when the node keeps only a point size.
    QList<std::pair<QString, QString>> values = {{"Font.Name", font.family()}};
    // The size goes where the element keeps it: in pixels, or in points in older files.
    if (!n->has(QStringLiteral("Font.Height")) && n->has(QStringLiteral("Font.Size")))
        values.append({"Font.Size", QString::number(std::lround(px * 72.0 / 96.0))});
    else
        values.append({"Font.Height", QString::number(-std::lround(px))});
    values.append({"Font.Style", QString::number(style)});
    // Values the node already holds unchanged are dropped, so choosing the same font again stores
    // nothing.
    values.removeIf(
        [&](const auto &v) { return n->has(v.first) && n->attribute(v.first) == v.second; });
    if (!values.isEmpty())
        m_doc.setAttributes(m_path, values, tr("Font"));
}

void ObjectInspector::chooseColor(const QString &attribute)
{
    const TemplateNode *n = m_doc.node(m_path);
    if (!n)
        return;
    QColor color = templateColor(n->attribute(attribute), Qt::black);
    // The dialog starts from the stored colour, or from white when that text gives no valid
    // colour. Its title is the attribute name.
    if (!color.isValid())
        color = Qt::white;
    if (!m_ui.chooseColor(this, attribute, color) || !color.isValid())
        return;
    const QString value = colorText(color);
    // Nothing is stored when the chosen colour's text equals what is already stored.
    if (n->attribute(attribute) != value)
        m_doc.setAttribute(m_path, attribute, value);
}

void ObjectInspector::loadPicture()
{
    const TemplateNode *n = m_doc.node(m_path);
    // The class is checked again here, because the button's call runs queued, after the click.
    if (!n || n->className != QLatin1String("TfrxPictureView"))
        return;
    // The dialog opens in the folder of the last picture loaded, or the one given by
    // setPictureFolder.
    const QString path = m_ui.openFileName(
        this, tr("Load picture"), m_pictureFolder,
        QStringLiteral("Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|"
                       "All files (*.*)|*.*"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QString error;
    QString hex;
    // Checks stop at the first failure: first the size from the file's metadata before any
    // reading, then opening, then conversion. An empty result from picturePropData counts as not a
    // picture.
    if (QFileInfo(path).size() > largestPicture)
        error = tr("The picture %1 is too large (more than 64 MB).");
    else if (!file.open(QIODevice::ReadOnly))
        error = tr("The picture %1 could not be read: ") + file.errorString();
    else if ((hex = picturePropData(file.readAll())).isEmpty())
        error = tr("The file %1 is not a picture this program can read.");
    if (!error.isEmpty()) {
        // Each message has %1 for the path, filled in here with native separators.
        m_ui.messageBox(this, error.arg(QDir::toNativeSeparators(path)), tr("Error"),
                        platform::MessageIcon::Error);
        return;
    }
    // The folder is remembered only after a load succeeds.
    m_pictureFolder = QFileInfo(path).absolutePath();
    m_doc.setAttributes(m_path, {{QStringLiteral("Picture.PropData"), hex}}, tr("Load picture"));
}

int ObjectInspector::rowOf(const QString &name) const
{
    // Matches the name column's text exactly; the empty add row never matches a non-empty name.
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == name)
            return r;
    return -1;
}

void ObjectInspector::edited(int row, int column)
{
    // Ignores changes made by refresh itself, and any edit while no node is shown.
    if (m_filling || m_path.isEmpty())
        return;
    const QString name = item(row, 0) ? item(row, 0)->text().trimmed() : QString();
    const QString value = item(row, 1) ? item(row, 1)->text() : QString();
    // In the last row, typing the name first waits for a value. An attribute is added on the
    // second edit, whether the value or the name comes first.
    const bool adding = row == rowCount() - 1;
    if (name.isEmpty() || (adding && column == 0 && value.isEmpty()))
        return;
    const TemplateNode *n = m_doc.node(m_path);
    // An existing attribute given its current value again is no change.
    if (!n || (n->has(name) && n->attribute(name) == value))
        return;
    // Deferred: the change rebuilds this table, which must not happen inside its own signal.
    const NodePath path = m_path;
    QMetaObject::invokeMethod(
        this, [this, path, name, value] { m_doc.setAttribute(path, name, value); },
        Qt::QueuedConnection);
}

// --- variables ---------------------------------------------------------------------------

VariablesEditor::VariablesEditor(const QList<ReportVariable> &variables, QWidget *parent)
    : QDialog(parent)
{
    // One row per given entry. Blank or repeated names are only dropped later, by variables().
    setWindowTitle(tr("Report variables"));
    m_table = new QTableWidget(int(variables.size()), 2, this);
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Value (an expression)")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    for (int i = 0; i < variables.size(); ++i) {
        auto *name = new QTableWidgetItem(variables[i].name);
        // The name as loaded is kept in UserRole for renamed(). Rows added later have none, so
        // they never count as renames.
        name->setData(Qt::UserRole, variables[i].name);
        m_table->setItem(i, 0, name);
        m_table->setItem(i, 1, new QTableWidgetItem(variables[i].value));
    }
    auto *add = new QPushButton(tr("Add variable"), this);
    add->setObjectName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { addVariable(); });
    auto *category = new QPushButton(tr("Add category"), this);
    category->setObjectName(QStringLiteral("category"));
    connect(category, &QPushButton::clicked, this, [this] { addVariable(true); });
    auto *remove = new QPushButton(tr("Delete"), this);
    remove->setObjectName(QStringLiteral("delete"));
    connect(remove, &QPushButton::clicked, this, &VariablesEditor::removeChosen);
    // OK and Cancel only close the dialog; the caller reads variables() and renamed() afterwards.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(category);
    row->addWidget(remove);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(tr("A value is an expression: 'text' in quotes, a number, or a field such as "
                      "<Report.\"name\">. A name beginning with a blank is a category."),
                   this));
    layout->addWidget(m_table);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(520, 400);
}

void VariablesEditor::addVariable(bool category)
{
    // Taken from variables(), so blank rows and later duplicates don't count, and names are
    // compared trimmed and lowercased.
    QSet<QString> names;
    for (const ReportVariable &v : variables())
        names.insert(v.name.trimmed().toLower());
    QString name;
    // Tries Variable1, Variable2 and so on until no row uses the name: with Variable1 and
    // variable2 taken, the new row is Variable3.
    for (int i = 1; names.contains(
             (name =
                  (category ? QStringLiteral("Category%1") : QStringLiteral("Variable%1")).arg(i))
                 .toLower());
         ++i) {
    }
    // Inserted after the current row, or appended when no row is current.
    const int at = m_table->currentRow() >= 0 ? m_table->currentRow() + 1 : m_table->rowCount();
    m_table->insertRow(at);
    // A category gets the leading blank that marks it, and an empty value cell that cannot be
    // edited. A variable starts with the expression '', which is empty text.
    m_table->setItem(at, 0, new QTableWidgetItem(category ? QLatin1Char(' ') + name : name));
    auto *value = new QTableWidgetItem(category ? QString() : QStringLiteral("''"));
    if (category)
        value->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(at, 1, value);
    // The new name cell becomes current, so the next add goes below it.
    m_table->setCurrentCell(at, 0);
}

void VariablesEditor::removeChosen()
{
    // Removes only the current row; with no current row nothing happens.
    const int row = m_table->currentRow();
    if (row >= 0)
        m_table->removeRow(row);
}

// Reports (old, new) for rows that were loaded with a name, were not categories when loaded, and
// now hold a different non-blank name. Renaming Tax to VAT gives (Tax, VAT), and a change of case
// alone counts too.
QList<std::pair<QString, QString>> VariablesEditor::renamed() const
{
    QList<std::pair<QString, QString>> out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QTableWidgetItem *item = m_table->item(r, 0);
        const QString was = item ? item->data(Qt::UserRole).toString() : QString();
        if (item && !was.isEmpty() && !was.startsWith(QLatin1Char(' ')) &&
            !item->text().trimmed().isEmpty() && item->text().trimmed() != was)
            out.append({was, item->text().trimmed()});
    }
    return out;
}

QList<ReportVariable> VariablesEditor::variables() const
{
    QList<ReportVariable> out;
    QSet<QString> seen;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QString name = m_table->item(r, 0) ? m_table->item(r, 0)->text() : QString();
        // A name is what the expressions call the variable by: no empty ones, and a second
        // one of the same name would never be read.
        if (name.trimmed().isEmpty() || seen.contains(name.trimmed().toLower()))
            continue;
        // Of names equal once trimmed and lowercased, the first row wins: with Tax and TAX only
        // Tax's row is kept.
        seen.insert(name.trimmed().toLower());
        const QString value = m_table->item(r, 1) ? m_table->item(r, 1)->text() : QString();
        // Names are trimmed, but a category keeps exactly one leading blank: "   Totals " becomes
        // " Totals".
        ReportVariable v{name.startsWith(QLatin1Char(' ')) ? QLatin1Char(' ') + name.trimmed()
                                                           : name.trimmed(),
                         value};
        // A category carries no value, whatever its value cell held.
        if (v.isCategory())
            v.value.clear();
        out.append(v);
    }
    return out;
}

// --- data tree ---------------------------------------------------------------------------

DataTree::DataTree(QWidget *parent) : QTreeWidget(parent)
{
    // Items only leave by dragging; nothing can be dropped onto the tree.
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void DataTree::setContents(const QString &dataSet, const QStringList &fields,
                           const QList<ReportVariable> &variables)
{
    // The whole tree is rebuilt, so items from earlier calls are gone and m_fields and m_variables
    // point at the new headings.
    clear();
    m_fields = heading(this, dataSet);
    for (const QString &f : fields) {
        auto *item = new QTreeWidgetItem(m_fields, {f});
        item->setData(0, KindRole, QStringLiteral("field"));
        item->setData(0, DataSetRole, dataSet);
        item->setData(0, NameRole, f);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    m_variables = heading(this, tr("Variables"));
    // Variables before the first category sit under the Variables heading. Each category then
    // takes the variables after it, up to the next category.
    QTreeWidgetItem *parent = m_variables;
    for (const ReportVariable &v : variables) {
        if (v.isCategory()) {
            // A category row is only enabled and has no KindRole, so it cannot be dragged and
            // mimeData gives null for it.
            parent = new QTreeWidgetItem(m_variables, {v.name.trimmed()});
            parent->setFlags(Qt::ItemIsEnabled);
            continue;
        }
        auto *item = new QTreeWidgetItem(parent, {v.name});
        item->setData(0, KindRole, QStringLiteral("variable"));
        item->setData(0, NameRole, v.name);
        // The tooltip shows the variable's value expression.
        item->setToolTip(0, v.value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    expandAll();
}

QTreeWidgetItem *DataTree::fieldItem(const QString &field) const
{
    // Looks only at the direct children of the data set heading; returns null before the first
    // setContents.
    for (int i = 0; m_fields && i < m_fields->childCount(); ++i)
        if (m_fields->child(i)->data(0, NameRole).toString() == field)
            return m_fields->child(i);
    return nullptr;
}

QTreeWidgetItem *DataTree::variableItem(const QString &name) const
{
    // Walks from the Variables heading through the nested categories and checks the kind, so a
    // category named like a variable is never returned.
    for (QTreeWidgetItemIterator it(m_variables); *it; ++it)
        if ((*it)->data(0, KindRole).toString() == QLatin1String("variable") &&
            (*it)->data(0, NameRole).toString() == name)
            return *it;
    return nullptr;
}

// A field Total of data set Report gives [Report."Total"], and a variable Tax gives [<Tax>].
// ExpressionEditor's items carry their text in PartRole instead, and a heading of either gives an
// empty string.
QString DataTree::expressionOf(const QTreeWidgetItem *item)
{
    const QString kind = item->data(0, KindRole).toString();
    if (kind == QLatin1String("field"))
        return QStringLiteral("[%1.\"%2\"]")
            .arg(item->data(0, DataSetRole).toString(), item->data(0, NameRole).toString());
    if (kind == QLatin1String("variable"))
        return QStringLiteral("[<%1>]").arg(item->data(0, NameRole).toString());
    return item->data(0, PartRole).toString();
}

QStringList DataTree::mimeTypes() const
{
    // The tree's own format first, then plain text for targets that only take text.
    return {QLatin1String(fieldMimeType), QStringLiteral("text/plain")};
}

QMimeData *DataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first dragged item is used.
    if (items.isEmpty())
        return nullptr;
    const QTreeWidgetItem *item = items.first();
    const QString kind = item->data(0, KindRole).toString();
    QString payload;
    // For example "field", "Report" and "Total" on three lines, or "variable" and "Tax" on two.
    // DesignSurface::dropEvent splits the payload on line breaks and checks the count.
    if (kind == QLatin1String("field"))
        payload = kind + QLatin1Char('\n') + item->data(0, DataSetRole).toString() +
                  QLatin1Char('\n') + item->data(0, NameRole).toString();
    else if (kind == QLatin1String("variable"))
        payload = kind + QLatin1Char('\n') + item->data(0, NameRole).toString();
    else
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(fieldMimeType), payload.toUtf8());
    // The plain text is the bracketed expression, so a drop into a text editor inserts it.
    mime->setText(expressionOf(item));
    return mime;
}

// --- text and expression editor ----------------------------------------------------------

ExpressionEditor::ExpressionEditor(const QString &dataSet, const QStringList &fields,
                                   const QList<ReportVariable> &variables, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Text and expressions"));
    m_edit = new QPlainTextEdit(this);
    m_items = new QTreeWidget(this);
    m_items->setHeaderLabels({tr("Insert"), tr("Description")});
    // Field and variable rows keep their bracketed text in PartRole. The data set and Variables
    // headings keep none, so double-clicking them inserts nothing.
    QTreeWidgetItem *data = heading(m_items, dataSet);
    for (const QString &f : fields) {
        auto *i = new QTreeWidgetItem(data, {f});
        i->setData(0, PartRole, QStringLiteral("[%1.\"%2\"]").arg(dataSet, f));
    }
    QTreeWidgetItem *vars = heading(m_items, tr("Variables"));
    // Categories are skipped, so variables are listed flat here with their value in the second
    // column, unlike in DataTree.
    for (const ReportVariable &v : variables)
        if (!v.isCategory()) {
            auto *i = new QTreeWidgetItem(vars, {v.name, v.value});
            i->setData(0, PartRole, QStringLiteral("[<%1>]").arg(v.name));
        }
    QMap<QString, QTreeWidgetItem *> categories;
    // Makes a heading the first time a category name is seen and reuses it afterwards, so headings
    // follow the order of first use.
    auto category = [&](const QString &name) {
        if (!categories.contains(name))
            categories[name] = heading(m_items, name);
        return categories[name];
    };
    for (const BuiltIn &b : builtIns) {
        auto *i = new QTreeWidgetItem(category(QLatin1String(b.category)),
                                      {QLatin1String(b.part), tr(b.description)});
        i->setData(0, PartRole, QLatin1String(b.part));
    }
    for (const ReportFunctionInfo &f : reportFunctions()) {
        const QString declaration = QString::fromUtf8(f.declaration);
        const QString c = QString::fromUtf8(f.category);
        auto *i = new QTreeWidgetItem(
            category(c == QLatin1String("ctString") ? tr("Text functions") : tr("Other functions")),
            {declaration, QString::fromUtf8(f.description)});
        // Inserted as the bracketed call without arguments, for example [ToWords()].
        i->setData(0, PartRole, QLatin1Char('[') + functionCall(declaration) + QLatin1Char(']'));
    }
    m_items->expandAll();
    m_items->resizeColumnToContents(0);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { insert(item); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_edit);
    split->addWidget(m_items);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Text; expressions stand in [ ]:"), this));
    layout->addWidget(split);
    layout->addWidget(buttons);
    resize(560, 480);
}

void ExpressionEditor::setText(const QString &text)
{
    // The cursor is put at the end, so a double-clicked part is appended unless the user moves the
    // cursor.
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

QString ExpressionEditor::text() const
{
    return m_edit->toPlainText();
}

void ExpressionEditor::insert(const QTreeWidgetItem *item)
{
    // A null item or a heading inserts nothing.
    const QString part = item ? item->data(0, PartRole).toString() : QString();
    if (part.isEmpty())
        return;
    m_edit->insertPlainText(part);
    // Focus goes back to the text, so typing can continue.
    m_edit->setFocus();
}

} // namespace reports::designer
