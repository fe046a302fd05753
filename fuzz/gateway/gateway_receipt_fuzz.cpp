// A receipt template of any shape, expanded and wrapped to a width taken from the first byte.
// Wrapping only inserts line breaks and drops blanks; it never loses other text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/catalog/xml_file.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/receipt_text.h"

namespace {

std::string Variable(const std::string& name) {
  if (name == "LONG") return std::string(200, 'x') + " " + std::string(3, 'y');
  return "«" + name + "» 8-800";
}

size_t NonBlank(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (c != ' ' && c != '\t' && c != '\r' && c != '\n') ? 1 : 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int width = data[0] % 64;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string wrapped = halcyra::WrapReceiptText(text, width);
  if (NonBlank(wrapped) != NonBlank(text)) std::abort();
  std::string expanded = halcyra::ExpandReceiptText(text, Variable);
  (void)expanded;
  pugi::xml_document document;
  if (!halcyra::ParseXml(text, document)) document.reset();
  try {
    halcyra::ReceiptFromTemplate(document, width, Variable);
  } catch (const halcyra::GatewayError&) {}
  return 0;
}
