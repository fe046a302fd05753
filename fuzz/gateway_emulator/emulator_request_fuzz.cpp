// What a client can put before the emulator without a valid signature, and the signed text
// behind one: the form body, the message lines, the form checks, fault specifications and
// the fields text of a template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/gateway-emulator/faults.h"
#include "tools/gateway-emulator/provider_check.h"
#include "tools/gateway-emulator/request_check.h"
#include "tools/gateway-emulator/templates.h"
#include "tools/gateway-emulator/wire_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace halcyra::emulator;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string reason;
  (void)InputMessage(input, reason);
  if (auto fields = ParseMessageText(input, reason)) {
    (void)CheckBaseFields(*fields, {"1", "2", "3"}, 900001);
    for (const auto& field : *fields) (void)CanonicalAmount(field.value);
    (void)ReplyText(*fields);
  }
  (void)ParseFault(input, reason);
  (void)ReadFieldsText(input);
  (void)ValidDate(input);
  if (auto decoded = FormDecode(input)) (void)FormEncode(*decoded);
  return 0;
}
