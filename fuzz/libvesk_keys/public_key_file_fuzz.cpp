// Public key file walking over arbitrary text with serial selection and, for half the inputs,
// a certification check; the first four bytes choose the serial.
#include "libvesk/include/vesk.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const CryptKeyHandle& Certifier() {
  static const CryptKeyHandle handle = [] {
    Crypt_Initialize();
    CryptKeyHandle secretKey{}, publicKey{};
    if (Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, 2002, "Issuer", &secretKey, &publicKey, 512) != CRYPT_OK) {
      std::abort();
    }
    Crypt_CloseKey(&secretKey);
    return publicKey;
  }();
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CryptKeyHandle& certifier = Certifier();
  if (size < 4 || size > 8192 + 4) return 0;
  uint32_t serial = 0;
  std::memcpy(&serial, data, sizeof serial);
  const bool certified = (serial & 0x80000000u) != 0;
  serial &= certified ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  serial %= 100000000u;  // serials that fit the envelope, 0 among them
  std::vector<char> text(data + 4, data + size);
  CryptKeyHandle key{};
  const int opened = Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, text.data(), static_cast<int>(text.size()), serial,
                                         &key, certified ? &certifier : nullptr);
  if (opened == CRYPT_OK) {
    if (std::memchr(key.name, 0, sizeof key.name) == nullptr) std::abort();
    Crypt_CloseKey(&key);
  }
  return 0;
}
