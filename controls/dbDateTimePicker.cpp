#include "controls/dbDateTimePicker.h"

#include "controls/Builders.h"
#include "controls/DateText.h"
#include "controls/dbMonthCalendar.h"
#include "db/SqlDialect.h"
#include "project/Parsers.h"
#include "records/Dialect.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"

#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QPointer>

namespace controls
{

namespace
{

// Every year a stored date may have, the day of stored times (1899-12-30) included.
QDateTime FirstValue()
{
    return QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime LastValue()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
}

} // namespace

TdbDateTimePicker::TdbDateTimePicker(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateTimeEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    // Values carry no time zone.
    m_edit->setTimeSpec(Qt::UTC);
    setKind(QStringLiteral("dtkDate"));
    FKind.clear();
    Now();
    // The tick box stands for "a value is set"; it starts cleared.
    m_check->setChecked(false);
    setFocusProxy(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        // A date the user picks is a value: the box ticks itself, so that it is not saved as
        // no date.
        if (!m_settingValue)
            m_check->setChecked(true);
        emit changed();
    });
    connect(m_check, &QCheckBox::toggled, this, &TdbDateTimePicker::changed);
}

void TdbDateTimePicker::setKind(const QString &kind)
{
    FKind = kind;
    if (kind == u"dtkTime") {
        setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        m_edit->setCalendarPopup(false);
    } else if (kind == u"dtkMonthYear") {
        setDisplayFormat(QStringLiteral("MMMM yyyy"));
        m_edit->setCalendarPopup(false);
        const QDate today = QDate::currentDate();
        setDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    } else {
        setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        m_edit->setCalendarPopup(true);
    }
}

void TdbDateTimePicker::setDisplayFormat(const QString &format)
{
    m_edit->setDisplayFormat(format);
    // A format without date sections narrows the editor's dates to the one it holds; a later
    // format with dates must offer every year again.
    m_edit->setDateTimeRange(FirstValue(), LastValue());
}

void TdbDateTimePicker::setShowCheckbox(bool show)
{
    m_check->setVisible(show);
}

void TdbDateTimePicker::setUpDown(bool upDown)
{
    m_edit->setCalendarPopup(!upDown && FKind != u"dtkTime");
}

void TdbDateTimePicker::setDateTime(const QDateTime &value)
{
    const bool wasSetting = m_settingValue;
    m_settingValue = true;
    m_edit->setDateTime(QDateTime(value.date(), value.time(), Qt::UTC));
    m_settingValue = wasSetting;
}

void TdbDateTimePicker::Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Now() is no choice of the user's: it leaves the tick box as it is.
    if (FKind == u"dtkMonthYear")
        setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    else
        setDateTime(now);
}

QString TdbDateTimePicker::sqlDateTime() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return DialectOf(this).dateLiteral(DateTimeText(dateTime()));
}

QString TdbDateTimePicker::sqlDate() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return DialectOf(this).dateLiteral(DateOnlyText(dateTime().date()));
}

QString TdbDateTimePicker::sqlTime() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return DialectOf(this).dateLiteral(DateTimeText(QDateTime(DayZero(), dateTime().time())));
}

QString TdbDateTimePicker::dbStringDateTime() const
{
    return DialectOf(this).dateLiteral(DateTimeText(dateTime()));
}

bool TdbDateTimePicker::setDbStringDateTime(const QString &text)
{
    const QDateTime value = records::ParseStoredDateTime(text);
    if (!value.isValid())
        return false;
    const QDateTime naive(value.date(), value.time(), Qt::UTC);
    // Never clamp a stored value into the editor's range: it would be written back changed.
    // The editor's own range is no measure: without date sections Qt narrows it to the day
    // of the value last set (today after Now()), while the day of a time is 1899-12-30.
    if (naive < FirstValue() || naive > LastValue())
        return false;
    setDateTime(naive);
    return true;
}

void TdbDateTimePicker::normaliseForSaving(const RecordContext &context)
{
    QDateTime value = dateTime();
    if (FKind == u"dtkTime" && !FCalendarControl.isEmpty()) {
        QObject *other = window()->findChild<QObject *>(FCalendarControl);
        if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
            value = QDateTime(cal->selectedDate(), value.time());
        else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
            value = QDateTime(pick->dateTime().date(), value.time());
    }
    const QString type = records::FieldTypeOf(context.schema, FTable, FField);
    if (type == u"DATE") {
        value.setTime(QTime(0, 0));
        if (FKind == u"dtkMonthYear")
            value.setDate(QDate(value.date().year(), value.date().month(), 1));
    } else if (type == u"TIME") {
        value.setDate(DayZero());
    }
    setDateTime(value);
}

void TdbDateTimePicker::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
    if (!isChecked()) {
        request.columns.append({FField, QStringLiteral("NULL")});
        return;
    }
    normaliseForSaving(context);
    request.columns.append({FField, dbStringDateTime()});
}

