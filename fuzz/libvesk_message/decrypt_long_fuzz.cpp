// Crypt_DecryptLong over arbitrary armored text with a valid secret key. The first byte times 4
// is the output size (0 to 1020), so the message-length check is reached from both sides.
#include "fuzz/libvesk_message/fuzz_key.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const CryptKeyHandle& key = vesk::fuzz::SecretKey();
  // Exactly sized heap copies, so that any access past either end is caught.
  std::vector<char> text(data + 1, data + size);
  std::vector<char> output(size_t{data[0]} * 4);
  Crypt_DecryptLong(text.data(), static_cast<int>(text.size()), output.data(), static_cast<int>(output.size()), &key);
  return 0;
}
