#pragma once
// Control characters in texts that cross into a signed message or back to the host. A line
// break in a value would add fields to the message; the host shows reply texts as they are.
#include <string>
#include <string_view>

namespace halcyra {

// A byte below 0x20 or 0x7F (DEL). UTF-8 and CP1251 bytes from 0x80 up are text.
constexpr bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool HasControlCharacter(std::string_view text);

// The text with every control character replaced by a space.
std::string ControlCharactersAsSpaces(std::string_view text);

}  // namespace halcyra
