// The editors of a grid's cells and input line, one kind per column kind: numbers take only
// what reads as a number of the column's kind, dates and times are picked in the user's
// formats, list columns choose from their items.
#include "controls/GridParts.h"

#include "controls/DateText.h"
#include "records/Dialect.h"
#include "runtime/LocaleText.h"

#include <pascal/formatsettings.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <limits>

namespace controls
{

namespace
{

// The first day an editor offers stands for "no date": it shows blank.
const QDate NoDate(1753, 1, 1);

GridColumnKind kindOf(const QDateTimeEdit *edit)
{
    return GridColumnKind(edit->property("gridColumnKind").toInt());
}

// A time editor holds no date to stand for "no time", and midnight is a time: its blank is a
// mark of its own, shown as blank, which the first other time takes away.
void setTimeBlank(QDateTimeEdit *edit, bool blank)
{
    edit->setProperty("blankTime", blank);
    edit->setSpecialValueText(blank ? QStringLiteral(" ") : QString());
}

// A two-digit year lies within fifty years of today, as users of such formats mean it; Qt
// would read it as 19xx.
QDate withCenturyOfToday(const QDate &date, const QString &pattern)
{
    if (!date.isValid() || !pattern.contains(QLatin1String("yy")) ||
        pattern.contains(QLatin1String("yyyy")))
        return date;
    const int thisYear = QDate::currentDate().year();
    int year = thisYear - thisYear % 100 + date.year() % 100;
    if (year > thisYear + 49)
        year -= 100;
    else if (year <= thisYear - 50)
        year += 100;
    return QDate(year, date.month(), date.day());
}

} // namespace

QString QtDatePattern(QString pattern, bool time)
{
    const pascal::FormatSettings &f = pascal::formatSettings();
    if (time) {
        // The morning and afternoon markers: "am/pm" and "a/p" keep their case, "ampm" is the
        // user's own text; Qt's "ap" and "AP" take theirs from the locale.
        pattern.replace(QLatin1String("am/pm"), QLatin1String("ap"));
        pattern.replace(QLatin1String("a/p"), QLatin1String("ap"));
        pattern.replace(QRegularExpression(QStringLiteral("am/pm|a/p|ampm"),
                                           QRegularExpression::CaseInsensitiveOption),
                        QStringLiteral("AP"));
        pattern.replace(QLatin1String("nn"), QLatin1String("mm"));
        pattern.replace(QLatin1String("n"), QLatin1String("m"));
    } else {
        pattern.replace(u'm', u'M');
    }
    pattern.replace(u'/', f.dateSeparator);
    pattern.replace(u':', f.timeSeparator);
    return pattern;
}

QDateTime ReadUserDateTime(const QString &input)
{
    const QString text = input.trimmed();
    const pascal::FormatSettings &f = pascal::formatSettings();
    const QString date = QtDatePattern(f.shortDateFormat, false);
    const QString time = QtDatePattern(f.longTimeFormat, true);
    for (const QString &pattern : {date + u' ' + time, date, time}) {
        const QDateTime value = QDateTime::fromString(text, pattern);
        if (value.isValid()) {
            if (pattern == time)
                return QDateTime(DayZero(), value.time());
            return QDateTime(withCenturyOfToday(value.date(), pattern), value.time());
        }
        const QDate day = QDate::fromString(text, pattern);
        if (day.isValid())
            return QDateTime(withCenturyOfToday(day, pattern), QTime(0, 0));
    }
    return records::ParseStoredDateTime(text);
}

QWidget *CreateCellEditor(const GridColumn &column, QWidget *parent)
{
    const pascal::FormatSettings &f = pascal::formatSettings();
    switch (column.kind) {
    case GridColumnKind::List: {
        auto *box = new QComboBox(parent);
        for (const records::ValueListItem &item : column.items)
            box->addItem(item.text, item.id);
        return box;
    }
    case GridColumnKind::Number: {
        auto *edit = new QLineEdit(parent);
        // A sign, digits and, unless the column holds whole numbers, the decimal separator.
        QString pattern = QStringLiteral("[-+]?\\d*");
        if (!column.integerOnly)
            pattern += QStringLiteral("(") +
                       QRegularExpression::escape(QString(f.decimalSeparator)) +
                       QStringLiteral("\\d*)?");
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        QDateTimeEdit *edit;
        const QString date = QtDatePattern(f.shortDateFormat, false);
        const QString time = QtDatePattern(f.longTimeFormat, true);
        if (column.kind == GridColumnKind::Date) {
            edit = new QDateEdit(parent);
            edit->setDisplayFormat(date);
            edit->setCalendarPopup(true);
        } else if (column.kind == GridColumnKind::Time) {
            edit = new QTimeEdit(parent);
            edit->setDisplayFormat(time);
            // Qt reports the blank's midnight again on Enter: only another time ends it.
            QObject::connect(edit, &QDateTimeEdit::timeChanged, edit, [edit](QTime time) {
                if (edit->property("blankTime").toBool() && time != QTime(0, 0))
                    setTimeBlank(edit, false);
            });
        } else {
            edit = new QDateTimeEdit(parent);
            edit->setDisplayFormat(date + u' ' + time);
            edit->setCalendarPopup(true);
        }
        if (column.kind != GridColumnKind::Time) {
            edit->setMinimumDate(NoDate);
            edit->setSpecialValueText(QStringLiteral(" "));
        }
        edit->setProperty("gridColumnKind", int(column.kind));
        SetCellEditorValue(edit, QVariant());
        return edit;
    }
    default: {
        auto *edit = new QLineEdit(parent);
        // Texts of any length: the line edit would cut them at 32,767 characters.
        edit->setMaxLength(std::numeric_limits<int>::max());
        return edit;
    }
    }
}

QVariant CellEditorValue(const QWidget *editor)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    if (auto *box = qobject_cast<const QComboBox *>(editor))
        return box->currentText();
    if (auto *edit = qobject_cast<const QDateTimeEdit *>(editor)) {
        const QDateTime value = edit->dateTime();
        if (kindOf(edit) == GridColumnKind::Time)
            return edit->property("blankTime").toBool() ? QDateTime()
                                                        : QDateTime(DayZero(), value.time());
        if (value.date() <= NoDate)
            return QDateTime();
        return kindOf(edit) == GridColumnKind::Date ? QDateTime(value.date(), QTime(0, 0))
                                                    : QDateTime(value.date(), value.time());
    }
    return QString();
}

