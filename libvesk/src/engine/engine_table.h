#pragma once

#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/engine/crypt_engine.h"

#include <array>

namespace vesk {

using EngineTable = std::array<CryptEngine, CRYPT_ENGINE_COUNT>;

// The process-wide engine table.
EngineTable& Engines();

// The engine check every keyed entry point starts with: a number above 6 (taken unsigned)
// raises CRYPT_ERR_ENGINE_TYPE, an absent row CRYPT_ERR_ENGINE_NOT_READY.
const CryptEngine& RequirePresentEngine(int engineNumber);

// The same, then CRYPT_ERR_UNSUPPORTED when the row lacks the operation.
template <auto Operation>
const CryptEngine& RequireOperation(int engineNumber) {
  const CryptEngine& row = RequirePresentEngine(engineNumber);
  if (row.*Operation == nullptr) throw VeskError(CRYPT_ERR_UNSUPPORTED);
  return row;
}

// Null when the number is outside the table.
CryptEngine* FindEngine(int engineNumber);

}  // namespace vesk
