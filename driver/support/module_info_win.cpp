/*
 * Finds the file of the module holding this code by asking the loader who owns the address of a
 * local constant. ModulePath expands that file name to its long form, converts it to UTF-8 and
 * keeps it. The bare file name and the version text both start from the kept path.
 */
#include "driver/support/module_info.h"

#include <windows.h>

#include <stdexcept>
#include <system_error>
#include <vector>

#include "driver/support/version_record.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// An object of this module: the loader tells which module an address belongs to.
const char kModuleAnchor = 0;

// Call it straight after the failed call, before another system call can change the last error.
[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

HMODULE OwnModule() {
  HMODULE module = nullptr;
  // The reference count is left unchanged, so the handle must not be freed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module))
    ThrowLastError("the loader does not know the module of this code");
  return module;
}

// Kept in full: cutting a long path would name another file.
std::wstring LoadedModuleName(HMODULE module) {
  std::vector<wchar_t> path(MAX_PATH + 1);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowLastError("cannot read the module's file name");
    // A cut name fills the whole buffer, so only a shorter length proves it complete. Sizes double
    // from 261 up to 33408, where the loop gives up.
    if (length < path.size()) return std::wstring(path.data(), length);
    if (path.size() >= 32768) throw std::runtime_error("the module's file name is too long");
    path.resize(path.size() * 2);
  }
}

// Short (8.3) names expanded, as the module names itself in logs and registration.
std::wstring LongPath(const std::wstring& path) {
  // This size includes the NUL, while the later length does not. Any failure returns the
  // unexpanded path, which still names the file.
  const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetLongPathNameW(path.c_str(), full.data(), needed);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

}  // namespace

std::string ModulePath() {
  static const std::string path = Utf8FromWide(LongPath(LoadedModuleName(OwnModule())));
  return path;
}

std::string ModuleFileName(bool withoutPath) {
  std::string path = ModulePath();
  // Without a delimiter npos + 1 is 0 and nothing is erased.
  if (withoutPath) path.erase(0, path.find_last_of("\\/") + 1);
  return path;
}

std::string ModuleVersionText() {
  const auto record = ReadVersionRecord(ModulePath());
  return record ? FileVersionString(*record) : std::string();
}

}  // namespace halcyra
