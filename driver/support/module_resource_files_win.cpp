#include "driver/support/module_resources.h"

#include <windows.h>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The manual and its pictures; anything larger is not a resource of ours.
constexpr DWORD kMaxResourceSize = 64u << 20;

const char kModuleAnchor = 0;

// Raw-data resources are looked up by name only: a name starting with '#' would be taken for a
// number, and one with a NUL would be cut short and name another resource.
bool UsableName(std::string_view name) {
  return !name.empty() && name.front() != '#' && name.find('\0') == std::string_view::npos;
}

std::optional<std::vector<uint8_t>> FindRawData(HMODULE module, std::string_view name) {
  if (!UsableName(name)) return std::nullopt;
  std::wstring wide;
  try {
    wide = WideFromUtf8(name);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Resource names are compared without regard to letter case by the system itself.
  HRSRC found = FindResourceW(module, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::nullopt;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr || size > kMaxResourceSize) return std::nullopt;
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadModuleResource(const std::string& moduleFile, std::string_view name) {
  if (!UsableName(name)) return std::nullopt;
  std::wstring path;
  try {
    path = WideFromUtf8(moduleFile);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Mapped as data only: none of the file's code runs, nothing it needs is loaded.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return std::nullopt;
  auto bytes = FindRawData(module, name);
  FreeLibrary(module);
  return bytes;
}

std::optional<std::vector<uint8_t>> OwnModuleResource(std::string_view name) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module))
    return std::nullopt;
  return FindRawData(module, name);
}

}  // namespace halcyra
