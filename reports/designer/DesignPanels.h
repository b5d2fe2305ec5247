#pragma once

// The panels beside the design surface: the object inspector (every attribute of the chosen
// page, band or object, in file order, editable), the data tree (the fields of the data set
// "Report" and the report variables, dragged onto a band), and the text editor with its list
// of fields, variables and report functions for the [ ] parts of a memo.

#include "reports/designer/DesignDocument.h"

#include <QDialog>
#include <QTableWidget>
#include <QTreeWidget>

class QPlainTextEdit;

namespace reports::designer
{

class ObjectInspector : public QTableWidget
{
    Q_OBJECT
public:
    ObjectInspector(DesignDocument &doc, QWidget *parent = nullptr);
    // Shows the element's attributes; an empty path shows nothing.
    void setNode(const NodePath &path);
    const NodePath &nodePath() const { return m_path; }
    // The row of an attribute, -1 when absent. The last row is empty: a name typed there
    // adds an attribute.
    int rowOf(const QString &name) const;

private:
    void refresh();
    void edited(int row, int column);

    DesignDocument &m_doc;
    NodePath m_path;
    bool m_filling = false;
};

class DataTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DataTree(QWidget *parent = nullptr);
    void setContents(const QString &dataSet, const QStringList &fields,
                     const QList<ReportVariable> &variables);
    QTreeWidgetItem *fieldItem(const QString &field) const;
    QTreeWidgetItem *variableItem(const QString &name) const;

    // What dragging the item carries (a field or a variable); null for headings.
    QMimeData *dragData(QTreeWidgetItem *item) const { return mimeData({item}); }

    // The expression an item stands for in a memo text ("[Report."name"]"), empty for headings.
    static QString expressionOf(const QTreeWidgetItem *item);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    QTreeWidgetItem *m_fields = nullptr;
    QTreeWidgetItem *m_variables = nullptr;
};

// Edits a memo's text; a double click on a field, variable or function inserts its [ ] part
// at the cursor.
class ExpressionEditor : public QDialog
{
    Q_OBJECT
public:
    ExpressionEditor(const QString &dataSet, const QStringList &fields,
                     const QList<ReportVariable> &variables, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    QTreeWidget *items() const { return m_items; }
    // Inserts the item's part at the cursor.
    void insert(const QTreeWidgetItem *item);

private:
    QPlainTextEdit *m_edit;
    QTreeWidget *m_items;
};

} // namespace reports::designer
