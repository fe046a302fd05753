#pragma once
// The module's date and time formats that the base log's headers and exception reports use, as
// they are at the moment of writing. The module replaces them with its own once it has started.
//
// Patterns: YYYY, YY, MM, M, DD, D (date), HH, H, NN, N, SS, S (time), ZZZ (milliseconds),
// letters in either case; text between quotes ('...' or "...") is copied; any other character
// stands for itself.
#include <string>

#include "driver/log/log_clock.h"

namespace halcyra {

struct LogDateFormats {
  std::string shortDate = "DD.MM.YYYY";
  std::string longDate = "DD.MM.YYYY";
  std::string longTime = "HH:NN:SS";
};

void SetLogDateFormats(const LogDateFormats& formats);
LogDateFormats GetLogDateFormats();

std::string FormatLogDateTime(const std::string& pattern, const LocalDateTime& time);

}  // namespace halcyra
