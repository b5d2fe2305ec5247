// The date formatting of the script library, offered to the host program so that its own
// displays follow the same patterns and settings.
#include <pascal/formatsettings.h>

#include "lib.h"

#include <QDateTime>

namespace pascal
{

namespace
{
constexpr qint64 DayZeroJulian = 2415019; // 1899-12-30, day zero of date-time values
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    const qint64 days = value.date().toJulianDay() - DayZeroJulian;
    const double fraction = double(value.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before day zero the whole days count down while the time of day still counts up.
    const double dt = days < 0 ? double(days) - fraction : double(days) + fraction;
    try {
        return formatDateTime(pattern, dt);
    } catch (...) {
        return QString();
    }
}

} // namespace pascal
