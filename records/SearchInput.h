#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace records
{

// The kinds of control a search by example takes its conditions from.
enum class SearchKind {
    Edit,
    Memo,
    EditCount,
    CheckBox,
    ComboBox,
    Grid,
    DatePicker,
    MonthCalendar
};

// What one search control holds, as the query builders need it: plain values, so that the
// statements can be built (and tested) without any widget.
struct SearchInput {
    SearchKind kind = SearchKind::Edit;
    // The component's name, which a report shows the value under.
    QString name;
    QString table;
    QString field;
    // "=", ">", ">=", "<", "<=", and for edits also "%s%" and "s%".
    QString filter = QStringLiteral("=");
    // Whether the control holds a value at all (an edit with text, a ticked picker, a check
    // box that is not grayed, a chosen record).
    bool hasValue = false;

    // Edits, memos and counters: the text (a masked edit's already trimmed).
    QString text;
    // Edits: the number the text stands for in the user's format, when it reads as one.
    std::optional<double> number;
    // Edits that take only numbers (NumbersOnly or the currency mode).
    bool numeric = false;

    // Check boxes.
    bool checked = false;

    // Lookup boxes: dbForeignKey and the lookup table; the chosen record, or every checked
    // one in multi-select mode (without the empty first item).
    QString foreignKey;
    QString lookupTable;
    bool multiSelect = false;
    // Grids: their dbGeneralTable; the ids of the selected rows.
    QString generalTable;
    QList<qint64> ids;

    // Date pickers and calendars.
    QDateTime value;
    bool timeKind = false;
    bool monthYear = false;
    // The date of the control a time picker's dbCalendarControl names, when it names a
    // picker or a calendar.
    std::optional<QDate> calendarDate;

    // The value as a report shows it.
    QString shownValue;
};

} // namespace records
