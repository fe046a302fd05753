#pragma once
// A temporary "driver folder" holding a copy of some library under the signing library's name.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "driver/signing/crypt_library.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {

class LibraryFolder {
 public:
  // Empty folder when `library` is empty.
  explicit LibraryFolder(const std::string& library = {}) {
    if (!library.empty()) std::filesystem::copy_file(library, LibraryPath());
  }
  std::string Folder() const { return folder_.path().string(); }
  std::string LibraryPath() const { return (folder_.path() / kCryptLibraryFileName).string(); }

  // Whether the copy is still mapped into the process.
  bool IsMapped() const {
    void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
  }

 private:
  TempFolder folder_;
};

}  // namespace halcyra::test
