#pragma once
// Strict decimal integer texts: an optional sign and digits, nothing else, within 32 bits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

std::optional<int32_t> ParseInt32(std::string_view text);

// Raises ConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);

int32_t StrToIntDef(std::string_view text, int32_t fallback);

// Comma-separated integers; an empty text is an empty list, any bad piece raises ConvertError.
std::vector<int32_t> StrToIntList(std::string_view text);

// Joined with "," and no spaces.
std::string IntListToStr(const std::vector<int32_t>& numbers);

}  // namespace halcyra
