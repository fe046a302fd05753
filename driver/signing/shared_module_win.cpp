#include "driver/signing/shared_module.h"

#include <windows.h>

#include "driver/support/wide_text.h"

namespace halcyra {

SharedModule SharedModule::Load(const std::string& path) {
  std::wstring wide;
  try {
    wide = WideFromUtf8(path);
  } catch (const std::exception&) {
    return SharedModule();
  }
  // Only a full path is loaded, and what it needs is looked for beside it first. No message
  // box when it or one it needs is missing: the caller reports it.
  DWORD oldMode = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode) != 0;
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (quiet) SetThreadErrorMode(oldMode, nullptr);
  return SharedModule(reinterpret_cast<void*>(module));
}

void* SharedModule::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

void SharedModule::Unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace halcyra
