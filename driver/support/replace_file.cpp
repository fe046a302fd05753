/*
 * Writes the bytes to a new file beside the target, then renames it over the target, so the name
 * never shows half-written content. ReplaceFileContents creates, writes, closes and renames in
 * that order, and reports the step that failed with its errno. Once the temporary file exists, a
 * failed step also removes it.
 */
#include "driver/support/replace_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace halcyra {
namespace {

std::string TemporaryName(const std::string& path) {
  uint64_t tag = 0;
  if (getrandom(&tag, sizeof tag, 0) != static_cast<ssize_t>(sizeof tag)) tag ^= static_cast<uint64_t>(getpid());
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(tag));
  return path + suffix;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

ReplaceFileResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable) {
  using Step = ReplaceFileResult::Step;
  std::string temporary;
  int fd = -1;
  // O_EXCL never opens an existing name, a planted link included.
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 16)) return {Step::Create, errno};
  }
  auto fail = [&](Step step) {
    // Saved first, since close and unlink may overwrite errno.
    int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return ReplaceFileResult{step, error};
  };
  if (!WriteAll(fd, bytes) || (durable && ::fsync(fd) != 0)) return fail(Step::Write);
  int closed = ::close(fd);
  // Keeps `fail` from closing the descriptor twice, when its number may already belong to another
  // file.
  fd = -1;
  if (closed != 0) return fail(Step::Write);
  // rename replaces a link at the name itself, never what it points to.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(Step::Rename);
  return {};
}

}  // namespace halcyra
