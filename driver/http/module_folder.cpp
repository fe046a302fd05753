#include "driver/http/module_folder.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace halcyra {

std::string OwnModuleFolder() {
  namespace fs = std::filesystem;
  Dl_info info{};
  std::error_code error;
  fs::path module;
  if (dladdr(reinterpret_cast<void*>(&OwnModuleFolder), &info) != 0 && info.dli_fname != nullptr) {
    module = fs::canonical(info.dli_fname, error);
  }
  // Linked into the main program, the loader may only know the name it was started by.
  if (module.empty() || error) module = fs::read_symlink("/proc/self/exe", error);
  if (error || !module.has_parent_path()) return {};
  return module.parent_path().string() + "/";
}

}  // namespace halcyra
