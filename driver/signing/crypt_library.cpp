#include "driver/signing/crypt_library.h"

#include <filesystem>

#include "driver/support/module_info.h"
#include "driver/support/path_text.h"

namespace halcyra {

std::string CryptLibraryPath(std::string_view folder) {
  const std::filesystem::path base = folder.empty() ? PathFromUtf8(ModulePath()).parent_path() : PathFromUtf8(folder);
  return Utf8FromPath(base / kCryptLibraryFileName);
}

void LoadCryptLibrary(CryptLibraryHandle& handle, std::string_view folder) {
  handle = SharedModule::Load(CryptLibraryPath(folder));
  if (!handle.IsLoaded()) throw CryptLibraryError(kCryptLibraryNotFoundText);
  // Bound into a local table first, so that a library of the wrong version never replaces the
  // addresses of one still in use.
  VeskEntryPoints table;
  if (!BindVeskEntryPoints(handle, table)) {
    handle.Reset();
    throw CryptLibraryError(kCryptLibraryVersionText);
  }
  PublishVeskEntryPoints(table);
}

void FreeCryptLibrary(CryptLibraryHandle& handle) { handle.Reset(); }

}  // namespace halcyra
