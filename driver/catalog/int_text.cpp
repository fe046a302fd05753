/*
 * Converts between decimal texts and 32-bit integers, singly or in comma-separated lists.
 * ParseInt32 alone decides what is a number; StrToInt turns its refusal into ConvertError,
 * StrToIntDef into the fallback. StrToIntList sends each piece through StrToInt, so one bad piece
 * fails the whole list.
 */
#include "driver/catalog/int_text.h"

#include <algorithm>
#include <charconv>

#include "driver/catalog/catalog_errors.h"

namespace halcyra {

std::optional<int32_t> ParseInt32(std::string_view text) {
  // from_chars takes "-" but not "+"; a "+" must be followed by a digit, not another sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // from_chars stops at the first non-digit, so "12a" leaves ptr short of the end; 2147483648 sets
  // ec as out of range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int32_t StrToInt(std::string_view text) {
  if (auto value = ParseInt32(text)) return *value;
  throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) { return ParseInt32(text).value_or(fallback); }

std::vector<int32_t> StrToIntList(std::string_view text) {
  std::vector<int32_t> numbers;
  if (text.empty()) return numbers;
  numbers.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1);
  for (;;) {
    size_t comma = text.find(',');
    // Empty pieces are not skipped: "1,,2" and "1," both pass an empty text to StrToInt, which
    // throws.
    numbers.push_back(StrToInt(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return numbers;
}

std::string IntListToStr(const std::vector<int32_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace halcyra
