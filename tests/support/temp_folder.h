#pragma once
// A fresh folder below the temporary folder, removed with everything in it at scope end, and
// environment variables set for a scope (the sale world's own), and small file helpers.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/sale_world/scoped_environment.h"
#include "tools/sale_world/temporary_folder.h"

namespace halcyra::test {

class TempFolder : public sale_world::TemporaryFolder {
 public:
  TempFolder() : TemporaryFolder("halcyra-support") {}
};

// The whole file, empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content with `bytes`.
inline void WriteFileText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The permission bits of the name itself (a link is not followed).
inline unsigned FileMode(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0xFFFFFFFFu;
  return info.st_mode & 07777;
}

using sale_world::ScopedEnvironment;

}  // namespace halcyra::test
