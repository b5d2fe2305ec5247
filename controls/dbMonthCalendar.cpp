#include "dbMonthCalendar.h"

#include "Builders.h"
#include "DateText.h"
#include "Dialect.h"
#include "runtime/Runtime.h"

namespace controls
{

TdbMonthCalendar::TdbMonthCalendar(QWidget *parent) : QCalendarWidget(parent) {}

QString TdbMonthCalendar::dbStringDateTime() const
{
    const platform::Runtime *rt = RuntimeOf(this);
    return QuotedDate(rt && rt->IsMySQL, CalendarDateText(selectedDate()));
}

void TdbMonthCalendar::setDbStringDateTime(const QString &text)
{
    const QDateTime value = records::ParseStoredDateTime(text);
    if (value.isValid()) {
        setSelectedDate(value.date());
    } else {
        setMinimumDate(DayZero());
        setSelectedDate(DayZero());
    }
}

Created BuildTdbMonthCalendar(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbMonthCalendar(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->FFilter = FilterCode(Text(e, "dbFilter"), false);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->setContentsMargins(QMargins() + qMax(0, Int(e, "BorderWidth", 0)));
    c->setProperty("MaxSelectRange", Int(e, "MaxSelectRange", 31));
    c->setProperty("MultiSelect", Bool(e, "MultiSelect", false));
    c->setProperty("ShowToday", Bool(e, "ShowToday", true));
    c->setProperty("ShowTodayCircle", Bool(e, "ShowTodayCircle", true));
    c->setVerticalHeaderFormat(Bool(e, "WeekNumbers", false) ? QCalendarWidget::ISOWeekNumbers
                                                             : QCalendarWidget::NoVerticalHeader);
    ApplyEventNames(c, e);

    RouteSignal(c, &QCalendarWidget::clicked, ctx.router, "OnMonthCalendarOnClick");
    RouteSignal(c, &QCalendarWidget::activated, ctx.router, "OnDefaultDblClick");
    WireEnterExitKeysMouse(c, c, ctx.router, true, false);
    ApplyShared(c, e, GroupTabOrder);
    return {c, true};
}

} // namespace controls
