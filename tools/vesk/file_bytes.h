#pragma once
// Files are bytes: read and written unchanged. "-" stands for standard input or output.
#include <string>
#include <string_view>

namespace vesktool {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);

// Files the library creates while this lives are readable by their owner only (secret keys).
class OwnerOnlyFiles {
 public:
  OwnerOnlyFiles();
  ~OwnerOnlyFiles();
  OwnerOnlyFiles(const OwnerOnlyFiles&) = delete;
  OwnerOnlyFiles& operator=(const OwnerOnlyFiles&) = delete;

 private:
  unsigned saved_mask_;
};

// Makes an existing file readable and writable by its owner only; a symbolic link is left as it is.
void RestrictToOwner(const std::string& path);

}  // namespace vesktool
