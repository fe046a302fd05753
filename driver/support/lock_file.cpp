#include "driver/support/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halcyra {
namespace {

// Every member of the data folder's group takes the same lock; others have no part in it.
constexpr mode_t kLockFileMode = 0660;

}  // namespace

LockFileHandle OpenLockFile(const std::string& utf8Path, int& error) {
  // Read-only is enough to lock and lets a member open a file another member's umask narrowed.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kLockFileMode);
  if (fd < 0) {
    error = errno;
    return kNoLockFile;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else {
    if (status.st_uid == ::geteuid() && (status.st_mode & 07777) != kLockFileMode) ::fchmod(fd, kLockFileMode);
    error = 0;
    return fd;
  }
  ::close(fd);
  return kNoLockFile;
}

bool TryLockFile(LockFileHandle file, int& error) {
  if (::flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0) {
    error = 0;
    return true;
  }
  error = (errno == EWOULDBLOCK || errno == EINTR) ? 0 : errno;
  return false;
}

void CloseLockFile(LockFileHandle file) { ::close(static_cast<int>(file)); }

}  // namespace halcyra
