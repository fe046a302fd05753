#include "driver/manual/utf16_text.h"

#include <cstdint>

namespace halcyra {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t code) {
  const auto put = [&](uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf8FromUtf16Bytes(std::string_view bytes, ByteOrder order) {
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t index) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * index]);
    const auto second = static_cast<unsigned char>(bytes[2 * index + 1]);
    return order == ByteOrder::LittleEndian ? (second << 8) | first : (first << 8) | second;
  };
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (size_t index = 0; index < units; ++index) {
    const char32_t code = unit(index);
    if (IsHighSurrogate(code) && index + 1 < units && IsLowSurrogate(unit(index + 1))) {
      AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (unit(index + 1) - 0xDC00));
      ++index;
    } else {
      AppendUtf8(out, IsHighSurrogate(code) || IsLowSurrogate(code) ? kReplacement : code);
    }
  }
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

}  // namespace halcyra
