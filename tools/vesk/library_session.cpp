/*
 * Ties libvesk's start and stop, and the closing of keys, to object lifetimes, and turns negative
 * results into exceptions.
 */
#include "tools/vesk/library_session.h"

#include <cstring>
#include <string>

#include "tools/vesk/tool_error.h"

namespace vesktool {

LibrarySession::LibrarySession() { Check(Crypt_Initialize(), "starting libvesk"); }

LibrarySession::~LibrarySession() { Crypt_Done(); }

int Check(int result, std::string_view doing) {
  if (result < 0) throw LibraryError(result, std::string(doing));
  return result;
}

int KeyHandle::Adopt(int result, std::string_view doing) {
  // Must come before Check, which throws on the same condition.
  if (result < 0) Forget();
  return Check(result, doing);
}

void KeyHandle::Forget() { explicit_bzero(&handle_, sizeof handle_); }

void KeyHandle::Close() {
  if (handle_.kind != CRYPT_KEY_EMPTY) Crypt_CloseKey(&handle_);
  // Marks the handle empty, so a second Close does nothing.
  Forget();
}

}  // namespace vesktool
