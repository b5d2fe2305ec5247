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

namespace platform
{
class UiServices;
}

namespace reports::designer
{

// Rows of attributes that have a dialog carry a button in their third column: the font of
// texts and controls, colours, and the picture of a picture object (loaded from a file).
class ObjectInspector : public QTableWidget
{
    Q_OBJECT
public:
    ObjectInspector(DesignDocument &doc, platform::UiServices &ui, QWidget *parent = nullptr);
    // Where the picture dialog starts.
    void setPictureFolder(const QString &folder) { m_pictureFolder = folder; }
    // Shows the element's attributes; an empty path shows nothing.
    void setNode(const NodePath &path);
    const NodePath &nodePath() const { return m_path; }
    // The row of an attribute, -1 when absent. The last row is empty: a name typed there
    // adds an attribute.
    int rowOf(const QString &name) const;

    // What the button of a row does: asks for a font, a colour or a picture file and
    // stores the choice in the template's own form, as one undo step.
    void chooseFont();
    void chooseColor(const QString &attribute);
    void loadPicture();

private:
    void refresh();
    void edited(int row, int column);
    void addButton(int row, const QString &name, std::function<void()> action);

    DesignDocument &m_doc;
    platform::UiServices &m_ui;
    NodePath m_path;
    QString m_pictureFolder;
    bool m_filling = false;
};

// The report's variables: names, value expressions, categories (a name beginning with a
// blank). Edited in a table; the document takes them when the dialog is accepted.
class VariablesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit VariablesEditor(const QList<ReportVariable> &variables, QWidget *parent = nullptr);
    QList<ReportVariable> variables() const;
    // Variables given a new name: (old name, new name).
    QList<std::pair<QString, QString>> renamed() const;
    QTableWidget *table() const { return m_table; }
    // Adds a variable (or a category) after the chosen row and starts editing its name.
    void addVariable(bool category = false);
    void removeChosen();

private:
    QTableWidget *m_table;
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
