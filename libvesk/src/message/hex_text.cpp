#include "libvesk/src/message/hex_text.h"

namespace vesk {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr int kNotADigit = -1;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNotADigit;
}

}  // namespace

void WriteHex(const uint8_t* bytes, size_t count, char* output) {
  for (size_t i = 0; i < count; ++i) {
    output[2 * i] = kDigits[bytes[i] >> 4];
    output[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
}

bool ReadHex(const char* text, size_t length, uint8_t* output) {
  if (length % 2 != 0) return false;
  for (size_t i = 0; i < length; i += 2) {
    const int high = DigitValue(text[i]);
    const int low = DigitValue(text[i + 1]);
    if (high == kNotADigit || low == kNotADigit) return false;
    output[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace vesk
