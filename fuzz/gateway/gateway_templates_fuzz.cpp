// The template list text of a reply (JSON) and the fields text of each template. Malformed
// lists fail with GatewayError; a fields text read back from its written form is unchanged; the
// nesting bound checked before parsing agrees with the depth a full parse of a valid text finds,
// and no list deeper than the bound is ever accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "driver/gateway/gateway_texts.h"
#include "driver/support/json_nesting.h"
#include "driver/gateway/payment_templates.h"

namespace {

using nlohmann::json;

constexpr int kTemplateListDepth = 16;

// The deepest nesting of arrays and objects that the parser itself sees.
struct DepthCounter : nlohmann::json_sax<json> {
  int depth = 0;
  int deepest = 0;
  bool Open() {
    deepest = std::max(deepest, ++depth);
    return true;
  }
  bool Close() {
    --depth;
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void CheckNestingBound(std::string_view text) {
  DepthCounter counter;
  if (!json::sax_parse(text.begin(), text.end(), &counter)) return;
  if (!halcyra::JsonNestingWithin(text, counter.deepest)) std::abort();
  if (counter.deepest > 0 && halcyra::JsonNestingWithin(text, counter.deepest - 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  halcyra::TParamsArray fields = halcyra::ParseFieldsText(text);
  if (halcyra::ParseFieldsText(halcyra::FieldsText(fields)) != fields) std::abort();
  CheckNestingBound(text);
  const bool within = halcyra::JsonNestingWithin(text, kTemplateListDepth);
  try {
    for (const halcyra::TTemplate& item : halcyra::ParseTemplateList(text)) {
      if (item.ProviderId.empty()) std::abort();
    }
    if (!text.empty() && !within) std::abort();
  } catch (const halcyra::GatewayError&) {}
  return 0;
}
