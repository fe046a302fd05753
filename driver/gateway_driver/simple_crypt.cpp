#include "driver/gateway_driver/simple_crypt.h"

namespace halcyra {
namespace {

class KeySequence {
 public:
  uint8_t Mask() const { return static_cast<uint8_t>(key_ >> 8); }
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

// The digit pairs as bytes; false when the text is not made of them.
bool FromHex(std::string_view text, SecretBytes& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.Reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      bytes.Clear();
      return false;
    }
    bytes.Append(static_cast<char>(high * 16 + low));
  }
  return true;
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

SecretBytes Unscramble(std::string_view text, bool hex) {
  SecretBytes digits;
  if (hex) {
    if (!FromHex(text, digits)) return {};
    text = digits.view();
  }
  SecretBytes result;
  result.Reserve(text.size());
  KeySequence key;
  for (const char b : text) {
    const auto c = static_cast<uint8_t>(b);
    result.Append(static_cast<char>(c ^ key.Mask()));
    key.Advance(c);
  }
  return result;
}

}  // namespace halcyra
