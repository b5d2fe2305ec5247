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

namespace controls
{

namespace
{

// The first day an editor offers stands for "no date": it shows blank.
const QDate NoDate(1753, 1, 1);

} // namespace

QString QtDatePattern(QString pattern, bool time)
{
    const pascal::FormatSettings &f = pascal::formatSettings();
    pattern.replace(u'/', f.dateSeparator);
    pattern.replace(u':', f.timeSeparator);
    if (time) {
        pattern.replace(QLatin1String("nn"), QLatin1String("mm"));
        pattern.replace(QLatin1String("n"), QLatin1String("m"));
        pattern.remove(QLatin1String(" ampm"));
    } else {
        pattern.replace(u'm', u'M');
    }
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
            return value;
        }
        const QDate day = QDate::fromString(text, pattern);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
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
        SetCellEditorText(edit, QString());
        return edit;
    }
    default:
        return new QLineEdit(parent);
    }
}

QString CellEditorText(const QWidget *editor)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    if (auto *box = qobject_cast<const QComboBox *>(editor))
        return box->currentText();
    if (auto *edit = qobject_cast<const QDateTimeEdit *>(editor)) {
        const auto kind = GridColumnKind(edit->property("gridColumnKind").toInt());
        const QDateTime value = edit->dateTime();
        if (kind == GridColumnKind::Time)
            return platform::TimeText(QDateTime(DayZero(), value.time()));
        if (value.date() <= NoDate)
            return QString();
        return kind == GridColumnKind::Date ? platform::DateText(value)
                                            : platform::DateTimeText(value);
    }
    return QString();
}

void SetCellEditorText(QWidget *editor, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
    } else if (auto *edit = qobject_cast<QDateTimeEdit *>(editor)) {
        const QDateTime value = text.trimmed().isEmpty() ? QDateTime() : ReadUserDateTime(text);
        const bool time = qobject_cast<QTimeEdit *>(edit) != nullptr;
        if (value.isValid())
            edit->setDateTime(value);
        else if (time)
            edit->setTime(QTime(0, 0));
        else
            edit->setDateTime(QDateTime(NoDate, QTime(0, 0)));
    }
}

} // namespace controls
