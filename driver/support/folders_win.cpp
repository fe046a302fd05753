#include "driver/support/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace fs = std::filesystem;
namespace {

// Returned text ends at the first NUL the system left in the buffer.
std::wstring UpToNul(const wchar_t* text) { return std::wstring(text); }

std::wstring EnvironmentValue(const wchar_t* name) {
  std::vector<wchar_t> value(256);
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    // On success the length excludes the NUL, but for a short buffer it includes it. A value of
    // 300 characters first returns 301, then fits on the second pass; the loop also covers a value
    // that grows in between.
    if (length < value.size()) return UpToNul(value.data());
    value.resize(length);
  }
}

std::wstring WithTrailingDelimiter(std::wstring path) {
  // Either delimiter counts: "D:/data/" stays as it is, "D:\data" gains a backslash.
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  return path;
}

std::wstring TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "cannot read the temporary folder");
  return UpToNul(buffer);
}

std::wstring ShellFolder(int csidl, bool forceFolder) {
  wchar_t buffer[MAX_PATH + 1] = {};
  // With the create flag the shell makes a missing folder itself, so GetFolder calls
  // create_directories only for the override.
  const HRESULT result =
      SHGetFolderPathW(nullptr, csidl | (forceFolder ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, buffer);
  if (FAILED(result))
    throw std::runtime_error("shell folder id " + std::to_string(csidl) + " is not available (error " +
                             std::to_string(static_cast<unsigned long>(result)) + ")");
  return UpToNul(buffer);
}

// The data root of tests and special installations replaces the common application data folder.
std::wstring DataRootOverride() {
  const std::wstring root = EnvironmentValue(WideFromUtf8(kDataRootVariable).c_str());
  if (root.empty()) return {};
  // A relative root is resolved against the current directory at the time of each call.
  return fs::absolute(fs::path(root)).wstring();
}

}  // namespace

std::string DataRootSetting() { return Utf8FromWide(EnvironmentValue(WideFromUtf8(kDataRootVariable).c_str())); }

bool IsDataRootSetting(std::string_view root) { return DataRootSetting() == root; }

std::string GetFolder(int csidl, bool forceFolder) {
  std::wstring path;
  // The second condition also assigns `path`; an empty override leads on to the shell branch,
  // which fills it instead.
  if (csidl == kFolderTemp) {
    path = TemporaryFolder();
  } else if (csidl == kFolderCommonAppData && !(path = DataRootOverride()).empty()) {
    if (forceFolder) fs::create_directories(fs::path(path));
  } else {
    path = ShellFolder(csidl, forceFolder);
  }
  return Utf8FromWide(WithTrailingDelimiter(path));
}

std::string CommonAppDataFolder() { return GetFolder(kFolderCommonAppData, true); }

std::string EquipmentSubfolder(const std::string& subpath) {
  const fs::path folder = fs::path(WideFromUtf8(CommonAppDataFolder())) / fs::path(WideFromUtf8(subpath));
  fs::create_directories(folder);
  const std::string text = Utf8FromWide(folder.wstring());
  try {
    OpenToGroup(text);
  } catch (const std::system_error&) {
    // A folder we may use but not share still serves this process.
  }
  return text;
}

std::string BaseLogFolder() {
  return Utf8FromWide(WithTrailingDelimiter(WideFromUtf8(EquipmentSubfolder("OktalEquipment\\LOGs"))));
}

}  // namespace halcyra
