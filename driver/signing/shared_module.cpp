#include "driver/signing/shared_module.h"

#include <dlfcn.h>

#include <utility>

namespace halcyra {

SharedModule SharedModule::Load(const std::string& path) {
  // Bind everything now, so that a broken library fails here rather than at its first call.
  return SharedModule(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

SharedModule::SharedModule(SharedModule&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedModule& SharedModule::operator=(SharedModule&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void* SharedModule::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void SharedModule::Reset() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace halcyra
