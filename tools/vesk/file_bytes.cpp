#include "tools/vesk/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tools/vesk/tool_error.h"

namespace vesktool {

std::string ReadFileBytes(const std::string& path) {
  if (path == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    return std::move(all).str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError("cannot open '" + path + "': " + std::strerror(errno));
  try {
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.bad()) return bytes;
  } catch (const std::exception&) {
    // A folder opens but cannot be read; reported below like any read failure.
  }
  throw ToolError("cannot read '" + path + "': " + std::strerror(errno ? errno : EIO));
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw ToolError("cannot write to standard output");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ToolError("cannot create '" + path + "': " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ToolError("cannot write '" + path + "'");
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

OwnerOnlyFiles::OwnerOnlyFiles() : saved_mask_(umask(077)) {}

OwnerOnlyFiles::~OwnerOnlyFiles() { umask(static_cast<mode_t>(saved_mask_)); }

void RestrictToOwner(const std::string& path) {
  // A link is left alone (the library refuses to write through one): following it would change
  // the mode of whatever file its maker pointed it at.
  if (fchmodat(AT_FDCWD, path.c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0 && errno != EOPNOTSUPP) {
    throw ToolError("cannot make '" + path + "' private: " + std::strerror(errno));
  }
}

}  // namespace vesktool
