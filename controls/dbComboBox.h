#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QComboBox>
#include <QString>

namespace controls
{

// A list of the records of another table; the chosen record's id is the value.
class TdbComboBox : public QComboBox, public DataControl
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
    Q_PROPERTY(bool MultiSelect MEMBER FMultiSelect)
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
    void setItemID(int id);
    // The chosen record's id as an SQL literal, "NULL" when none.
    QString sqlValue() const;
    // The column that saving fills: dbForeignKey after its first ".".
    QString dbForeignKeyShort() const;
    // The lookup table named by dbForeignKey.
    QString dbGetTableName() const;

    QString boundTable() const override { return FForeignKey.section(u'.', 0, 0); }
    QString boundField() const override { return FForeignKey.isEmpty() ? QString() : dbForeignKeyShort(); }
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
    // Refills the list from the lookup table.
    void dbUpdate();
    // How often the list was refilled; the refresh after a table changed is checked by it.
    int UpdateCount = 0;

    void showPopup() override;
    void hidePopup() override;

    bool AutoCloseUp = false;
    bool AutoDropDown = false;
    int AutoCompleteDelay = 500;

signals:
    void droppedDown();
    void closedUp();
};

} // namespace controls
