#include "driver/http/module_folder.h"

#include <dlfcn.h>

namespace halcyra {

std::string OwnModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace halcyra
