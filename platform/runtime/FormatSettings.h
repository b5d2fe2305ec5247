#pragma once

#include <QChar>
#include <QString>

namespace platform {

// How the user writes numbers, dates and times: one object for the whole process, taken from
// the system locale at start and changeable in one place (tests set it explicitly).
struct FormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Patterns in the program's own notation: yyyy mm dd for dates, hh nn ss for times.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");

    // The settings of the system locale.
    static FormatSettings fromSystemLocale();
};

} // namespace platform
