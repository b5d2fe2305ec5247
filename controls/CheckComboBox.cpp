/*
 * A combo box whose list can switch to a multi-select mode with check marks. ComboItemModel is a
 * flat list of text and id items, with a checked-flags list that every insert, remove and reset
 * keeps the same length. CheckComboBox owns the model and uses a drop-down style with a
 * uniform-height list view so long lists open quickly. In checkable mode, a filter on the list
 * viewport toggles marks on release instead of selecting a row. The closed box then paints the
 * joined checked texts, and any dataChanged from the model triggers a repaint.
 */
#include "controls/CheckComboBox.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStylePainter>

namespace controls
{

namespace
{

// Opens the list as a plain drop-down below the box. The style's other way, a pop-up over
// the box as wide as its widest item, measures every item's text each time it opens, which
// takes the better part of a second for a hundred thousand records.
class DropDownListStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        // A value of 0 selects the plain drop-down mode instead of the pop-up over the box.
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

int ComboItemModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so every valid parent has no rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ComboItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ComboItem &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.text;
    case Qt::UserRole:
        return item.id;
    case Qt::CheckStateRole:
        if (checkable)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ComboItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_items.size())
        return false;
    ComboItem &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        item.text = value.toString();
        break;
    case Qt::UserRole:
        // An invalid value stores -1, the id that idAt and positionOfId use for "none".
        item.id = value.isValid() ? value.toInt() : -1;
        break;
    case Qt::CheckStateRole:
        // setChecked emits its own signal only on a real change, so this returns before the
        // general emit below.
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags ComboItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ComboItemModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size appends; a zero or negative count is rejected.
    if (parent.isValid() || row < 0 || row > m_items.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_items.insert(row, count, ComboItem{});
    // m_checked must stay aligned row for row with m_items, or marks would shift to other items.
    m_checked.insert(row, count, false);
    endInsertRows();
    return true;
}

bool ComboItemModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_items.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_items.remove(row, count);
    m_checked.remove(row, count);
    endRemoveRows();
    return true;
}

void ComboItemModel::setItems(ComboItems items)
{
    beginResetModel();
    m_items = std::move(items);
    // A reset clears every mark.
    m_checked = QList<bool>(m_items.size(), false);
    endResetModel();
}

void ComboItemModel::append(const ComboItem &item)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(item);
    m_checked.append(false);
    endInsertRows();
}

bool ComboItemModel::isChecked(int row) const
{
    return row >= 0 && row < m_checked.size() && m_checked[row];
}

void ComboItemModel::setChecked(int row, bool checked)
{
    // An unchanged value emits nothing and so causes no repaint.
    if (row < 0 || row >= m_checked.size() || m_checked[row] == checked)
        return;
    m_checked[row] = checked;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void ComboItemModel::setAllChecked(bool checked)
{
    if (m_checked.isEmpty())
        return;
    m_checked.fill(checked);
    // This emits for the whole range even when no flag actually changed.
    emit dataChanged(index(0), index(int(m_checked.size()) - 1), {Qt::CheckStateRole});
}

int ComboItemModel::checkedCount() const
{
    return int(m_checked.count(true));
}

CheckComboBox::CheckComboBox(QWidget *parent) : QComboBox(parent)
{
    m_model = new ComboItemModel(this);
    setModel(m_model);
    // Measuring every item for the size hint would walk long lists; the form gives the size.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *listStyle = new DropDownListStyle(style()->name());
    // Parented to the combo so the proxy style is deleted with it, since setStyle does not take
    // ownership.
    listStyle->setParent(this);
    setStyle(listStyle);
    auto *list = new QListView(this);
    list->setUniformItemSizes(true);
    setView(list);
    // Installed after setView, so this filter runs ahead of filters the combo put on the viewport
    // earlier; that is what lets a consumed release keep the list open.
    view()->viewport()->installEventFilter(this);
    // A changed mark changes what the closed box shows.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { update(); });
}

void CheckComboBox::setVisibleItems(ComboItems items)
{
    m_model->setItems(std::move(items));
    // Index -1 leaves no item current after the list is replaced.
    setCurrentIndex(-1);
}

void CheckComboBox::appendItem(const QString &text, int id)
{
    m_model->append(ComboItem{text, id});
}

int CheckComboBox::idAt(int position) const
{
    const ComboItems &items = m_model->items();
    return position >= 0 && position < items.size() ? items[position].id : -1;
}

int CheckComboBox::positionOfId(int id) const
{
    const ComboItems &items = m_model->items();
    // A linear search in which the first matching id wins when ids repeat.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}

void CheckComboBox::setMultiSelect(bool on)
{
    if (m_model->checkable == on)
        return;
    // The check boxes appear or go on every row.
    m_model->checkable = on;
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0), m_model->index(m_model->rowCount() - 1));
}

QString CheckComboBox::checkedText() const
{
    QStringList texts;
    const ComboItems &items = m_model->items();
    for (int i = 0; i < items.size(); ++i)
        if (m_model->isChecked(i) && !items[i].text.isEmpty())
            texts << items[i].text;
    return texts.join(QStringLiteral(", "));
}

void CheckComboBox::paintEvent(QPaintEvent *event)
{
    // Single-select or editable boxes paint normally and show the current item.
    if (!m_model->checkable || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = checkedText();
    // The icon is cleared because the text can stand for several items.
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_model->checkable && watched == view()->viewport() &&
        event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = view()->indexAt(mouse->position().toPoint());
        // A release outside any row falls through to the default handling.
        if (at.isValid()) {
            m_model->setChecked(at.row(), !m_model->isChecked(at.row()));
            return true; // the list stays open for the next mark
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace controls