QString CellEditorText(const QWidget *editor)
{
    const QVariant value = CellEditorValue(editor);
    if (value.typeId() != QMetaType::QDateTime)
        return value.toString();
    const QDateTime when = value.toDateTime();
    if (!when.isValid())
        return QString();
    switch (kindOf(qobject_cast<const QDateTimeEdit *>(editor))) {
    case GridColumnKind::Time:
        return platform::TimeText(when);
    case GridColumnKind::Date:
        return platform::DateText(when);
    default:
        return platform::DateTimeText(when);
    }
}

void SetCellEditorValue(QWidget *editor, const QVariant &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(value.toString());
    } else if (auto *edit = qobject_cast<QDateTimeEdit *>(editor)) {
        QDateTime when;
        if (value.typeId() == QMetaType::QDateTime)
            when = value.toDateTime();
        else if (!value.toString().trimmed().isEmpty())
            when = ReadUserDateTime(value.toString());
        if (kindOf(edit) == GridColumnKind::Time) {
            edit->setTime(when.isValid() ? when.time() : QTime(0, 0));
            setTimeBlank(edit, !when.isValid());
        } else {
            edit->setDateTime(when.isValid() ? when : QDateTime(NoDate, QTime(0, 0)));
        }
    }
}

} // namespace controls
