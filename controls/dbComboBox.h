#pragma once

#include "controls/DataControl.h"

#include "controls/CheckComboBox.h"
#include "controls/Enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace controls
{

// A list of the records of another table; the chosen record's id is the value.
class TdbComboBox : public CheckComboBox, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbForeignKey MEMBER FForeignKey)
    Q_PROPERTY(int dbItemID READ itemID WRITE setItemID)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(int dbDefaultID MEMBER FDeafaultId)
    Q_PROPERTY(bool dbSort MEMBER FSort)
    Q_PROPERTY(QString dbParentCombo MEMBER FParentCombo)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(QString dbFilter MEMBER FFilter)
    Q_PROPERTY(bool FirstEmptyItem MEMBER FFirstEmptyItem)
    Q_PROPERTY(bool Searchable MEMBER FSearchable)
    Q_PROPERTY(bool MultiSelect READ multiSelect WRITE setMultiSelect)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnCloseUp MEMBER FOnCloseUp)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnDropDown MEMBER FOnDropDown)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)

public:
    explicit TdbComboBox(QWidget *parent = nullptr);

    QString FForeignKey;
    QString FField;
    int FDeafaultId = 0;
    bool FSort = false;
    QString FParentCombo;
    QString FIncrementalSearch;
    QString FFilter;
    bool FFirstEmptyItem = true;
    bool FSearchable = false;
    bool FMultiSelect = false;
    QString FOnChange;
    QString FOnClick;
    QString FOnCloseUp;
    QString FOnDoubleClick;
    QString FOnDropDown;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseEnter;
    QString FOnMouseLeave;

    // The record id of the chosen item, -1 when none.
    int itemID() const;
    // -1 clears the choice; otherwise the first item carrying the id is chosen, or none.
    void setItemID(int id);
    // The chosen record's id as an SQL literal, "NULL" when none.
    QString sqlValue() const;
    // The column that saving fills: dbForeignKey after its first ".".
    QString dbForeignKeyShort() const;
    // The lookup table named by dbForeignKey.
    QString dbGetTableName() const;
    // The columns that dbField names: the column itself, or each "{column}" of a template.
    QStringList shownColumns() const;

    // Refills the list from the lookup table (dbForeignKey, dbField, dbFilter, dbSort).
    void dbUpdate();
    // Refills the list from any statement: the item text is the first column, or the second
    // when the first is the "id" column. False (and the list unchanged) after an error.
    bool dbSQLExecute(const QString &sql);
    void dbAddRecord(int id, const QString &text);
    // Change or remove the first visible item carrying the id; the stored list stays.
    void dbEditRecord(int id, const QString &text);
    void dbDeleteRecord(int id);
    int dbIndexToID(int position) const { return idAt(position); }
    // Empties the visible and the stored list.
    void Clear();
    // The complete list as last filled, which the typing filter draws from.
    const ComboItems &StoredItems() const { return m_stored; }
    void setStoredItems(const ComboItems &items);
    // Fires the change event, and so the change handling of linked lists.
    void DoOnChange();
    void setMultiSelect(bool on);
    // The ids of the checked items (the empty first item left out), which a search offers as
    // alternatives.
    QList<int> checkedIds() const;
    // Typing filters the list (the loader calls it for Searchable boxes).
    void makeSearchable();

    // The change handling of a box that others follow: each child (a box of the same form
    // whose dbParentCombo names this one) lists the records belonging to this box's choice,
    // its first-child chain is emptied the same way, then the dbIncremSearch button is
    // clicked.
    void refillChildren();
    // Chooses `id` in this box after filling it, and each parent up the chain with the
    // record its child belongs to.
    void setLinkedValue(int id);
    // The box of the same form that dbParentCombo names; null when none.
    TdbComboBox *parentCombo() const;
    // The boxes of the same form whose dbParentCombo names this one, in form order.
    QList<TdbComboBox *> childCombos() const;

    QString boundTable() const override { return FForeignKey.section(u'.', 0, 0); }
    QString boundField() const override
    {
        return FForeignKey.isEmpty() ? QString() : dbForeignKeyShort();
    }
    bool isEmptyValue() const override { return itemID() < 0; }
    QString requiredTable() const override
    {
        return FForeignKey.contains(u'.') ? FForeignKey.section(u'.', 0, 0) : QString();
    }
    bool refusesSaving() const override { return FMultiSelect; }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;
    // How often the list was refilled from its lookup table.
    int UpdateCount = 0;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    bool AutoCloseUp = false;
    bool AutoDropDown = false;
    int AutoCompleteDelay = 500;

signals:
    void droppedDown();
    void closedUp();
    // The user chose an item, or the program fired the change event.
    void changed();

private:
    // Runs a lookup statement and appends its rows as items; false after an error.
    bool appendLookupRows(const QString &sql, bool currency);
    // Empties the list and fills it with the records whose link column holds parentId.
    void fillFollowing(const QString &linkColumn, int parentId);
    // "SELECT id, ... FROM lookup" with calculated columns expanded, and the order list.
    QString lookupSelect(QString *orderList, bool calculatedInOrder) const;
    void filterTo(const QString &typed);
    // After the list of a searchable box closed: all stored items again, the choice kept.
    void restoreStoredItems();
    void typedTextEdited(const QString &text);

    ComboItems m_stored;
    // The parent record this list was filled for by fillFollowing; none once it is filled or
    // emptied otherwise.
    std::optional<int> m_followedParentId;
    bool m_filtering = false;
};

} // namespace controls
