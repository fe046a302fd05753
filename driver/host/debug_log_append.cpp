#include "driver/host/debug_log_file.h"
#include "driver/host/driver_error.h"
#include "driver/support/day_file_retention.h"
#include "driver/support/file_status.h"
#include "platform/files/file_write.h"

namespace halcyra {
namespace {

constexpr DayFileNaming kDebugDayFiles{"Debug_", '.', ".log"};

std::string ProblemText(const files::Status& status) {
  if (status.problem == files::Problem::NotRegular) return "это не обычный файл";
  return SystemErrorText(status.error);
}

}  // namespace

void AppendDebugBytes(const std::string& file, std::string_view bytes) {
  const files::FolderAndName parts = files::SplitPath(file);
  files::Folder folder;
  files::Status status = files::Folder::Open(parts.folder, folder);
  if (!status) {
    throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " + ProblemText(status));
  }
  files::File opened;
  status = files::File::OpenForAppend(folder, parts.name, files::kSharedFileMode, opened);
  if (!status) {
    throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " + ProblemText(status));
  }
  const bool created = opened.facts().created;
  status = opened.WriteAll(bytes);
  if (status) status = opened.Close();
  if (!status) {
    throw DriverError("Не удалось записать в файл отладочного лога " + file + ": " + ProblemText(status));
  }
  if (created) RemoveExpiredDayFiles(folder, kDebugDayFiles, parts.name, LogRetentionDays());
}

}  // namespace halcyra
