// Signed-document verification over arbitrary bytes, as a received reply is checked, with a
// fixed public key; also the inline-signature form.
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/engine_table.h"

#include <cstring>
#include <vector>

namespace {

// A 512-bit modulus and e = 65537; nothing in the input can ever match it, but every parser on
// the way to the arithmetic runs.
CryptKeyHandle& PublicKey() {
  static CryptKeyHandle handle = [] {
    Crypt_Initialize();
    vesk::KeyRecord record{};
    record.bits = 512;
    for (size_t i = 192; i < 256; ++i) record.n[i] = static_cast<uint8_t>(0xC3 ^ i);
    record.n[192] |= 0x80;
    record.e[253] = 0x01;
    record.e[255] = 0x01;
    CryptKeyHandle key{};
    key.kind = CRYPT_KEY_PUBLIC;
    key.serial = 1;
    vesk::Engines()[0].open_public(record, key);
    return key;
  }();
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const CryptKeyHandle& key = PublicKey();
  std::vector<char> text(data, data + size);
  const char* signedText = nullptr;
  int signedLength = 0;
  Crypt_Verify(text.data(), static_cast<int>(text.size()), &signedText, &signedLength, &key);
  Crypt_Verify_Detached(text.data(), static_cast<int>(text.size()), &signedText, &signedLength, &key);
  return 0;
}
