// Process-wide settings used to format and parse numbers and dates, like Delphi's
// FormatSettings. The default comes from the system locale; tests set fixed values.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pascal
{

struct FormatSettings {
    QChar decimalSeparator = '.';
    QChar thousandSeparator = ',';
    QChar dateSeparator = '/';
    QChar timeSeparator = ':';
    QString shortDateFormat = QStringLiteral("m/d/yyyy");
    QString longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString shortTimeFormat = QStringLiteral("h:nn");
    QString longTimeFormat = QStringLiteral("h:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames, longMonthNames; // 12 each
    QStringList shortDayNames, longDayNames;     // 7 each, Sunday first
    // The locale (a name such as "ru_RU") whose collation orders text for the locale-aware
    // comparisons (AnsiCompareText, TStringList sorting); empty: a language-neutral order.
    QString collation;

    // Fixed English settings (US order of date parts), independent of the machine.
    static FormatSettings invariant();
    // Settings taken from the system locale.
    static FormatSettings fromSystemLocale();
};

const FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &settings);

// A date-time after a FormatDateTime pattern of the script library, with the settings above;
// the empty text for an invalid value or one outside the years 1 to 9999.
QString formatDateTime(const QString &pattern, const QDateTime &value);

} // namespace pascal
