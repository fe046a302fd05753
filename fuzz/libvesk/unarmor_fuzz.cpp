// Unarmor over arbitrary text; whatever decodes must armor and unarmor to the same bytes.
#include "libvesk/src/format/radix64.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Decodes the input, armors the result and decodes that again, aborting if armoring fails or the
// length or bytes differ; a negative first length ends the run quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> decoded(size);
  const int length = vesk::Unarmor(reinterpret_cast<const char*>(data), size, decoded.data(), decoded.size());
  if (length < 0) return 0;
  // Twice the length plus 16: 48 decoded bytes get 112 characters, an empty result still 16.
  std::vector<char> armored(static_cast<size_t>(length) * 2 + 16);
  const int written = vesk::Armor(decoded.data(), static_cast<size_t>(length), armored.data(), armored.size());
  if (written < 0) std::abort();
  std::vector<uint8_t> again(static_cast<size_t>(length) + 3);
  const int back = vesk::Unarmor(armored.data(), static_cast<size_t>(written), again.data(), again.size());
  if (back != length || std::memcmp(again.data(), decoded.data(), static_cast<size_t>(length)) != 0) {
    std::abort();
  }
  return 0;
}
