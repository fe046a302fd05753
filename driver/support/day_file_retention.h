#pragma once
// Day files of a log (one file per calendar day, the day in its name) are kept for a retention
// period: when a new day's file begins, the files of days more than that many days before it
// go. Logs hold customers' accounts and signed requests; nothing keeps them for ever.
#include <string_view>

#include "platform/files/file_handles.h"

namespace halcyra {

inline constexpr const char* kLogRetentionVariable = "HALCYRA_LOG_RETENTION_DAYS";
inline constexpr int kDefaultLogRetentionDays = 90;

// $HALCYRA_LOG_RETENTION_DAYS when it is a whole number of days from 1 to 36500, else 90.
int LogRetentionDays();

// A day file's name: prefix, four-digit year, month and day (two digits each) joined by
// `separator`, suffix: "Debug_2026.03.05.log", "2026-03-05.log".
struct DayFileNaming {
  std::string_view prefix;
  char separator;
  std::string_view suffix;
};

// Removes the regular files of `folder` that `naming` names with a day more than `days` days
// before the day of `newFile` (itself such a name). Failures are left alone: the next new
// day tries again.
void RemoveExpiredDayFiles(const files::Folder& folder, const DayFileNaming& naming, std::string_view newFile,
                           int days);

}  // namespace halcyra
