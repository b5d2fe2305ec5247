#pragma once

#include <ctime>
#include <string>

namespace pellory
{

// "Sun, 7 Mar 2027 09:05:01 GMT": English names and no leading zero on the day, whatever
// the process locale says.
std::string httpDate(std::time_t t);

// Local wall-clock time as "hh:mm", the stamp in front of every log line.
std::string clockText(std::time_t t);

} // namespace pellory
