// Key card reading over arbitrary bytes, as a card file from outside is read.
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/keys/key_card.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int initialised = Crypt_Initialize();
  (void)initialised;
  try {
    const vesk::KeyCard card = vesk::ReadKeyCard(reinterpret_cast<const char*>(data), size);
    if (std::memchr(card.userId, 0, sizeof card.userId) == nullptr) std::abort();
    // A card that reads writes back to a card that reads the same.
    char written[512];
    if (vesk::WriteKeyCard(written, sizeof written, card.userId, card.userKey) <= 0) {
      return 0;
    }
    const vesk::KeyCard again = vesk::ReadKeyCard(written, std::strlen(written));
    if (again.userKey != card.userKey) std::abort();
  } catch (const vesk::VeskError& error) {
    if (error.code() != CRYPT_ERR_KEY_CARD) std::abort();
  }
  return 0;
}
