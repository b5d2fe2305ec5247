#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QString>
#include <QWidget>

namespace controls
{

// A date, a time or a month bound to a column, with a tick box that stands for "no value".
class TdbDateTimePicker : public QWidget, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString sqlDateTime READ sqlDateTime)
    Q_PROPERTY(QString sqlDate READ sqlDate)
    Q_PROPERTY(QString sqlTime READ sqlTime)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbCalendarControl MEMBER FCalendarControl)
    Q_PROPERTY(QString dbFilter MEMBER FFilter)
    Q_PROPERTY(bool dbDefaultChecked MEMBER FDefaultChecked)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(QString dbKind MEMBER FKind)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnCloseUp MEMBER FOnCloseUp)
    Q_PROPERTY(QString dbOnDropDown MEMBER FOnDropDown)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)

public:
    explicit TdbDateTimePicker(QWidget *parent = nullptr);

    QString FTable;
    QString FField;
    QString FCalendarControl;
    QString FFilter = QStringLiteral("=");
    bool FDefaultChecked = false;
    QString FIncrementalSearch;
    QString FKind;
    QString FOnChange;
    QString FOnClick;
    QString FOnCloseUp;
    QString FOnDropDown;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseEnter;
    QString FOnMouseLeave;

    QCheckBox *checkBox() const { return m_check; }
    QDateTimeEdit *editor() const { return m_edit; }
    // "dtkTime", "dtkDate" or "dtkMonthYear" as project files write it.
    void setKind(const QString &kind);
    bool isChecked() const { return m_check->isChecked(); }
    void setChecked(bool checked) { m_check->setChecked(checked); }
    // The editor's display format; the range of values it can hold stays the same.
    void setDisplayFormat(const QString &format);
    void setShowCheckbox(bool show);
    bool showCheckbox() const { return m_check->isVisibleTo(this); }
    void setUpDown(bool upDown);

    // The value as a plain date and time of day, with no time zone: what is stored is what
    // the user sees, also in hours that daylight saving skips.
    QDateTime dateTime() const { return m_edit->dateTime(); }
    // Sets the value without ticking the box, which only the user's own changes do.
    void setDateTime(const QDateTime &value);
    // The current moment; the first day of this month for a month picker.
    void Now();
    // Literals: "NULL" while the tick box shows and is cleared.
    QString sqlDateTime() const;
    QString sqlDate() const;
    QString sqlTime() const;
    // The date-and-time literal, never "NULL".
    QString dbStringDateTime() const;
    // Reads a stored date-time text; false (with the value unchanged) when it is none or lies
    // outside the years the editor can show.
    bool setDbStringDateTime(const QString &text);

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    bool isEmptyValue() const override { return !isChecked(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &) override;
    void clearBeforeLoad() override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    bool loadsJoinedColumns() const override { return true; }
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;

signals:
    void changed();

private:
    void normaliseForSaving(const RecordContext &context);
    // The date of the control that dbCalendarControl names follows this one.
    void updateCalendarControl();
    QCheckBox *m_check;
    QDateTimeEdit *m_edit;
    bool m_settingValue = false;
};

} // namespace controls
