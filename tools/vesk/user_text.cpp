#include "tools/vesk/user_text.h"

#include <algorithm>

#include "platform/text/ansi_text.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {

std::string UserIdForLibrary(std::string_view utf8) {
  std::string cp1251 = halcyra::ToAnsi(utf8).bytes();
  if (cp1251.empty()) throw UsageError("the user ID is empty");
  if (cp1251.size() > kMaxUserIdChars) {
    throw UsageError("the user ID '" + std::string(utf8) + "' is longer than " + std::to_string(kMaxUserIdChars) +
                     " characters");
  }
  // Key cards end the name at CR or LF, and envelopes keep it in a fixed-width line.
  if (std::any_of(cp1251.begin(), cp1251.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    throw UsageError("the user ID must not contain control characters");
  }
  return cp1251;
}

std::string FromLibraryText(std::string_view cp1251) { return halcyra::FromAnsiBytes(cp1251); }

}  // namespace vesktool
