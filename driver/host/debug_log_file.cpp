/*
 * Creates the debug log's folder and appends lines to its files through POSIX calls. The folder
 * has to be prepared before a line is appended, because opening creates a missing file but no
 * missing directory.
 */
#include "driver/host/debug_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "driver/host/driver_error.h"
#include "driver/support/folder_access.h"

namespace halcyra {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

void PrepareDebugLogFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DriverError("Не удалось создать папку отладочного лога " + folder + ": " + ec.message());
  if (!IsOpenToAllUsers(folder)) OpenToAllUsers(folder);
}

void AppendDebugLine(const std::string& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " + ErrnoText(errno));
  ssize_t written;
  // Repeats only when a signal interrupted the call before any byte went out; a partial write is
  // not resumed, since its rest could land after another writer's line.
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  // Saved first because close may overwrite errno.
  const int write_error = errno;
  const int closed = ::close(fd);
  if (written != static_cast<ssize_t>(line.size())) {
    throw DriverError("Не удалось записать в файл отладочного лога " + file + ": " +
                      (written < 0 ? ErrnoText(write_error) : std::string("запись не полная")));
  }
  if (closed != 0) throw DriverError("Не удалось закрыть файл отладочного лога " + file + ": " + ErrnoText(errno));
}

}  // namespace halcyra
