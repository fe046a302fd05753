/*
 * Answers the same questions through the Windows API. Text is UTF-8 at the interface and UTF-16 in
 * the system calls, so names and values pass through Wide on the way in and Utf8 on the way out,
 * while paths go to the calls in their native wide form.
 */
#include "tests/support/platform_fixture.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace halcyra::test {

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. With an explicit length no terminator is
  // counted, so the string has exactly the converted size.
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  return wide;
}

// `wide` in code page `page` (UTF-8, or the ANSI code page the logs write).
std::string Narrow(const std::wstring& wide, UINT page) {
  if (wide.empty()) return {};
  const int bytes =
      WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  // Sized in bytes of the target page, which can differ from the number of wide characters.
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

std::string Utf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }

}  // namespace

fs::path MakeTempFolder() {
  LARGE_INTEGER tag{};
  QueryPerformanceCounter(&tag);
  // CreateDirectoryW fails on a name already taken, so a returned folder is new. Each further try
  // adds one to the counter value, up to 100 names.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = fs::temp_directory_path() / ("halcyra-support-" + std::to_string(GetCurrentProcessId()) +
                                                       "-" + std::to_string(tag.QuadPart + attempt));
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

std::optional<std::string> VariableValue(const std::string& name) {
  // Large enough for the longest value Windows allows, so no second call with a bigger buffer is
  // needed.
  std::vector<wchar_t> value(32768);
  const DWORD length = GetEnvironmentVariableW(Wide(name).c_str(), value.data(), static_cast<DWORD>(value.size()));
  // A length of 0 can also mean a variable set to empty text; the error code tells the two apart.
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return Utf8(std::wstring(value.data(), length));
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // A null value removes the variable. The temporary wide strings live until the call has
  // returned.
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

bool MakeSymbolicLink(const fs::path& target, const fs::path& at) {
  // The attributes are those of the link itself, so a link to a missing target still counts as
  // made.
  return CreateSymbolicLinkW(at.c_str(), target.c_str(), 0) != 0 &&
         GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeHardLink(const fs::path& target, const fs::path& at) {
  return CreateHardLinkW(at.c_str(), target.c_str(), nullptr) != 0;
}

int MissingFolderError() { return ERROR_PATH_NOT_FOUND; }

SystemNames ProcessSystemNames() {
  SystemNames names;
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Goes in as the buffer's size, terminator included, and is overwritten by the call, hence set
  // anew before the next one.
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(computer, &length)) names.computer = Utf8(computer);
  wchar_t user[257] = {};
  length = 257;
  if (GetUserNameW(user, &length)) names.user = Utf8(user);
  DWORD session = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &session)) names.session = session;
  return names;
}

std::string ExecutablePath() {
  wchar_t path[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  return Utf8(path);
}

uint32_t ProcessId() { return GetCurrentProcessId(); }

std::string NativePath(const std::string& utf8) {
  std::string native = utf8;
  for (char& c : native)
    if (c == '/') c = '\\';
  return native;
}

// Characters the ANSI page lacks come out as a substitute, so the result may not convert back.
std::string InSystemCodePage(const std::string& utf8) { return Narrow(Wide(utf8), CP_ACP); }

}  // namespace halcyra::test
