#include "tests/gateway/gateway_keys.h"

#include <stdexcept>
#include <vector>

#include "platform/text/ansi_text.h"

namespace halcyra::test {

const GatewayKeys& Keys() {
  static const GatewayKeys keys = [] {
    GatewayKeys made;
    CryptKeyHandle unused{};
    if (Crypt_Initialize() != CRYPT_OK ||
        Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kPointSerial, "Point", &made.pointSecret,
                      &made.pointPublic, 512) != CRYPT_OK ||
        Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kGatewaySerial, "Gateway", &made.gatewaySecret,
                      &made.gatewayPublic, 512) != CRYPT_OK ||
        Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kStrangerSerial, "Stranger", &made.strangerSecret,
                      &unused, 512) != CRYPT_OK) {
      throw std::runtime_error("test keys");
    }
    Crypt_CloseKey(&unused);
    return made;
  }();
  return keys;
}

void WriteKeyFiles(const std::string& folder) {
  const GatewayKeys& keys = Keys();
  AnsiText passphrase = ToAnsi(kPassphrase);
  if (Crypt_ExportSecretKeyToFile((folder + "secret.key").c_str(), passphrase.c_str(),
                                  &keys.pointSecret) <= 0 ||
      Crypt_ExportPublicKeyToFile((folder + "pubkeys.key").c_str(), &keys.gatewayPublic,
                                  nullptr) <= 0) {
    throw std::runtime_error("test key files");
  }
}

std::string Sign(const std::string& text, const CryptKeyHandle& secretKey) {
  std::vector<char> document(text.size() * 2 + 4096);
  int written = Crypt_Sign(text.data(), static_cast<int>(text.size()), document.data(),
                           static_cast<int>(document.size()), &secretKey);
  if (written <= 0) throw std::runtime_error("test signing: " + std::to_string(written));
  return std::string(document.data(), static_cast<size_t>(written));
}

std::string VerifiedText(const std::string& document) {
  const char* text = nullptr;
  int length = 0;
  int result = Crypt_Verify(document.data(), static_cast<int>(document.size()), &text, &length,
                            &Keys().pointPublic);
  if (result != CRYPT_OK) throw std::runtime_error("request verification: " + std::to_string(result));
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace halcyra::test
