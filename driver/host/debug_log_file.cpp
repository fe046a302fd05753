#include "driver/host/debug_log_file.h"

#include <filesystem>

#include "driver/host/driver_error.h"
#include "driver/support/folder_access.h"
#include "driver/support/path_error_text.h"

namespace halcyra {

void PrepareDebugLogFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DriverError(PathErrorText("Не удалось создать папку отладочного лога", folder, ec.value()));
  if (!IsOpenToGroup(folder)) OpenToGroup(folder);
}

void AppendDebugLine(const files::Folder& folder, const std::string& path, std::string_view name,
                     std::string_view line) {
  AppendDebugBytes(folder, path, name, line);
}

}  // namespace halcyra
