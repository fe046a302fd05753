/*
 * Works byte by byte, so a replacement keeps the length: a CR LF pair becomes two spaces, not one.
 */
#include "driver/gateway/control_characters.h"

#include <algorithm>

namespace halcyra {

bool HasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControlCharacter); }

std::string ControlCharactersAsSpaces(std::string_view text) {
  std::string result(text);
  std::replace_if(result.begin(), result.end(), IsControlCharacter, ' ');
  return result;
}

}  // namespace halcyra
