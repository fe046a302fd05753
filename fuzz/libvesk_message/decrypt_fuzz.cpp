// Crypt_Decrypt over arbitrary text with a valid secret key. The first byte is the output size
// (0 to 255), so short outputs and the cut plaintext are reached too.
#include "fuzz/libvesk_message/fuzz_key.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const CryptKeyHandle& key = vesk::fuzz::SecretKey();
  // Exactly sized heap copies, so that any access past either end is caught.
  std::vector<char> text(data + 1, data + size);
  std::vector<char> output(data[0]);
  Crypt_Decrypt(text.data(), static_cast<int>(text.size()), output.data(), static_cast<int>(output.size()), &key);
  return 0;
}