void TdbDateTimePicker::resetForNewRecord(const RecordContext &)
{
    Now();
    setChecked(FDefaultChecked);
}

void TdbDateTimePicker::clearBeforeLoad()
{
    Now();
    setChecked(false);
}

void TdbDateTimePicker::updateCalendarControl()
{
    if (FCalendarControl.isEmpty())
        return;
    QObject *other = window()->findChild<QObject *>(FCalendarControl);
    if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
        cal->setSelectedDate(dateTime().date());
    else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
        pick->setDateTime(QDateTime(dateTime().date(), pick->dateTime().time()));
}

void TdbDateTimePicker::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    for (int col = 0; col < row.columnCount(); ++col) {
        if (!ColumnMatches(row.columnName(col), request.table, FTable, FField))
            continue;
        // A NULL date leaves the picker unticked and ends its search.
        if (row.isNull(col))
            return;
        const QString text = row.text(col);
        if (!setDbStringDateTime(text)) {
            // The load ends with the conversion error; the picker invents no value.
            setChecked(false);
            request.error = u'\'' + text + QStringLiteral("' is not a valid date and time");
            return;
        }
        setChecked(true);
        updateCalendarControl();
    }
}

std::optional<SearchTerm> TdbDateTimePicker::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::DatePicker;
    term.table = FTable;
    term.field = FField;
    term.filter = FFilter;
    term.hasValue = isBound() && isChecked();
    term.value = dateTime();
    term.timeKind = FKind == u"dtkTime";
    term.monthYear = FKind == u"dtkMonthYear";
    if (!FCalendarControl.isEmpty()) {
        QObject *other = window()->findChild<QObject *>(FCalendarControl);
        if (auto *cal = qobject_cast<TdbMonthCalendar *>(other))
            term.calendarDate = cal->selectedDate();
        else if (auto *pick = qobject_cast<TdbDateTimePicker *>(other))
            term.calendarDate = pick->dateTime().date();
    }
    if (term.hasValue) {
        if (term.timeKind)
            term.shownValue = platform::TimeText(term.value);
        else if (term.monthYear)
            term.shownValue =
                platform::FormatDateTimePattern(term.value, QStringLiteral("mmmm, yyyy"));
        else
            term.shownValue = platform::DateText(QDateTime(term.value.date(), QTime(0, 0)));
    }
    return term;
}

namespace
{

// Tells the router when the picker's calendar window shows and when it hides again.
class CalendarPopupWatch : public QObject
{
public:
    CalendarPopupWatch(TdbDateTimePicker *picker, EventRouter *router)
        : QObject(picker), m_picker(picker), m_router(router), m_alive(router->lifetime())
    {
        picker->editor()->calendarWidget()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool shown = event->type() == QEvent::Show, hidden = event->type() == QEvent::Hide;
        if ((shown || hidden) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow() && m_alive)
            m_router->routeEvent(shown ? "OnDefaultDropDown" : "OnDefaultCloseUp", m_picker,
                                 nullptr);
        return false;
    }

private:
    TdbDateTimePicker *m_picker;
    EventRouter *m_router;
    QPointer<QObject> m_alive;
};

} // namespace

Created BuildTdbDateTimePicker(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbDateTimePicker(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    if (e.has(QStringLiteral("Kind")))
        c->setKind(Text(e, "Kind"));
    const QString format = Text(e, "Format");
    if (!format.isEmpty())
        c->setDisplayFormat(format);
    c->FFilter = FilterCode(Text(e, "dbFilter"), false);
    // An explicit display format wins over the long or short system format.
    const QString dateFormat = Text(e, "DateFormat");
    if (dateFormat == u"dfLong" && c->FKind != u"dtkTime" && format.isEmpty())
        c->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    const QString dateMode = Text(e, "DateMode");
    if (dateMode == u"dmComboBox")
        c->setUpDown(false);
    else if (dateMode == u"dmUpDown")
        c->setUpDown(true);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->FCalendarControl = Text(e, "dbCalendarControl");
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->FDefaultChecked = Bool(e, "dbDefaultChecked", false);
    c->setChecked(c->FDefaultChecked);
    c->setProperty("CalAlignment", int(project::StrToCalAlignment(Text(e, "CalAlignment"))));
    c->setShowCheckbox(Bool(e, "ShowCheckbox", true));
    ApplyEventNames(c, e);

    RouteSignal(c, &TdbDateTimePicker::changed, ctx.router, "OnDateTimePickerChange");
    WireEvents(c->editor(), c, ctx.router, {{WidgetEvent::Click, "OnDefaultClick"}});
    // The calendar drops down and closes up as a window of its own.
    if (ctx.router && c->editor()->calendarPopup() && c->editor()->calendarWidget())
        new CalendarPopupWatch(c, ctx.router);
    WireEnterExitKeysMouse(c->editor(), c, ctx.router, true, false);
    ApplyShared(c, e, GroupFont | GroupTabOrder | GroupBevels);
    return {c, true};
}

} // namespace controls
