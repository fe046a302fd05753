// Any text as the InData of an eqhost script line: it parses or is refused, never crashes, and
// a value that maps to a host value maps back to the same host value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/eqhost/json_variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto json = eqhost::Json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  automation::Variant value;
  try {
    value = eqhost::JsonToVariant(json);
  } catch (const eqhost::JsonMappingError&) {
    return 0;
  }
  const eqhost::Json back = eqhost::VariantToJson(value);
  eqhost::JsonLine(back);
  // Numbers may change form (1.0 is the double 1, written back as 1.0), so compare host values.
  if (eqhost::JsonToVariant(back) != value) std::abort();
  return 0;
}
