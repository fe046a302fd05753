#pragma once

#include "libvesk/src/core/signature_record.h"
#include "libvesk/src/format/buffer_stream.h"

namespace vesk {

// Body of a signature packet: version, trailer length, trailer, public-key and hash
// algorithms, quick check, the value as a number.
void WriteSignatureBody(BufferStream& body, const SignatureRecord& record);

// Fills the record from a body. CRYPT_ERR_STRUCTURE for a trailer above 32 bytes,
// CRYPT_ERR_LENGTH for a value of 0 or more than 2048 bits, CRYPT_ERR_TRUNCATED for a body
// shorter than its fields.
void ReadSignatureBody(BufferStream& body, SignatureRecord& record);

}  // namespace vesk
