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
std::string InSystemCodePage(std::string_view utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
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
  if (!IsOpenToGroup(folder)) OpenToGroup(folder);
}

void AppendDebugLine(const files::Folder& folder, const std::string& path, std::string_view name,
                     std::string_view line) {
  AppendDebugBytes(folder, path, name, InSystemCodePage(line));
}

}  // namespace halcyra
