#include "driver/signing/shared_module.h"

#include <dlfcn.h>

namespace halcyra {

SharedModule SharedModule::Load(const std::string& path) {
  // Bind everything now, so that a broken library fails here rather than at its first call.
  return SharedModule(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* SharedModule::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void SharedModule::Unload(void* handle) { dlclose(handle); }

}  // namespace halcyra
