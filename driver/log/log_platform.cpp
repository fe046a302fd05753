/*
 * Answers questions about the running process and does the file work of the log with POSIX calls.
 * Errors come back as an empty string, 0 or false, or are dropped when the folder is made or a
 * file removed, and the later append then shows whether logging works.
 */
#include "driver/log/log_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "driver/log/base_log.h"
#include "driver/log/log.h"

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
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) std::filesystem::remove(path, ec);
}

bool AppendToLogFile(const std::string& folder, const std::string& name, const std::function<std::string()>& text) {
  // A trailing '/' would make the kernel follow a link in the last component after all.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // O_NOFOLLOW refuses a link as the last component. The file is then opened relative to this
  // descriptor, so it lands in the folder checked here even if the path is renamed in between.
  const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  ::close(dir);
  if (fd < 0) return false;
  const std::string bytes = text();
  // O_APPEND: the end is found at each write, also when another process appends to the file.
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that arrives before any byte is written is no failure; the same piece is tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    // A write may take fewer bytes than asked: if 5000 of 8000 went out, the next round starts at
    // 5000 with 3000 left.
    done += static_cast<size_t>(written);
  }
  ::close(fd);
  return ok;
}

}  // namespace halcyra
