// Secret key packets over arbitrary bytes, read with a passphrase: first as raw packets, then
// armored, as a bare key block is opened on engine 0.
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/radix64.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Sends the same input down two paths: straight into ReadPackets, where the results can be checked
// against their bounds, and then armored through Crypt_OpenSecretKey2, ending in a signature if
// the key opens. A VeskError is an ordinary refusal, while a result out of bounds aborts so that
// the fuzzer keeps the input.
constexpr char kPassphrase[] = "pass phrase";

void ReadRaw(const uint8_t* data, size_t size) {
  vesk::KeyRecord record{};
  vesk::PacketLocation location;
  vesk::PacketReadTargets targets;
  targets.key = &record;
  targets.passphrase = kPassphrase;
  targets.userId = record.name;
  targets.userIdCapacity = 21;
  targets.keyLocation = &location;
  try {
    vesk::ReadPackets(data, size, targets);
  } catch (const vesk::VeskError&) {
    return;
  }
  if (location.offset + location.length > size) std::abort();
  if (record.name[20] != '\0' || record.bits > vesk::kMaxModulusBits) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int initialised = Crypt_Initialize();
  (void)initialised;
  // Radix-64 turns 3 bytes into 4 characters, so 2048 bytes become 2732 and leave room in the 4096
  // for the armor's own lines.
  if (size > 2048) return 0;
  ReadRaw(data, size);
  std::vector<char> armored(4096);
  const int length = vesk::Armor(data, size, armored.data(), armored.size());
  if (length <= 0) return 0;
  CryptKeyHandle key{};
  if (Crypt_OpenSecretKey2(CRYPT_ENGINE_SOFTWARE, armored.data(), length, kPassphrase, &key) == CRYPT_OK) {
    char document[4096];
    Crypt_Sign("x", 1, document, sizeof document, &key);
  }
  // Goes by the kind, not the result, because the handle is prepared before the engine opens the
  // key.
  if (key.kind != CRYPT_KEY_EMPTY) Crypt_CloseKey(&key);
  return 0;
}
