#include "driver/support/library_file_name.h"

#include <windows.h>

#include <optional>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The name in the ANSI code page, when every character of it has its own byte there.
std::optional<std::string> InAnsiCodePage(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  BOOL lacking = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, &lacking);
  if (size <= 0 || lacking) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, &lacking);
  return out;
}

// The short form of an existing file or folder; empty when the system has none.
std::wstring ShortName(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring out(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), out.data(), size);
  if (length == 0 || length >= size) return {};
  out.resize(length);
  return out;
}

// The file's short form, or, for a file not there yet, its folder's short form and its own name.
std::wstring Shortened(const std::wstring& path) {
  if (std::wstring whole = ShortName(path); !whole.empty()) return whole;
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  const std::wstring folder = ShortName(path.substr(0, slash));
  return folder.empty() ? std::wstring() : folder + path.substr(slash);
}

}  // namespace

std::string LibraryFileName(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  if (auto spelled = InAnsiCodePage(wide)) return *spelled;
  if (auto spelled = InAnsiCodePage(Shortened(wide))) return *spelled;
  std::string lossy(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                            nullptr, 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), lossy.data(),
                      static_cast<int>(lossy.size()), nullptr, nullptr);
  return lossy;
}

}  // namespace halcyra
