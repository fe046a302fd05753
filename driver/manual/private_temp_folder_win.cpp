#include <windows.h>

#include <system_error>
#include <vector>

#include "driver/manual/private_temp_folder.h"
#include "driver/support/path_text.h"
#include "platform/automation/guid.h"
#include "platform/files/wide_text.h"

namespace halcyra {
namespace {

[[noreturn]] void ThrowLastError(const std::wstring& what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                          "Cannot create " + Utf8FromWide(what));
}

// The temporary folder as the system names it, short 8.3 components made long.
std::wstring LongTempPath() {
  std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  if (length == 0 || length >= path.size()) ThrowLastError(L"%TEMP%");
  std::vector<wchar_t> full(32768, L'\0');
  length = GetLongPathNameW(path.data(), full.data(), static_cast<DWORD>(full.size()));
  if (length == 0 || length >= full.size()) return path.data();
  return full.data();
}

}  // namespace

// The user's temporary folder is the user's alone: the new folder inherits its access list.
std::filesystem::path CreatePrivateTempFolder() {
  std::wstring folder = LongTempPath();
  if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
  folder += WideFromUtf8(automation::Guid::Generate().ToString());
  if (!CreateDirectoryW(folder.c_str(), nullptr)) ThrowLastError(folder);
  return std::filesystem::path(folder);
}

}  // namespace halcyra
