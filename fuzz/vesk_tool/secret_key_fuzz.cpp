// Whatever a secret key file's text section holds, `vesk list` reads it without a passphrase:
// the armor and the key packet's clear head, never past the data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/vesk/envelope_scan.h"
#include "tools/vesk/secret_key_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vesktool::SummariseSecretKey(text);
  for (const auto& header : vesktool::ScanEnvelopes(text).envelopes) {
    (void)vesktool::SummariseSecretKey(text.substr(header.text_offset, header.text_length));
  }
  return 0;
}
