#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

// Module load result of a token row whose module could not be loaded.
inline constexpr int32_t kTokenModuleNotLoaded = 1;

// Fills a token row (2, 5 or 6): present whatever happens to its module, the load result in
// its status word.
void InstallTokenEngine(CryptEngine& row, int16_t engineNumber);

// Forgets the token row's PIN and module and empties the row.
void RemoveTokenEngine(CryptEngine& row);

}  // namespace vesk
