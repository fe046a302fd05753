// The catalog download's file failures on Windows, in the system's words.
#include <windows.h>

#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/file_download.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The platform's text for a code: the internet API's own table first, then the system's;
// trailing blanks, line breaks and the full stop dropped.
std::string MessageText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE |
                FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD length =
      FormatMessageW(flags, GetModuleHandleW(L"wininet.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  return Utf8FromWide(message);
}

SystemError TextError(DWORD code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + MessageText(code));
}

}  // namespace

SystemError DownloadFileError(int code) { return TextError(static_cast<DWORD>(code)); }

}  // namespace halcyra
