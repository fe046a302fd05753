/*
 * Opens the fixed key files once and does the gateway's cryptography with them. Keys() is the
 * shared source: WriteKeyFiles() exports from it the two files a client needs, and VerifiedText()
 * checks requests against its point key, while Sign() takes whichever secret key the caller
 * passes. Failures are thrown as exceptions, so a helper never returns a half-made result.
 */
#include "tests/gateway/gateway_keys.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/text/ansi_text.h"

namespace halcyra::test {

namespace {

std::string KeyFileText(const char* name) {
  const std::string path = std::string(GATEWAY_TEST_KEYS) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading through istreambuf_iterator does not set the stream's own flags, so this catches a
  // file that failed to open. An empty file opens well and is caught by the next check.
  if (!in.good() && !in.eof()) throw std::runtime_error("test key file " + path);
  if (text.empty()) throw std::runtime_error("test key file " + path);
  return text;
}

// Each secret key file opened here must be under kPassphrase, which is converted to CP1251 first.
CryptKeyHandle OpenSecret(const char* name) {
  const std::string text = KeyFileText(name);
  const AnsiText passphrase = ToAnsi(kPassphrase);
  CryptKeyHandle key{};
  if (Crypt_OpenSecretKey(CRYPT_ENGINE_SOFTWARE, text.data(), static_cast<int>(text.size()), passphrase.c_str(),
                          &key) != CRYPT_OK) {
    throw std::runtime_error(std::string("test secret key ") + name);
  }
  return key;
}

CryptKeyHandle OpenPublic(const char* name, uint32_t serial) {
  const std::string text = KeyFileText(name);
  CryptKeyHandle key{};
  if (Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, text.data(), static_cast<int>(text.size()), serial, &key, nullptr) !=
      CRYPT_OK) {
    throw std::runtime_error(std::string("test public key ") + name);
  }
  return key;
}

}  // namespace

// Fixed key files (made once with `vesk genkey --bits 512`): with them and PKCS#1 v1.5's
// determinism a request's bytes are the same in every run.
const GatewayKeys& Keys() {
  // A function-local static is initialised once even if threads arrive together, and the reference
  // stays valid afterwards. If the lambda throws, nothing is stored and the next call tries again.
  static const GatewayKeys keys = [] {
    if (Crypt_Initialize() != CRYPT_OK) throw std::runtime_error("test keys");
    GatewayKeys opened;
    opened.pointSecret = OpenSecret("point.secret");
    opened.pointPublic = OpenPublic("point.public", kPointSerial);
    opened.gatewaySecret = OpenSecret("gateway.secret");
    opened.gatewayPublic = OpenPublic("gateway.public", kGatewaySerial);
    opened.strangerSecret = OpenSecret("stranger.secret");
    return opened;
  }();
  return keys;
}

void WriteKeyFiles(const std::string& folder) {
  const GatewayKeys& keys = Keys();
  AnsiText passphrase = ToAnsi(kPassphrase);
  // The exports report success with a positive result, unlike the open calls, which return
  // CRYPT_OK.
  if (Crypt_ExportSecretKeyToFile((folder + "secret.key").c_str(), passphrase.c_str(), &keys.pointSecret) <= 0 ||
      Crypt_ExportPublicKeyToFile((folder + "pubkeys.key").c_str(), &keys.gatewayPublic, nullptr) <= 0) {
    throw std::runtime_error("test key files");
  }
}

std::string Sign(const std::string& text, const CryptKeyHandle& secretKey) {
  // Leaves room for the frame and signature around the text: 100 bytes of text get a buffer of
  // 4296. The result is cut to the length Crypt_Sign() returns.
  std::vector<char> document(text.size() * 2 + 4096);
  int written = Crypt_Sign(text.data(), static_cast<int>(text.size()), document.data(),
                           static_cast<int>(document.size()), &secretKey);
  if (written <= 0) throw std::runtime_error("test signing: " + std::to_string(written));
  return std::string(document.data(), static_cast<size_t>(written));
}

std::string VerifiedText(const std::string& document) {
  const char* text = nullptr;
  int length = 0;
  // Only the point's public key is tried, so a document signed by the gateway or the stranger
  // throws. The text is copied out before returning, and the result does not depend on `document`.
  int result = Crypt_Verify(document.data(), static_cast<int>(document.size()), &text, &length, &Keys().pointPublic);
  if (result != CRYPT_OK) throw std::runtime_error("request verification: " + std::to_string(result));
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace halcyra::test
