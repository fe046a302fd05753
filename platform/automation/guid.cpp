/*
 * Converts identifiers between their fields and the registry text form by way of a 16-byte array
 * in text order, so printing and parsing share one layout. ToString flattens the fields and prints
 * them as hex; Parse checks braces and dashes, fills the array from hex pairs and rebuilds the
 * fields. Shifts set the byte order, so the text does not depend on the machine's endianness.
 */
#include "platform/automation/guid.h"

#include <cstdio>

namespace automation {
namespace {

// The 16 bytes in text order: data1 and data2/data3 big-endian, then data4.
std::array<uint8_t, 16> TextOrderBytes(const Guid& g) {
  return {static_cast<uint8_t>(g.data1 >> 24),
          static_cast<uint8_t>(g.data1 >> 16),
          static_cast<uint8_t>(g.data1 >> 8),
          static_cast<uint8_t>(g.data1),
          static_cast<uint8_t>(g.data2 >> 8),
          static_cast<uint8_t>(g.data2),
          static_cast<uint8_t>(g.data3 >> 8),
          static_cast<uint8_t>(g.data3),
          g.data4[0],
          g.data4[1],
          g.data4[2],
          g.data4[3],
          g.data4[4],
          g.data4[5],
          g.data4[6],
          g.data4[7]};
}

Guid FromTextOrderBytes(const std::array<uint8_t, 16>& b) {
  Guid g;
  g.data1 = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  g.data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  g.data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  for (size_t i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
  return g;
}

// Returns -1 for a non-digit, which is also how Parse rejects a dash in the wrong place.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsGroupDash(size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

}  // namespace

std::string Guid::ToString() const {
  const auto b = TextOrderBytes(*this);
  // 38 characters of text plus the terminating null.
  char text[39];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  const std::string_view body = text.substr(1, 36);
  std::array<uint8_t, 16> bytes{};
  size_t next = 0;
  for (size_t i = 0; i < body.size();) {
    if (IsGroupDash(i)) {
      if (body[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexValue(body[i]);
    // Reading i + 1 stays in range because every group has an even number of digits; the last pair
    // sits at 34 and 35 of 36 characters.
    const int low = HexValue(body[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[next++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  return FromTextOrderBytes(bytes);
}

}  // namespace automation
