#pragma once

#include "controls/GridModel.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace controls
{

class TdbStringGridEx;

// A Pascal date or time pattern ("dd/mm/yyyy", "hh:nn:ss") as a Qt one, with the user's
// separators.
QString QtDatePattern(QString pattern, bool time);
// A date, time or both as the user types them (the formats the grid shows), else as stored.
QDateTime ReadUserDateTime(const QString &text);

// The editor of a cell of `column`, in place or on the input line: a drop-down list for list
// columns, a line edit taking only a number for number columns, a date, time or date-and-time
// editor in the user's formats for those columns, a plain line edit otherwise.
QWidget *CreateCellEditor(const GridColumn &column, QWidget *parent);
// What an editor holds: the text of text, number and list editors; the date, time or both
// of date and time editors, an invalid one for none. Values are written from this, never
// from a text that a short year or a missing morning/afternoon marker would change.
QVariant CellEditorValue(const QWidget *editor);
// The same in the user's formats (empty for none).
QString CellEditorText(const QWidget *editor);
// Takes a value as CellEditorValue gives it, or a text as the user or a script writes it.
void SetCellEditorValue(QWidget *editor, const QVariant &value);

// Edits a cell in place: a drop-down list of the column's choices for list columns, a line
// edit otherwise. One editor at a time, made when editing starts.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(TdbStringGridEx *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Whether the last value `editor` gave was refused (then the editor stays open with what
    // was typed); asking forgets it.
    bool takeRefused(const QWidget *editor);

private:
    TdbStringGridEx *m_grid;
    mutable const QWidget *m_refused = nullptr;
    // A message about a refused value takes the focus from the editor, which would hand its
    // value over once more.
    mutable bool m_committing = false;
};

// The row of inputs above the rows, in which a new record is typed.
class GridInputLine : public QWidget
{
    Q_OBJECT
public:
    explicit GridInputLine(TdbStringGridEx *grid);
    // One input per column, made afresh for the grid's columns.
    void rebuild();
    // Places the inputs under the header's sections.
    void place();
    // The text typed into column c; for list columns the choice index as text.
    QString inputText(int c) const;
    // What an input holds, as CellEditorValue gives it.
    QVariant inputValue(int c) const;
    int inputItem(int c) const;
    void setInputText(int c, const QString &text);
    void setInputItem(int c, int item);
    void clearInputs();
    QWidget *input(int c) const { return c >= 0 && c < m_inputs.size() ? m_inputs[c] : nullptr; }
    bool hasFocusInside() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdbStringGridEx *m_grid;
    QList<QWidget *> m_inputs;
};

// The footer row under the rows.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(TdbStringGridEx *grid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TdbStringGridEx *m_grid;
};

// The frozen left part of a grid: a second view over the same rows and selection that shows
// only the first columns and lies over them, so that they stay while the grid scrolls
// sideways under it. Rows scroll together.
class GridFrozenView : public QTableView
{
    Q_OBJECT
public:
    GridFrozenView(TdbStringGridEx *grid);
    // Takes the grid's columns (which are frozen, their widths) and places itself.
    void sync();
    void place();

protected:
    void updateGeometries() override;

private:
    TdbStringGridEx *m_grid;
    bool m_placing = false;
};

// Find: a text, match case, and searching downward.
class GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GridFindDialog(TdbStringGridEx *grid);
    QLineEdit *text() const { return m_text; }
    QCheckBox *matchCase() const { return m_case; }

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
};

} // namespace controls
