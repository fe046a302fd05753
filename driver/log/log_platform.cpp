#include "driver/log/log_platform.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "driver/log/base_log.h"
#include "driver/log/log.h"
#include "platform/files/file_handles.h"

namespace halcyra {

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

std::string ExecutablePath() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

uintptr_t ModuleInstanceOf(const void* anchor) {
  Dl_info info{};
  if (::dladdr(anchor, &info) == 0) return 0;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

void CreateLogFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
}

void RemoveLogFile(const std::string& path) {
  const files::FolderAndName parts = files::SplitPath(path);
  files::Folder folder;
  std::vector<std::string> names;
  if (!files::Folder::Open(parts.folder, folder) || !files::RegularFileNames(folder, names)) return;
  for (const std::string& name : names) {
    if (name == parts.name) files::RemoveFromFolder(folder, name);
  }
}

bool AppendToLogFile(const std::string& folder, const std::string& name, const std::function<std::string()>& text) {
  return AppendLogBytes(folder, name, [&text] { return text(); });
}

}  // namespace halcyra
