/*
 * Masks a byte string with a running key and reverses it, optionally through hexadecimal text.
 * Both directions start from the same key and advance it with the scrambled byte, which keeps them
 * in step.
 */
#include "driver/terminal/simple_crypt.h"

#include <optional>

#include "driver/support/secure_wipe.h"

namespace halcyra {
namespace {

class KeySequence {
 public:
  // Takes bits 8 to 15 of the key.
  uint8_t Mask() const { return static_cast<uint8_t>(key_ >> 8); }
  // Changing this arithmetic makes already stored values unreadable.
  void Advance(uint8_t scrambled) { key_ = (scrambled + key_) * kScrambleMultiplier + kScrambleAddend; }

 private:
  uint32_t key_ = kScrambleStartKey;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes(text.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      // Bytes decoded before the bad digit are wiped too.
      SecureWipe(bytes.data(), bytes.size());
      return std::nullopt;
    }
    // For example, "4A" gives 4 * 16 + 10 = 74.
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

std::string Scramble(std::string_view text, bool hex) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(hex ? text.size() * 2 : text.size());
  KeySequence key;
  for (const char b : text) {
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(b) ^ key.Mask());
    if (hex) {
      result += kDigits[c >> 4];
      result += kDigits[c & 0x0F];
    } else {
      result += static_cast<char>(c);
    }
    key.Advance(c);
  }
  return result;
}

std::string Unscramble(std::string_view text, bool hex) {
  std::optional<std::string> bytes;
  if (hex) {
    bytes = FromHex(text);
    if (!bytes) return {};
    // The view now points into bytes, which must stay intact until the loop ends; hence the late
    // wipe.
    text = *bytes;
  }
  std::string result(text.size(), '\0');
  KeySequence key;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    result[i] = static_cast<char>(c ^ key.Mask());
    // Advances with the scrambled byte, as Scramble does, not with the recovered one.
    key.Advance(c);
  }
  if (bytes) SecureWipe(bytes->data(), bytes->size());
  return result;
}

}  // namespace halcyra
