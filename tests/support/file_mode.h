#pragma once
// The POSIX permission bits of a file, for the Linux tests of modes.
#include <sys/stat.h>

#include <filesystem>

namespace halcyra::test {

// The permission bits of the name itself (a link is not followed).
inline unsigned FileMode(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0xFFFFFFFFu;
  return info.st_mode & 07777;
}

}  // namespace halcyra::test
