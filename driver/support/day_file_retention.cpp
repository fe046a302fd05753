#include "driver/support/day_file_retention.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace halcyra {
namespace {

constexpr int kLongestRetention = 36500;

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::chrono::sys_days> DayOf(std::string_view name, const DayFileNaming& naming) {
  constexpr size_t kDateLength = 10;  // yyyy?mm?dd
  if (name.size() != naming.prefix.size() + kDateLength + naming.suffix.size() || !name.starts_with(naming.prefix) ||
      !name.ends_with(naming.suffix)) {
    return std::nullopt;
  }
  const std::string_view date = name.substr(naming.prefix.size(), kDateLength);
  if (date[4] != naming.separator || date[7] != naming.separator) return std::nullopt;
  const auto year = Digits(date.substr(0, 4));
  const auto month = Digits(date.substr(5, 2));
  const auto day = Digits(date.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd);
}

}  // namespace

int LogRetentionDays() {
  const char* value = std::getenv(kLogRetentionVariable);
  if (value == nullptr || *value == '\0' || std::string_view(value).size() > 5) return kDefaultLogRetentionDays;
  const auto days = Digits(value);
  return days && *days >= 1 && *days <= kLongestRetention ? *days : kDefaultLogRetentionDays;
}

void RemoveExpiredDayFiles(const files::Folder& folder, const DayFileNaming& naming, std::string_view newFile,
                           int days) {
  const auto newDay = DayOf(newFile, naming);
  if (!newDay) return;
  const std::chrono::sys_days oldestKept = *newDay - std::chrono::days(days);
  std::vector<std::string> names;
  if (!files::RegularFileNames(folder, names)) return;
  for (const std::string& name : names) {
    if (const auto day = DayOf(name, naming); day && *day < oldestKept) files::RemoveFromFolder(folder, name);
  }
}

}  // namespace halcyra
