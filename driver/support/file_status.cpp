#include "driver/support/file_status.h"

#include "driver/support/errno_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halcyra {
namespace {

// Nanoseconds since the epoch, so that two changes within the same second can still differ.
int64_t Ticks(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; }

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

}  // namespace

std::optional<FileStatus> NameStatus(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  FileStatus status;
  status.kind = KindOf(info.st_mode);
  status.readOnly = (info.st_mode & S_IWUSR) == 0;
  status.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<int64_t>(info.st_size), Ticks(info.st_mtim), Ticks(info.st_ctim)};
  return status;
}

bool IsPlainFile(const std::string& path) {
  const auto status = NameStatus(path);
  return status && status->kind == FileKind::Regular;
}

// The platform's read-only attribute is the owner's write permission here.
int MakeWritable(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno;
  // chmod follows links, so a link is turned away here along with folders and devices.
  if (!S_ISREG(info.st_mode)) return EINVAL;
  // Only the owner's write bit is added and the other mode bits stay: 0444 becomes 0644. A file
  // that already has the bit is not touched.
  if ((info.st_mode & S_IWUSR) == 0 && ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) return errno;
  return 0;
}

int RemoveName(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

std::string SystemErrorText(int code) { return ErrnoText(code); }

}  // namespace halcyra
