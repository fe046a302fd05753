#include "platform/automation/guid.h"

#include <windows.h>
#include <objbase.h>

#include <stdexcept>

namespace automation {

// The system's own generator: random (version 4) identifiers from its random source.
Guid Guid::Generate() {
  GUID fresh{};
  if (FAILED(CoCreateGuid(&fresh))) throw std::runtime_error("random bytes for an identifier are unavailable");
  Guid g;
  g.data1 = fresh.Data1;
  g.data2 = fresh.Data2;
  g.data3 = fresh.Data3;
  for (size_t i = 0; i < 8; ++i) g.data4[i] = fresh.Data4[i];
  return g;
}

}  // namespace automation
