/*
 * Does the debug log's file work through the Windows API: the folder is created and opened to all
 * users, then a line is converted from UTF-8 to the system code page and appended with one
 * WriteFile. The folder must exist before the append, which creates a missing file but no
 * directory. Failures detected here become DriverError carrying the system's message text.
 */
#include "driver/host/debug_log_file.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "driver/host/driver_error.h"
#include "driver/support/folder_access.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The system's own text for an error code, without its line break.
std::string SystemText(DWORD error) {
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
  // through the cast pointer, so it has to go back through LocalFree. A code without a system text
  // gives length 0 and ends as "error" plus the number.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : Utf8FromWide(text);
}

// The line in the system's 8-bit code page; characters it lacks become its replacement.
std::string InSystemCodePage(const std::string& utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty()) return {};
  // The first call only measures, the second fills a buffer of exactly that size. The length is
  // passed explicitly, so no terminating null is counted.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

void PrepareDebugLogFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(WideFromUtf8(folder)), ec);
  if (ec) {
    throw DriverError("Не удалось создать папку отладочного лога " + folder + ": " +
                      SystemText(static_cast<DWORD>(ec.value())));
  }
  if (!IsOpenToAllUsers(folder)) OpenToAllUsers(folder);
}

void AppendDebugLine(const std::string& file, const std::string& line) {
  // Append access only: the one write lands at the end, also when another process appends.
  HANDLE handle = CreateFileW(WideFromUtf8(file).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " + SystemText(GetLastError()));
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, so the handle's
  // attributes reveal it; links and directories are refused before anything is written.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(handle);
    throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " +
                      SystemText(ERROR_CANT_ACCESS_FILE));
  }
  const std::string bytes = InSystemCodePage(line);
  DWORD written = 0;
  const BOOL wrote = bytes.empty() || WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Read before CloseHandle, which can replace the thread's last error.
  const DWORD write_error = GetLastError();
  const BOOL closed = CloseHandle(handle);
  if (!wrote || written != bytes.size()) {
    throw DriverError("Не удалось записать в файл отладочного лога " + file + ": " +
                      (!wrote ? SystemText(write_error) : std::string("запись не полная")));
  }
  if (!closed) throw DriverError("Не удалось закрыть файл отладочного лога " + file + ": " + SystemText(GetLastError()));
}

}  // namespace halcyra
