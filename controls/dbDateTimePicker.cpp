#include "dbDateTimePicker.h"

#include "Builders.h"
#include "DateText.h"
#include "Dialect.h"
#include "Parsers.h"
#include "runtime/Runtime.h"

#include <QDate>
#include <QHBoxLayout>

namespace controls
{

TdbDateTimePicker::TdbDateTimePicker(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateTimeEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    setKind(QStringLiteral("dtkDate"));
    FKind.clear();
    m_edit->setDateTime(QDateTime::currentDateTime());
    // The tick box stands for "a value is set"; it starts cleared.
    m_check->setChecked(false);
    setFocusProxy(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TdbDateTimePicker::changed);
    connect(m_check, &QCheckBox::toggled, this, &TdbDateTimePicker::changed);
}

void TdbDateTimePicker::setKind(const QString &kind)
{
    FKind = kind;
    if (kind == u"dtkTime") {
        m_edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        m_edit->setCalendarPopup(false);
    } else if (kind == u"dtkMonthYear") {
        m_edit->setDisplayFormat(QStringLiteral("MMMM yyyy"));
        m_edit->setCalendarPopup(false);
        const QDate today = QDate::currentDate();
        m_edit->setDate(QDate(today.year(), today.month(), 1));
    } else {
        m_edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        m_edit->setCalendarPopup(true);
    }
}

void TdbDateTimePicker::setShowCheckbox(bool show)
{
    m_check->setVisible(show);
}

void TdbDateTimePicker::setUpDown(bool upDown)
{
    m_edit->setCalendarPopup(!upDown && FKind != u"dtkTime");
}

namespace
{
bool isMySQL(const QWidget *w)
{
    const platform::Runtime *rt = RuntimeOf(w);
    return rt && rt->IsMySQL;
}
} // namespace

void TdbDateTimePicker::Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (FKind == u"dtkMonthYear")
        setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    else
        setDateTime(now);
}

QString TdbDateTimePicker::sqlDateTime() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return QuotedDate(isMySQL(this), DateTimeText(dateTime()));
}

QString TdbDateTimePicker::sqlDate() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return QuotedDate(isMySQL(this), DateOnlyText(dateTime().date()));
}

QString TdbDateTimePicker::sqlTime() const
{
    if (showCheckbox() && !isChecked())
        return QStringLiteral("NULL");
    return QuotedDate(isMySQL(this), DateTimeText(QDateTime(DayZero(), dateTime().time())));
}

QString TdbDateTimePicker::dbStringDateTime() const
{
    return QuotedDate(isMySQL(this), DateTimeText(dateTime()));
}

bool TdbDateTimePicker::setDbStringDateTime(const QString &text)
{
    const QDateTime value = records::ParseStoredDateTime(text);
    if (!value.isValid())
        return false;
    setDateTime(value);
    return true;
}

Created BuildTdbDateTimePicker(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbDateTimePicker(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    if (e.has(QStringLiteral("Kind")))
        c->setKind(Text(e, "Kind"));
    const QString format = Text(e, "Format");
    if (!format.isEmpty())
        c->editor()->setDisplayFormat(format);
    c->FFilter = FilterCode(Text(e, "dbFilter"), false);
    // An explicit display format wins over the long or short system format.
    const QString dateFormat = Text(e, "DateFormat");
    if (dateFormat == u"dfLong" && c->FKind != u"dtkTime" && format.isEmpty())
        c->editor()->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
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
    WireEnterExitKeysMouse(c->editor(), c, ctx.router, true, false);
    ApplyShared(c, e, GroupFont | GroupTabOrder | GroupBevels);
    return {c, true};
}

} // namespace controls
