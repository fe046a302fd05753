#include "driver/support/module_info.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "driver/support/version_record.h"

namespace halcyra {
namespace {

// An object of this module: the dynamic loader tells which module an address belongs to.
const char kModuleAnchor = 0;

std::string LoadedModuleName() {
  Dl_info info{};
  link_map* module = nullptr;
  if (::dladdr1(&kModuleAnchor, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || module == nullptr)
    throw std::runtime_error("the dynamic loader does not know the module of this code");
  // The main program has no name in the loader's list; the kernel knows its file.
  if (module->l_name == nullptr || module->l_name[0] == '\0') return "/proc/self/exe";
  return module->l_name;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) throw std::system_error(errno, std::generic_category(), "cannot resolve the module path " + path);
  return resolved.get();
}

}  // namespace

std::string ModulePath() {
  // Kept in full: cutting a long path would name another file.
  static const std::string path = RealPath(LoadedModuleName());
  return path;
}

std::string ModuleFileName(bool withoutPath) {
  std::string path = ModulePath();
  if (withoutPath) path.erase(0, path.rfind('/') + 1);
  return path;
}

std::string ModuleVersionText() {
  const auto record = ReadVersionRecord(ModulePath());
  return record ? FileVersionString(*record) : std::string();
}

}  // namespace halcyra
