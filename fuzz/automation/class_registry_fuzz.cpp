// Any text as a class registry file: parsing never fails, and what it keeps writes out and
// parses back to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/automation/class_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const automation::RegistryFile file = automation::RegistryFile::Parse(text);
  const automation::RegistryFile again = automation::RegistryFile::Parse(file.Text());
  if (again.Keys().size() != file.Keys().size()) std::abort();
  for (const auto& key : file.Keys()) {
    for (const auto& value : key.values) {
      if (again.GetValue(key.path, value.name) != value.data) std::abort();
    }
  }
  return 0;
}
