#include "DateText.h"

#include "AForm.h"

namespace controls
{

platform::Runtime *RuntimeOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<const project::TAForm *>(w))
            return &form->runtime();
    return nullptr;
}

QString DateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".000");
}

QString DateOnlyText(const QDate &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

QString CalendarDateText(const QDate &value)
{
    return DateOnlyText(value) + QStringLiteral(" 00:00:00.000");
}

QString QuotedDate(bool isMySQL, const QString &text)
{
    const QChar quote = isMySQL ? u'\'' : u'"';
    return quote + text + quote;
}

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

} // namespace controls
