/*
 * Reduces a customer's value to its significant characters by a mask, and rearranges a value by a
 * format with numbered placeholders. Both work on UTF-8 characters, not bytes, so a Cyrillic
 * letter takes one place in a mask and one number in a format. MaskedValue accepts a value typed
 * with the mask's decoration or without it, and reports anything else as nullopt. ApplyFormat
 * reports a bad placeholder by throwing FieldFormatError.
 */
#include "driver/catalog/param_format.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"

namespace halcyra {
namespace {

// Length of the UTF-8 sequence starting at `pos`; a malformed byte counts as one character.
size_t CharLength(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text counts as a single byte, which also keeps the loop
  // below within bounds.
  if (length > text.size() - pos) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The pieces are views into `text`, which must outlive them. The byte count reserved is an upper
// limit on the number of characters.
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

bool IsPosition(std::string_view maskChar) { return maskChar == "X" || maskChar == "*"; }

// Multi-byte characters fail the size test, so a Cyrillic letter in a mask counts as a mark.
bool IsAsciiAlnum(std::string_view c) {
  return c.size() == 1 &&
         ((c[0] >= '0' && c[0] <= '9') || (c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z'));
}

// Every decoration character of the mask stands at its place in the value.
bool LaidOutAsMask(const std::vector<std::string_view>& value, const std::vector<std::string_view>& mask) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!IsPosition(mask[i]) && (i >= value.size() || value[i] != mask[i])) return false;
  }
  return true;
}

// As many characters as the mask has positions, none of them one of the mask's marks.
bool OnlySignificant(const std::vector<std::string_view>& value, const std::vector<std::string_view>& mask) {
  const auto positions = static_cast<size_t>(std::count_if(mask.begin(), mask.end(), IsPosition));
  if (value.size() != positions) return false;
  std::vector<std::string_view> marks;
  // Letters and digits of the mask are not marks, as they may well occur in the value: with the
  // mask "+7(XXX)XX" the bare value "97712" is accepted despite its sevens.
  std::copy_if(mask.begin(), mask.end(), std::back_inserter(marks),
               [](std::string_view c) { return !IsPosition(c) && !IsAsciiAlnum(c); });
  // binary_search below needs the marks sorted.
  std::sort(marks.begin(), marks.end());
  return std::none_of(value.begin(), value.end(),
                      [&](std::string_view c) { return std::binary_search(marks.begin(), marks.end(), c); });
}

// The 1-based position a placeholder names, checked against the value's length.
size_t PlaceholderPosition(std::string_view index, size_t valueLength) {
  int32_t position = 0;
  try {
    position = StrToInt(index);
  } catch (const ConvertError& e) {
    // Rethrown as the format's own error, so a placeholder such as "[]" or "[a]" fails with the
    // same type as one out of range.
    throw FieldFormatError(e.what());
  }
  // The test for less than 1 comes first, so a negative number never reaches the cast, where it
  // would turn into a huge one.
  if (position < 1 || static_cast<size_t>(position) > valueLength) {
    throw FieldFormatError("Position " + std::to_string(position) + " is outside the value of " +
                           std::to_string(valueLength) + " characters");
  }
  return static_cast<size_t>(position);
}

}  // namespace

// Walks value and mask in step and stops at the shorter: "+7(912)" with "+7(XXX)" gives "912".
std::string ApplyMask(std::string_view value, std::string_view mask) {
  std::vector<std::string_view> valueChars = SplitChars(value);
  std::vector<std::string_view> maskChars = SplitChars(mask);
  std::string result;
  for (size_t i = 0; i < maskChars.size() && i < valueChars.size(); ++i) {
    if (IsPosition(maskChars[i])) result += valueChars[i];
  }
  return result;
}

// With the mask "XX-XX", "12-34" is laid out as the mask and gives "1234"; "1234" has no dash in
// third place but fills the four positions, so it is returned unchanged; "123" fits neither way.
// An empty value is no mismatch and stays empty.
std::optional<std::string> MaskedValue(std::string_view value, std::string_view mask) {
  if (value.empty()) return std::string();
  const std::vector<std::string_view> valueChars = SplitChars(value);
  const std::vector<std::string_view> maskChars = SplitChars(mask);
  if (LaidOutAsMask(valueChars, maskChars)) return ApplyMask(value, mask);
  if (OnlySignificant(valueChars, maskChars)) return std::string(value);
  return std::nullopt;
}

// Text outside brackets is copied as it stands, and characters may be repeated or left out:
// "[1][2]-[3]" on "912" gives "91-2".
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
      // The position is checked, and the exception thrown, before the vector is indexed;
      // subtracting 1 turns it into an index.
      result += valueChars[PlaceholderPosition(index, valueChars.size()) - 1];
    } else {
      index += c;
    }
  }
  return result;
}

}  // namespace halcyra
