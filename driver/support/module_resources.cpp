#include "driver/support/module_resources.h"

#include "platform/text/ascii_case.h"

namespace halcyra {
namespace {

uint32_t Little(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  // Starts from the last byte, the highest one: 34 12 (hex) gives 0x1234.
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

std::optional<std::vector<uint8_t>> FindResourceInSection(std::span<const uint8_t> section, std::string_view name) {
  constexpr size_t kHeader = 4 + 2 + 4;
  size_t at = 0;
  while (at < section.size()) {
    if (section[at] == 0) {
      ++at;
      continue;
    }
    if (section.size() - at < kHeader) return std::nullopt;
    const auto header = section.subspan(at, kHeader);
    if (header[0] != 'H' || header[1] != 'R' || header[2] != 'S' || header[3] != '1') return std::nullopt;
    const size_t nameLength = Little(header.subspan(4, 2));
    const size_t dataLength = Little(header.subspan(6, 4));
    at += kHeader;
    // Comparing with what remains avoids a sum that could overflow; the second subtraction cannot
    // wrap because the first test has passed.
    if (section.size() - at < nameLength || section.size() - at - nameLength < dataLength) return std::nullopt;
    const std::string_view entryName(reinterpret_cast<const char*>(section.data() + at), nameLength);
    at += nameLength;
    if (SameTextAscii(entryName, name)) {
      const auto data = section.subspan(at, dataLength);
      return std::vector<uint8_t>(data.begin(), data.end());
    }
    at += dataLength;
  }
  return std::nullopt;
}

}  // namespace halcyra
