/*
 * Opens and reads files through bare POSIX descriptors, which the object owns and closes.
 */
#include "libvesk/src/keys/input_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vesk {

InputFile InputFile::Open(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw VeskError(CRYPT_ERR_FILE_NOT_FOUND);
  return InputFile(descriptor);
}

InputFile InputFile::OpenIfPresent(const char* path, int failureCode) {
  // O_NOFOLLOW makes the open of a symbolic link fail, and O_NONBLOCK keeps it from waiting on a
  // FIFO without a writer.
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0 && errno != ENOENT) throw VeskError(failureCode);
  // For an absent file the descriptor is -1, which is kNoFile.
  return InputFile(descriptor);
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

size_t InputFile::Read(char* buffer, size_t limit) {
  if (descriptor_ < 0) return 0;
  size_t total = 0;
  // One read may return less than was asked for, so only 0 means the end.
  while (total < limit) {
    const ssize_t got = read(descriptor_, buffer + total, limit - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw VeskError(CRYPT_ERR_FILE_READ);
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return total;
}

}  // namespace vesk
