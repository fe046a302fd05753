#include "driver/log/log_platform.h"
#include "driver/support/day_file_retention.h"
#include "platform/files/file_write.h"

namespace halcyra {
namespace {

constexpr DayFileNaming kBaseLogDayFiles{"", '-', ".log"};

}  // namespace

bool AppendLogBytes(const std::string& folder, const std::string& name, const std::function<std::string()>& bytes) {
  files::Folder open;
  if (!files::Folder::Open(folder, open)) return false;
  files::File file;
  if (!files::File::OpenForAppend(open, name, files::kSharedFileMode, file)) return false;
  const bool written = static_cast<bool>(file.WriteAll(bytes()));
  if (file.facts().created) RemoveExpiredDayFiles(open, kBaseLogDayFiles, name, LogRetentionDays());
  return written;
}

}  // namespace halcyra
