// Packet reader over arbitrary bytes with every target asked for.
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/packet_reader.h"

#include <cstdlib>
#include <cstring>

// Aborts when a packet read that did not throw reports a key location past the end of the input or
// an unterminated user id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::SignatureRecord signature{};
  char userId[21] = {};
  vesk::PacketLocation location;
  vesk::PacketReadTargets targets;
  targets.signature = &signature;
  targets.userId = userId;
  targets.userIdCapacity = sizeof userId;
  targets.keyLocation = &location;
  try {
    vesk::ReadPackets(data, size, targets);
  } catch (const vesk::VeskError&) {
    return 0;
  }
  if (location.offset + location.length > size) std::abort();
  // The zero must lie within the 21 bytes, which leaves at most 20 for the id.
  if (std::memchr(userId, 0, sizeof userId) == nullptr) std::abort();
  return 0;
}
