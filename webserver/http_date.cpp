/*
 * Formats a time_t as an HTTP date in GMT with fixed English day and month names, and as a local
 * "hh:mm" stamp for log lines. The reentrant gmtime_r and localtime_r fill a local tm, so no
 * shared static result is involved.
 */
#include "http_date.h"

#include <cstdio>

namespace pellory
{

namespace
{
constexpr const char *WeekDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char *Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string httpDate(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // The modulo keeps both name lookups inside their arrays.
    int n = std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d GMT",
                          WeekDays[tm.tm_wday % 7], tm.tm_mday, Months[tm.tm_mon % 12],
                          tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string clockText(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

} // namespace pellory
