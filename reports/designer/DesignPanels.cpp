#include "reports/designer/DesignPanels.h"

#include "reports/ReportFunctions.h"
#include "reports/designer/DesignSurface.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace reports::designer
{

namespace
{

// What an item of the data tree or the editor's list carries.
enum Role { KindRole = Qt::UserRole + 1, NameRole, DataSetRole, PartRole };

// The engine's own functions and values, beside the ones the program adds.
struct BuiltIn {
    const char *part;
    const char *category;
    const char *description;
};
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
    QString d = declaration.trimmed();
    const int space = int(d.indexOf(QLatin1Char(' ')));
    if (space > 0)
        d = d.mid(space + 1);
    const int paren = int(d.indexOf(QLatin1Char('(')));
    const int colon = int(d.indexOf(QLatin1Char(':')));
    const int end = paren > 0 ? paren : colon > 0 ? colon : int(d.size());
    return d.left(end).trimmed() + (paren > 0 ? QStringLiteral("()") : QString());
}

} // namespace

// --- inspector ---------------------------------------------------------------------------

ObjectInspector::ObjectInspector(DesignDocument &doc, QWidget *parent)
    : QTableWidget(0, 2, parent), m_doc(doc)
{
    setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::cellChanged, this, &ObjectInspector::edited);
    connect(&m_doc, &DesignDocument::changed, this, &ObjectInspector::refresh);
}

void ObjectInspector::setNode(const NodePath &path)
{
    m_path = path;
    refresh();
}

void ObjectInspector::refresh()
{
    m_filling = true;
    const TemplateNode *n = m_path.isEmpty() ? nullptr : m_doc.node(m_path);
    if (!n) {
        setRowCount(0);
        m_filling = false;
        return;
    }
    setRowCount(int(n->attributes.size()) + 1);
    int row = 0;
    for (const auto &a : n->attributes) {
        auto *name = new QTableWidgetItem(a.first);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 0, name);
        setItem(row, 1, new QTableWidgetItem(a.second));
        ++row;
    }
    setItem(row, 0, new QTableWidgetItem());
    setItem(row, 1, new QTableWidgetItem());
    m_filling = false;
}

int ObjectInspector::rowOf(const QString &name) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == name)
            return r;
    return -1;
}

void ObjectInspector::edited(int row, int column)
{
    if (m_filling || m_path.isEmpty())
        return;
    const QString name = item(row, 0) ? item(row, 0)->text().trimmed() : QString();
    const QString value = item(row, 1) ? item(row, 1)->text() : QString();
    const bool adding = row == rowCount() - 1;
    if (name.isEmpty() || (adding && column == 0 && value.isEmpty()))
        return;
    const TemplateNode *n = m_doc.node(m_path);
    if (!n || (n->has(name) && n->attribute(name) == value))
        return;
    // Deferred: the change rebuilds this table, which must not happen inside its own signal.
    const NodePath path = m_path;
    QMetaObject::invokeMethod(
        this, [this, path, name, value] { m_doc.setAttribute(path, name, value); },
        Qt::QueuedConnection);
}

// --- data tree ---------------------------------------------------------------------------

DataTree::DataTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void DataTree::setContents(const QString &dataSet, const QStringList &fields,
                           const QList<ReportVariable> &variables)
{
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
    QTreeWidgetItem *parent = m_variables;
    for (const ReportVariable &v : variables) {
        if (v.isCategory()) {
            parent = new QTreeWidgetItem(m_variables, {v.name.trimmed()});
            parent->setFlags(Qt::ItemIsEnabled);
            continue;
        }
        auto *item = new QTreeWidgetItem(parent, {v.name});
        item->setData(0, KindRole, QStringLiteral("variable"));
        item->setData(0, NameRole, v.name);
        item->setToolTip(0, v.value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    expandAll();
}

QTreeWidgetItem *DataTree::fieldItem(const QString &field) const
{
    for (int i = 0; m_fields && i < m_fields->childCount(); ++i)
        if (m_fields->child(i)->data(0, NameRole).toString() == field)
            return m_fields->child(i);
    return nullptr;
}

QTreeWidgetItem *DataTree::variableItem(const QString &name) const
{
    for (QTreeWidgetItemIterator it(m_variables); *it; ++it)
        if ((*it)->data(0, KindRole).toString() == QLatin1String("variable") &&
            (*it)->data(0, NameRole).toString() == name)
            return *it;
    return nullptr;
}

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
    return {QLatin1String(fieldMimeType), QStringLiteral("text/plain")};
}

QMimeData *DataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    const QTreeWidgetItem *item = items.first();
    const QString kind = item->data(0, KindRole).toString();
    QString payload;
    if (kind == QLatin1String("field"))
        payload = kind + QLatin1Char('\n') + item->data(0, DataSetRole).toString() +
                  QLatin1Char('\n') + item->data(0, NameRole).toString();
    else if (kind == QLatin1String("variable"))
        payload = kind + QLatin1Char('\n') + item->data(0, NameRole).toString();
    else
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(fieldMimeType), payload.toUtf8());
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
    QTreeWidgetItem *data = heading(m_items, dataSet);
    for (const QString &f : fields) {
        auto *i = new QTreeWidgetItem(data, {f});
        i->setData(0, PartRole, QStringLiteral("[%1.\"%2\"]").arg(dataSet, f));
    }
    QTreeWidgetItem *vars = heading(m_items, tr("Variables"));
    for (const ReportVariable &v : variables)
        if (!v.isCategory()) {
            auto *i = new QTreeWidgetItem(vars, {v.name, v.value});
            i->setData(0, PartRole, QStringLiteral("[<%1>]").arg(v.name));
        }
    QMap<QString, QTreeWidgetItem *> categories;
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
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

QString ExpressionEditor::text() const
{
    return m_edit->toPlainText();
}

void ExpressionEditor::insert(const QTreeWidgetItem *item)
{
    const QString part = item ? item->data(0, PartRole).toString() : QString();
    if (part.isEmpty())
        return;
    m_edit->insertPlainText(part);
    m_edit->setFocus();
}

} // namespace reports::designer
