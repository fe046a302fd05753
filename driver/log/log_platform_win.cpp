#include "driver/log/log_platform.h"

#include <windows.h>

#include <vector>

#include "driver/log/base_log.h"
#include "driver/log/log.h"
#include "driver/support/wide_text.h"

namespace halcyra {

namespace {

std::wstring Wide(std::string_view utf8) { return WideFromUtf8(utf8); }

// Characters the code page lacks become its replacement character.
std::string Ansi(std::string_view utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size, nullptr, nullptr);
  return ansi;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// What the handle points at has these attributes (and is no link), else false.
bool Is(HANDLE handle, bool directory) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  return ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory;
}

std::wstring WithoutTrailingDelimiters(const std::string& folder) {
  std::wstring path = Wide(folder);
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(GetCurrentThreadId()); }

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

std::string ExecutablePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return Utf8FromWide(std::wstring_view(path.data(), length));
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

uintptr_t ModuleInstanceOf(const void* anchor) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(anchor), &module)) {
    return 0;
  }
  return reinterpret_cast<uintptr_t>(module);
}

void CreateLogFolder(const std::string& folder) {
  const std::wstring path = WithoutTrailingDelimiters(folder);
  if (path.empty() || CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return;
  // The parents first, then this one; the root and drive stop the climb by failing quietly.
  const size_t parent = path.find_last_of(L"\\/");
  if (parent == std::wstring::npos || parent == 0) return;
  CreateLogFolder(Utf8FromWide(path.substr(0, parent)));
  CreateDirectoryW(path.c_str(), nullptr);
}

void RemoveLogFile(const std::string& path) {
  // Opened as itself, never what a link points to; deleted on close when it is a plain file.
  Handle file(CreateFileW(Wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || !Is(file.get(), false)) return;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

bool AppendToLogFile(const std::string& folder, const std::string& name, const std::function<std::string()>& text) {
  // The file holds the system's 8-bit code page, as the platform's own tools read it.
  return AppendLogBytes(folder, name, [&text] { return Ansi(text()); });
}

}  // namespace halcyra
