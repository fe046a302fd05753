#pragma once
// The calendar time of the machine's time zone, thread-safe on both platforms.
#include <ctime>

namespace halcyra {

std::tm LocalCalendarTime(std::time_t time);

}  // namespace halcyra
