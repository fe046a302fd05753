#include "driver/gateway/form_coding.h"

#include "driver/gateway/gateway_texts.h"

namespace halcyra {
namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '*' ||
         c == '-' || c == '.';
}

// Accepts both letter cases and gives -1 for anything else, which FormDecode relies on to spot a
// broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string FormEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // The unsigned value keeps bytes from 0x80 up from becoming negative table indexes. "a b&"
    // becomes "a+b%26", since "&" is 0x26.
    auto c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      encoded += ch;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::string FormDecode(std::string_view text) {
  // Decoding never lengthens the text: write into a buffer of the input's size, then trim.
  std::string decoded(text.size(), '\0');
  char* out = decoded.data();
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == '%') {
      int high = i + 1 < size ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < size ? HexValue(text[i + 2]) : -1;
      // -1 has its sign bit set, so the combined value is negative if either digit is bad or lies
      // past the end, as in "%4".
      if ((high | low) < 0) throw GatewayError(kBadEscapeText);
      *out++ = static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step passes the "%". Thus "%41+b" gives "A b", and
      // "%2B" gives a literal plus.
      i += 2;
    } else {
      *out++ = c == '+' ? ' ' : c;
    }
  }
  decoded.resize(static_cast<size_t>(out - decoded.data()));
  return decoded;
}

}  // namespace halcyra
