/*
 * Cuts a value down by a mask and rearranges it by a format. Both functions first split the value
 * into views of single UTF-8 characters, so mask places and placeholder numbers mean characters
 * even where a letter takes two bytes. Bad placeholders end in FieldFormatError.
 */
#include "driver/catalog/param_format.h"

#include <vector>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"

namespace halcyra {
namespace {

// Length of the UTF-8 sequence starting at `pos`; a malformed byte counts as one character.
size_t CharLength(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text counts as one byte, so the caller never steps past
  // the end.
  if (length > text.size() - pos) return 1;
  for (size_t i = 1; i < length; ++i) {
    // Continuation bytes have the top bits 10; 0xD0 followed by "A" counts as one byte, leaving
    // "A" a character of its own.
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitChars(std::string_view text) {
  std::vector<std::string_view> chars;
  chars.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t length = CharLength(text, pos);
    chars.push_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

// The 1-based position a placeholder names, checked against the value's length.
size_t PlaceholderPosition(std::string_view index, size_t valueLength) {
  int32_t position = 0;
  try {
    position = StrToInt(index);
  } catch (const ConvertError& e) {
    throw FieldFormatError(e.what());
  }
  // "[0]" and any placeholder on an empty value fail here, which keeps the caller's subtraction of
  // 1 in range.
  if (position < 1 || static_cast<size_t>(position) > valueLength) {
    throw FieldFormatError("Position " + std::to_string(position) + " is outside the value of " +
                           std::to_string(valueLength) + " characters");
  }
  return static_cast<size_t>(position);
}

}  // namespace

std::string ApplyMask(std::string_view value, std::string_view mask) {
  std::vector<std::string_view> valueChars = SplitChars(value);
  std::vector<std::string_view> maskChars = SplitChars(mask);
  std::string result;
  for (size_t i = 0; i < maskChars.size() && i < valueChars.size(); ++i) {
    // With mask "XX-XX", "12-3" gives "123": the character under "-" is dropped and the last "X"
    // has none to take.
    if (maskChars[i] == "X" || maskChars[i] == "*") result += valueChars[i];
  }
  return result;
}

std::string ApplyFormat(std::string_view value, std::string_view format) {
  std::vector<std::string_view> valueChars = SplitChars(value);
  std::string result;
  std::string index;
  bool inPlaceholder = false;
  // "[" and "]" never occur inside a multi-byte UTF-8 sequence, so the format is walked by bytes.
  for (char c : format) {
    if (!inPlaceholder) {
      if (c == '[') {
        inPlaceholder = true;
        index.clear();
      } else {
        result += c;
      }
    } else if (c == ']') {
      inPlaceholder = false;
      result += valueChars[PlaceholderPosition(index, valueChars.size()) - 1];
    } else {
      // A "[" in here joins the index, which then fails as a number.
      index += c;
    }
  }
  return result;
}

}  // namespace halcyra
