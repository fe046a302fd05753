/*
 * Keeps the one table of engine rows and finds a row by number, either as a nullable pointer or as
 * a reference with errors thrown.
 */
#include "libvesk/src/engine/engine_table.h"

namespace vesk {

EngineTable& Engines() {
  static EngineTable table{};
  return table;
}

CryptEngine* FindEngine(int engineNumber) {
  // -1 becomes 4294967295, so one bound check also rejects negatives.
  const auto index = static_cast<unsigned>(engineNumber);
  return index < Engines().size() ? &Engines()[index] : nullptr;
}

const CryptEngine& RequirePresentEngine(int engineNumber) {
  const CryptEngine* row = FindEngine(engineNumber);
  if (row == nullptr) throw VeskError(CRYPT_ERR_ENGINE_TYPE);
  if (row->present == 0) throw VeskError(CRYPT_ERR_ENGINE_NOT_READY);
  return *row;
}

}  // namespace vesk
