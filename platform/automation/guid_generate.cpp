/*
 * Produces random identifiers from the Linux kernel's random source. It fills 16 bytes, stamps the
 * version and variant bits over them, and then packs them into the fields.
 */
#include "platform/automation/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace automation {

Guid Guid::Generate() {
  std::array<uint8_t, 16> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it delivered bytes, so the same request is repeated.
      if (errno == EINTR) continue;
      throw std::runtime_error("random bytes for an identifier are unavailable");
    }
    // A call may deliver fewer bytes than asked; the loop then requests the rest.
    filled += static_cast<size_t>(n);
  }
  // The low four bits stay random: 0xAB becomes 0x4B.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
  Guid g;  // the bytes in text order: data1, data2, data3 big-endian, then data4
  g.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (size_t i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
  return g;
}

}  // namespace automation
