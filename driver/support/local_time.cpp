/*
 * Converts a time to local calendar fields in the call's own storage.
 */
#include "local_time.h"

namespace halcyra {

std::tm LocalCalendarTime(std::time_t time) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  return local;
}

}  // namespace halcyra
