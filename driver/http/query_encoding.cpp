/*
 * Escapes byte by byte, so one multi-byte UTF-8 character gives several "%" groups.
 */
#include "driver/http/query_encoding.h"

namespace halcyra {
namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '=';
}

}  // namespace

std::string EncodeQueryPair(std::string_view pair) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(pair.size());
  for (char ch : pair) {
    auto c = static_cast<unsigned char>(ch);
    // "=" passes wherever it stands, inside the value too: "a=b=c d" becomes "a=b=c%20d".
    if (KeptAsIs(c)) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

}  // namespace halcyra
