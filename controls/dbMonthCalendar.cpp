/*
 * Builds the month calendar control and ties its selected day to a date column. Saving formats the
 * selected day with CalendarDateText and quotes it through the dialect. Loading parses the stored
 * text and falls back to day zero when it can't be parsed, and a new record selects today. The
 * builder copies table, field, filter and display settings from the project element and routes
 * clicks and activations to script events.
 */
#include "controls/dbMonthCalendar.h"

#include "controls/Builders.h"
#include "controls/DateText.h"
#include "runtime/LocaleText.h"
#include "db/SqlDialect.h"
#include "records/Dialect.h"

namespace controls
{

TdbMonthCalendar::TdbMonthCalendar(QWidget *parent) : QCalendarWidget(parent) {}

QString TdbMonthCalendar::dbStringDateTime() const
{
    return DialectOf(this).dateLiteral(CalendarDateText(selectedDate()));
}

void TdbMonthCalendar::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    if (isBound())
        request.columns.append({FField, dbStringDateTime()});
}

void TdbMonthCalendar::resetForNewRecord(const RecordContext &)
{
    // Each new record starts on today's date, taken when the reset runs.
    setSelectedDate(QDate::currentDate());
}

void TdbMonthCalendar::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col)
        if (ColumnMatches(row.columnName(col), request.table, FTable, FField))
            setDbStringDateTime(row.isNull(col) ? QString() : row.text(col));
}

std::optional<SearchTerm> TdbMonthCalendar::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::MonthCalendar;
    term.table = FTable;
    term.field = FField;
    term.filter = FFilter;
    // A bound calendar always offers a value to a search, since some day is always selected.
    term.hasValue = isBound();
    // The search value is the selected day at midnight, compared using FFilter, which defaults to
    // "=".
    term.value = QDateTime(selectedDate(), QTime(0, 0));
    term.shownValue = platform::DateText(term.value);
    return term;
}

void TdbMonthCalendar::setDbStringDateTime(const QString &text)
{
    const QDateTime value = records::ParseStoredDateTime(text);
    if (value.isValid()) {
        setSelectedDate(value.date());
    } else {
        // The minimum is lowered first because the widget keeps its selected day inside its date
        // range; otherwise day zero could be moved.
        setMinimumDate(DayZero());
        setSelectedDate(DayZero());
    }
}

Created BuildTdbMonthCalendar(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbMonthCalendar(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    // The filter text is converted by FilterCode before it is stored, so FFilter holds its result
    // rather than the raw setting.
    c->FFilter = FilterCode(Text(e, "dbFilter"), false);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    // A negative BorderWidth is treated as 0 before it becomes an equal margin on all four sides.
    c->setContentsMargins(QMargins() + qMax(0, Int(e, "BorderWidth", 0)));
    c->setProperty("MaxSelectRange", Int(e, "MaxSelectRange", 31));
    c->setProperty("MultiSelect", Bool(e, "MultiSelect", false));
    c->setProperty("ShowToday", Bool(e, "ShowToday", true));
    c->setProperty("ShowTodayCircle", Bool(e, "ShowTodayCircle", true));
    c->setVerticalHeaderFormat(Bool(e, "WeekNumbers", false) ? QCalendarWidget::ISOWeekNumbers
                                                             : QCalendarWidget::NoVerticalHeader);
    ApplyEventNames(c, e);

    RouteSignal(c, &QCalendarWidget::clicked, ctx.router, "OnMonthCalendarOnClick");
    // QCalendarWidget emits activated on a double click or Enter, so both reach the double-click
    // handler.
    RouteSignal(c, &QCalendarWidget::activated, ctx.router, "OnDefaultDblClick");
    WireEnterExitKeysMouse(c, c, ctx.router, true, false);
    ApplyShared(c, e, GroupTabOrder);
    return {c, true};
}

} // namespace controls
