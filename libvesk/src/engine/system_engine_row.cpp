/*
 * Builds the system provider's row from the operations a platform supplies and answers
 * CRYPT_ERR_UNSUPPORTED for control, export, import and key generation, so those entries can be
 * called without a null check.
 */
#include "libvesk/src/engine/system_engine.h"

namespace vesk {

void FillSystemEngineRow(CryptEngine& row, const SystemProviderOperations& operations) {
  row = CryptEngine{};
  row.id = CRYPT_ENGINE_SYSTEM;
  row.present = 1;
  row.control = [](int, const ControlArguments&) { return CRYPT_ERR_UNSUPPORTED; };
  row.open_secret = operations.open_secret;
  row.close_secret = operations.close;
  row.open_public = operations.open_public;
  // One close function serves both kinds of key, so it has to recognise the object from the handle
  // alone.
  row.close_public = operations.close;
  row.sign = operations.sign;
  row.verify = operations.verify;
  row.export_secret = [](KeyRecord&, const CryptKeyHandle&) { return CRYPT_ERR_UNSUPPORTED; };
  row.export_public = [](KeyRecord&, const CryptKeyHandle&) { return CRYPT_ERR_UNSUPPORTED; };
  row.import_secret = [](const KeyRecord&) { return CRYPT_ERR_UNSUPPORTED; };
  row.import_public = [](const KeyRecord&) { return CRYPT_ERR_UNSUPPORTED; };
  row.generate = [](CryptKeyHandle&, CryptKeyHandle&, int) { return CRYPT_ERR_UNSUPPORTED; };
  row.random = operations.random;
  row.public_encrypt = operations.public_encrypt;
  row.private_decrypt = operations.private_decrypt;
}

void RemoveSystemEngine(CryptEngine& row) { row = CryptEngine{}; }

}  // namespace vesk
