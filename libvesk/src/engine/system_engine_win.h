#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

// The provider container behind an open row 3 handle, or null when the handle holds none of
// this row's key objects. The name lives as long as the handle stays open.
const char* SystemContainerName(const CryptKeyHandle& handle);

}  // namespace vesk
