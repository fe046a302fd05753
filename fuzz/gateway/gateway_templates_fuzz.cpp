// The template list text of a reply (JSON) and the fields text of each template. Malformed
// lists fail with GatewayError; a fields text read back from its written form is unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/payment_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  halcyra::TParamsArray fields = halcyra::ParseFieldsText(text);
  if (halcyra::ParseFieldsText(halcyra::FieldsText(fields)) != fields) std::abort();
  try {
    for (const halcyra::TTemplate& item : halcyra::ParseTemplateList(text)) {
      if (item.ProviderId.empty()) std::abort();
    }
  } catch (const halcyra::GatewayError&) {
  }
  return 0;
}
