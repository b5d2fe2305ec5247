/*
 * Declares the calendar control, a QCalendarWidget that is also a DataControl. The Q_PROPERTY
 * lines expose the bound column, filter, incremental-search text and event-name strings by name,
 * with sqlValue read-only. The overrides connect the selected day to saving, resetting, loading
 * and searching.
 */
#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QCalendarWidget>
#include <QString>

namespace controls
{

// A calendar whose selected day is bound to a column.
class TdbMonthCalendar : public QCalendarWidget, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbFilter MEMBER FFilter)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)

public:
    explicit TdbMonthCalendar(QWidget *parent = nullptr);

    QString FTable;
    QString FField;
    // Comparison operator a search uses for this column; it holds "=" until the builder sets it.
    QString FFilter = QStringLiteral("=");
    QString FIncrementalSearch;
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseEnter;
    QString FOnMouseLeave;

    // The calendar-date literal of the selected day.
    QString dbStringDateTime() const;
    // The value saved is the same literal as dbStringDateTime.
    QString sqlValue() const { return dbStringDateTime(); }
    // Reads a stored date-time text; a text that is none selects day zero.
    void setDbStringDateTime(const QString &text);

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    // Never empty: some day is always selected.
    bool isEmptyValue() const override { return false; }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    bool loadsJoinedColumns() const override { return true; }
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;
};

} // namespace controls
