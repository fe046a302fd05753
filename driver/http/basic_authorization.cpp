#include "driver/http/basic_authorization.h"

#include <openssl/evp.h>

#include <optional>

#include "driver/http/secret_text.h"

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
      bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    } else {
      WipeString(bytes);
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  std::string credentials = std::string(user) + ":" + std::string(password);
  std::optional<std::string> latin1 = Latin1Bytes(credentials);
  std::string& bytes = latin1 ? *latin1 : credentials;
  std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  std::string value = "Basic " + encoded.substr(0, static_cast<size_t>(length));
  WipeString(encoded);
  WipeString(credentials);
  if (latin1) WipeString(*latin1);
  return value;
}

}  // namespace halcyra
