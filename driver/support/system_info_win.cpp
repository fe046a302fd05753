/*
 * Answers the same three questions as the POSIX side through the Windows API, converting wide
 * results to UTF-8. The computer name is cached after its first successful read and throws on
 * failure. The account name falls back to the text of its security identifier, and the session to
 * kUnknownSession.
 */
#include "driver/support/system_info.h"

#include <windows.h>
#include <sddl.h>

#include <system_error>
#include <vector>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

std::string ReadComputerName() {
  wchar_t name[262] = {};
  DWORD length = 261;
  if (!GetComputerNameW(name, &length))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot read the computer name");
  // On success length excludes the closing NUL, so the view covers exactly the name.
  return Utf8FromWide(std::wstring_view(name, length));
}

// The account's security identifier as text, for an account the system cannot name.
std::string UserSidText() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // Called without a buffer, this is expected to fail and only reports the size needed; a size
  // left at 0 makes known false below.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  wchar_t* text = nullptr;
  // The Sid pointer leads into the user buffer, which must therefore live until the conversion is
  // done.
  if (!known || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) return {};
  std::string sid = Utf8FromWide(text);
  // The system allocated this text and expects it back through LocalFree.
  LocalFree(text);
  return sid;
}

}  // namespace

std::string ComputerName() {
  // A throw leaves the static uninitialised, so a later call reads again.
  static const std::string name = ReadComputerName();
  return name;
}

std::string UserName() {
  std::vector<wchar_t> name(257);
  for (;;) {
    // The call overwrites length, so it is set to the real capacity on each round.
    DWORD length = static_cast<DWORD>(name.size());
    if (GetUserNameW(name.data(), &length)) return Utf8FromWide(std::wstring(name.data()));
    // A retry needs a size that really grew: 300 reported for 257 elements resizes and loops,
    // while 257 or 40000 ends with the identifier, so the loop cannot spin.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= name.size() || length > 32768) return UserSidText();
    name.resize(length);
  }
}

uint32_t SessionNumber() {
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return kUnknownSession;
  return session;
}

}  // namespace halcyra
