#include "libvesk/src/format/key_packet.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

namespace vesk {

// Key packets are not readable or writable yet: the key formats fill this in.
void ReadKeyPacketBody(BufferStream&, uint16_t, const char*, KeyRecord&) {
    throw VeskError(CRYPT_ERR_UNSUPPORTED);
}

void WriteKeyPacketBody(BufferStream&, const KeyRecord&, const char*, const uint8_t*, size_t) {
    throw VeskError(CRYPT_ERR_UNSUPPORTED);
}

}  // namespace vesk
