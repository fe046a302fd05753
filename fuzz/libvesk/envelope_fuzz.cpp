// Envelope reader over arbitrary bytes: every field it reports must lie inside the input.
#include "libvesk/src/format/envelope.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t offset = 0;
  while (offset < size) {
    vesk::EnvelopeRecord record;
    const int consumed = vesk::ReadEnvelope(text + offset, size - offset, &record);
    if (consumed <= 0) break;
    const char* end = text + size;
    if (record.text < text || record.text + record.textLength > end || record.signature < text ||
        record.signature + record.signatureLength > end) {
      std::abort();
    }
    offset += static_cast<size_t>(consumed);
  }
  return 0;
}
