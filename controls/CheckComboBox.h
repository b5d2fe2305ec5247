#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QList>
#include <QString>

namespace controls
{

// One entry of a check combo: the text shown and the record id it stands for.
struct ComboItem {
    QString text;
    int id = -1;
};
using ComboItems = QList<ComboItem>;

// The rows of a check combo, kept as plain arrays so that a list of a hundred thousand
// records is filled, filtered and shown without an object per row.
class ComboItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Replaces every row at once; the check marks are cleared.
    void setItems(ComboItems items);
    void append(const ComboItem &item);
    const ComboItems &items() const { return m_items; }

    bool checkable = false;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    int checkedCount() const;

private:
    ComboItems m_items;
    QList<bool> m_checked;
};

// A drop-down list whose items carry a record id each and, in multi-select mode, a check
// box: clicking an item then toggles its mark and leaves the list open.
class CheckComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CheckComboBox(QWidget *parent = nullptr);

    // Replaces the visible items; the choice is lost.
    void setVisibleItems(ComboItems items);
    void appendItem(const QString &text, int id);
    const ComboItems &visibleItems() const { return m_model->items(); }
    // The id of the item at a position, -1 outside the list.
    int idAt(int position) const;
    // The first position carrying the id, -1 when none does.
    int positionOfId(int id) const;

    bool multiSelect() const { return m_model->checkable; }
    void setMultiSelect(bool on);
    // Whether the item at a position is checked; false outside the list.
    bool ItemsChecked(int position) const { return m_model->isChecked(position); }
    void setItemsChecked(int position, bool checked) { m_model->setChecked(position, checked); }
    void SetAllCheckBoxes(bool checked) { m_model->setAllChecked(checked); }
    int checkedCount() const { return m_model->checkedCount(); }
    int GetCount() const { return count(); }

    // What the closed box shows in multi-select mode: the checked items' texts.
    QString checkedText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    ComboItemModel *model() const { return m_model; }

private:
    ComboItemModel *m_model;
};

} // namespace controls
