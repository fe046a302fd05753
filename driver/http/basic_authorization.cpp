/*
 * Joins user and password with a colon, narrows the result to Latin-1 where every character fits,
 * and encodes the bytes as Base64. The intermediate strings carry the password in readable or
 * reversible form, so they are wiped once the header value is built.
 */
#include "driver/http/basic_authorization.h"

#include <cstdint>
#include <optional>

#include "driver/support/secure_wipe.h"

namespace halcyra {
namespace {

// The Latin-1 bytes of UTF-8 text, or nothing when a character lies beyond U+00FF.
std::optional<std::string> Latin1Bytes(std::string_view utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      auto next = static_cast<unsigned char>(utf8[++i]);
      // Leads C2 and C3 cover U+0080 to U+00FF, the lead's low two bits becoming the top two of
      // the byte: C3 A9 gives C0 | 29 = E9.
      bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    } else {
      // Malformed UTF-8 ends here too. The part converted so far already holds credentials.
      WipeString(bytes);
      return std::nullopt;
    }
  }
  return bytes;
}

// Base64 with the standard alphabet and "=" padding; the same on every platform, so no library
// is needed for it.
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes need 4 * (6 / 3) = 8.
  out.reserve(4 * ((bytes.size() + 2) / 3));
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = (uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                     (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                     uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(group >> shift) & 0x3F];
  }
  // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==".
  if (size_t rest = bytes.size() - i; rest > 0) {
    uint32_t group = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2) group |= uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  std::string credentials = std::string(user) + ":" + std::string(password);
  std::optional<std::string> latin1 = Latin1Bytes(credentials);
  // A reference, not another copy of the password; the encoding must therefore come before the
  // wipes below.
  std::string& bytes = latin1 ? *latin1 : credentials;
  std::string encoded = Base64(bytes);
  std::string value = "Basic " + encoded;
  WipeString(encoded);
  WipeString(credentials);
  if (latin1) WipeString(*latin1);
  return value;
}

}  // namespace halcyra
