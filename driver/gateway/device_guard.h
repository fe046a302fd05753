#pragma once
// The boundary of every gateway operation: a raised error ends it with false and its text as the
// last result description.
#include <exception>
#include <new>

#include "driver/gateway/device.h"

namespace halcyra {

template <typename Operation>
bool TDevice::Guarded(Operation&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    FLastResultDescription = "Out of memory";
  } catch (const std::exception& error) {
    FLastResultDescription = error.what();
  }
  return false;
}

}  // namespace halcyra
