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

// The file's path for a message, made only when one is needed.
std::string FilePath(const std::string& path, std::string_view name) { return std::string(path).append(name); }

}  // namespace

void OpenDebugLogFolder(const std::string& path, files::Folder& folder) {
  if (const files::Status status = files::Folder::Open(path, folder); !status) {
    throw DriverError("Не удалось открыть папку отладочного лога " + path + ": " + ProblemText(status));
  }
}

void AppendDebugBytes(const files::Folder& folder, const std::string& path, std::string_view name,
                      std::string_view bytes) {
  files::File opened;
  files::Status status = files::File::OpenForAppend(folder, name, files::kSharedFileMode, opened);
  if (!status) {
    throw DriverError("Не удалось открыть файл отладочного лога " + FilePath(path, name) + ": " + ProblemText(status));
  }
  const bool created = opened.facts().created;
  status = opened.WriteAll(bytes);
  if (status) status = opened.Close();
  if (!status) {
    throw DriverError("Не удалось записать в файл отладочного лога " + FilePath(path, name) + ": " +
                      ProblemText(status));
  }
  if (created) RemoveExpiredDayFiles(folder, kDebugDayFiles, name, LogRetentionDays());
}

}  // namespace halcyra
