/*
 * Declares the check box bound to FTable and FField, with its default state, incremental search
 * target and event strings exposed as Qt properties. Its DataControl overrides tell the record
 * code when it is empty, which columns it saves, how it resets and loads, and what search term it
 * gives.
 */
#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QCheckBox>
#include <QString>

namespace controls
{

// A three-state box bound to a column.
class TdbCheckBox : public QCheckBox, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(TCheckBoxState dbDefaultState MEMBER FDefaultState)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)

public:
    explicit TdbCheckBox(QWidget *parent = nullptr);

    QString FTable;
    QString FField;
    // cbChecked or cbGrayed make new records start ticked or partial.
    TCheckBoxState FDefaultState = TCheckBoxState::cbUnchecked;
    QString FIncrementalSearch;
    QString FOnClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;

    // "1", "0" or "NULL" by state.
    QString sqlValue() const;

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    // The partial state counts as no value, which is how searchTerm drops the box from a search.
    bool isEmptyValue() const override { return checkState() == Qt::PartiallyChecked; }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    // Reports true to the record code for joined columns.
    bool loadsJoinedColumns() const override { return true; }
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;

protected:
    // Draws its own picture only in the partial state and hands every other state to QCheckBox.
    void paintEvent(QPaintEvent *event) override;
};

} // namespace controls
