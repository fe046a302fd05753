/*
 * Converts in two passes: the first call asks for the length, the second fills a string of exactly
 * that size. Lengths are passed explicitly, so no terminator is needed or counted.
 */
#include "platform/files/wide_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace halcyra {
namespace {

int CheckedLength(size_t length) {
  // An unchecked cast to int could come out as -1, which the API takes to mean NUL-terminated
  // input.
  if (length > static_cast<size_t>(INT_MAX)) throw std::length_error("text too long for the system's conversion");
  return static_cast<int>(length);
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  // The API fails on length 0, so empty text returns before reaching it.
  if (utf8.empty()) return {};
  const int length = CheckedLength(utf8.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (needed <= 0) throw std::runtime_error("cannot convert UTF-8 text to UTF-16");
  // The bytes D0 96 need one wchar_t, a valid four-byte sequence two.
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = CheckedLength(wide.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) throw std::runtime_error("cannot convert UTF-16 text to UTF-8");
  std::string utf8(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace halcyra
