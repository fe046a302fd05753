#pragma once
// Keys of a test gateway and a test point, made by libvesk (linked into the test, apart from the
// copy the client loads at run time), and the gateway's side of the signing.
#include <vesk.h>

#include <cstdint>
#include <string>

namespace halcyra::test {

inline constexpr uint32_t kPointSerial = 1001;
inline constexpr uint32_t kGatewaySerial = 2002;
inline constexpr uint32_t kStrangerSerial = 3003;
// Cyrillic on purpose: the passphrase crosses to the library in CP1251.
inline constexpr const char* kPassphrase = "ключ точки";

struct GatewayKeys {
  CryptKeyHandle pointSecret{};
  CryptKeyHandle pointPublic{};
  CryptKeyHandle gatewaySecret{};
  CryptKeyHandle gatewayPublic{};
  CryptKeyHandle strangerSecret{};  // a key the point does not know
};

// Three 512-bit pairs from the fixed key files of the test data, opened once per process.
const GatewayKeys& Keys();

// Writes "secret.key" (the point's, under kPassphrase) and "pubkeys.key" (the gateway's public
// key) into `folder` (with a trailing "/").
void WriteKeyFiles(const std::string& folder);

// The signed document of `text` (8-bit bytes).
std::string Sign(const std::string& text, const CryptKeyHandle& secretKey);

// The text a signed document carries when the point's key signed it; throws otherwise.
std::string VerifiedText(const std::string& document);

}  // namespace halcyra::test
