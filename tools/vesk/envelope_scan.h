#pragma once
// Walks the text envelopes of a key file or signed document far enough to list them: type,
// names, serials and where each one lies. The keys inside are read by libvesk, not here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesktool {

struct EnvelopeHeader {
  std::string type;  // "SM", "NS", "NM"
  std::string name1;
  uint32_t serial1 = 0;
  std::string name2;
  uint32_t serial2 = 0;
  size_t signature_length = 0;
  size_t text_offset = 0;  // the text section, from the start of the data
  size_t text_length = 0;
  size_t offset = 0;  // where the envelope starts, leading white space included
  size_t length = 0;  // bytes it takes up from `offset`
};

// The envelope at `offset`, or nothing when the bytes there are not one.
std::optional<EnvelopeHeader> ReadEnvelopeHeader(std::string_view data, size_t offset);

struct EnvelopeScan {
  std::vector<EnvelopeHeader> envelopes;
  bool trailing_garbage = false;  // something other than white space follows the last one
  size_t stopped_at = 0;
};

EnvelopeScan ScanEnvelopes(std::string_view data);

}  // namespace vesktool
