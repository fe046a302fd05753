// Any provider list the emulator may be given: read by its own reader, then every provider's
// requests judged against a fixed sale, which must never crash nor read out of bounds.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tools/gateway-emulator/provider_check.h"
#include "tools/gateway-emulator/provider_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace halcyra::emulator;
  pugi::xml_document document;
  if (!document.load_buffer(data, size)) return 0;
  ProviderList providers;
  try {
    providers.Load(document.document_element());
  } catch (const std::runtime_error&) {
    return 0;
  }
  const MessageFields sale = {{"SD", "1"},
                              {"AP", "2"},
                              {"OP", "3"},
                              {"DATE", "01.01.2026 10:00:00"},
                              {"SESSION", "0000000001"},
                              {"ACCEPT_KEYS", "900001"},
                              {"AMOUNT", "100"},
                              {"AMOUNT_ALL", "100"},
                              {"NUMBER", "9161234567"},
                              {"ACCOUNT", "123456"}};
  for (size_t i = 0; i < providers.size(); ++i) {
    for (RequestKind kind : kRequestKinds) {
      ProviderRequest request;
      (void)CheckProviderRequest(providers[i], kind, sale, request);
    }
    (void)MismatchCode(providers[i], "NUMBER");
    (void)providers.Find(providers[i].id);
  }
  return 0;
}
