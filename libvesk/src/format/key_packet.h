#pragma once

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/format/buffer_stream.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Key packet bodies (tags 5 and 6), the seam through which the packet reader and writer reach
// the key formats.

// Fills the record from a key packet body of the given tag, decrypting a protected secret
// part with the passphrase (null or empty: none).
void ReadKeyPacketBody(BufferStream& body, uint16_t tag, const char* passphrase, KeyRecord& record);

// Writes the body of the record's key packet; a secret part is protected when the passphrase
// is not empty, starting from the caller's random block.
void WriteKeyPacketBody(BufferStream& body, const KeyRecord& record, const char* passphrase, const uint8_t* randomBlock,
                        size_t randomLength);

}  // namespace vesk
