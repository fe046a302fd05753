// Engines 2, 5 and 6: RSA keys kept on a token and used through its PKCS#11 module. Every
// operation takes its own session (and login) and ends it before returning.

#include "libvesk/src/engine/token_engines.h"

#include "libvesk/src/engine/token_context.h"
#include "libvesk/src/engine/token_control.h"
#include "libvesk/src/engine/token_key_operations.h"
#include "libvesk/src/engine/token_session.h"

namespace vesk {

namespace {

using namespace token;

// Rows hold plain function pointers: one instantiation per token engine.
template <int Engine>
struct Row {
  // The lambdas in Fill capture nothing, so they find their context through the template argument.
  // A capture would stop them converting to plain function pointers.
  static TokenContext& context() { return ContextOf(Engine); }

  static void Fill(CryptEngine& row) {
    row.control = [](int code, const ControlArguments& arguments) { return Control(context(), code, arguments); };
    row.open_secret = [](const KeyRecord&, CryptKeyHandle& handle) { return OpenSecret(context(), handle); };
    // Closing has nothing to release. No session or object handle outlives a call: the key handle
    // carries the serial and name, and each operation looks the key up again.
    row.close_secret = [](CryptKeyHandle&) { return CRYPT_OK; };
    row.open_public = [](const KeyRecord&, CryptKeyHandle& handle) { return OpenPublic(context(), handle); };
    row.close_public = [](CryptKeyHandle&) { return CRYPT_OK; };
    row.sign = [](const uint8_t* digest, size_t length, uint8_t* output, size_t size, const CryptKeyHandle& handle) {
      return Sign(context(), digest, length, output, size, handle);
    };
    row.verify = [](const uint8_t* signature, size_t signatureLength, const uint8_t* digest, size_t digestLength,
                    const CryptKeyHandle& handle) {
      return Verify(context(), signature, signatureLength, digest, digestLength, handle);
    };
    // Private key material does not pass through the row in either direction; export and import of
    // secrets are refused without opening a session.
    row.export_secret = [](KeyRecord&, const CryptKeyHandle&) { return CRYPT_ERR_UNSUPPORTED; };
    row.export_public = [](KeyRecord& record, const CryptKeyHandle& handle) {
      return ExportPublic(context(), record, handle);
    };
    row.import_secret = [](const KeyRecord&) { return CRYPT_ERR_UNSUPPORTED; };
    row.import_public = [](const KeyRecord& record) { return ImportPublic(context(), record); };
    row.generate = [](CryptKeyHandle& secretKey, CryptKeyHandle& publicKey, int bits) {
      return Generate(context(), secretKey, publicKey, bits);
    };
    row.random = [](uint8_t* buffer, size_t length) { return Random(context(), buffer, length); };
    row.public_encrypt = [](const uint8_t* data, size_t length, uint8_t* output, size_t size,
                            const CryptKeyHandle& handle) {
      return PublicEncrypt(context(), data, length, output, size, handle);
    };
    row.private_decrypt = [](const uint8_t* data, size_t length, uint8_t* output, size_t size,
                             const CryptKeyHandle& handle) {
      return PrivateDecrypt(context(), data, length, output, size, handle);
    };
  }
};

}  // namespace

void InstallTokenEngine(CryptEngine& row, int16_t engineNumber) {
  row = CryptEngine{};
  row.id = engineNumber;
  row.present = 1;
  switch (engineNumber) {
    case CRYPT_ENGINE_ETOKEN: Row<CRYPT_ENGINE_ETOKEN>::Fill(row); break;
    case CRYPT_ENGINE_EXTENDED_TOKEN: Row<CRYPT_ENGINE_EXTENDED_TOKEN>::Fill(row); break;
    // Any other number lands here too, so the caller must pass one of the three token engines.
    default: Row<CRYPT_ENGINE_ISBC_TOKEN>::Fill(row); break;
  }
  TokenContext& context = ContextOf(engineNumber);
  context.engine = engineNumber;
  // The context keeps the row's address, so the row must stay where it is until RemoveTokenEngine
  // clears the pointer.
  context.row = &row;
  context.slotIndex = 0;
  // A second Crypt_Initialize without Crypt_Done starts from a fresh module.
  context.module.Unload();
  // Load and seeding both work from the context alone, so its engine number and slot index are set
  // first.
  row.status = LoadEngineModule(context);
  // Seeding needs a session and therefore a loaded module. Its outcome is not looked at: the row's
  // status tells only how the load went.
  if (row.status == kModuleLoaded) SeedTokenRandom(context);
}

void RemoveTokenEngine(CryptEngine& row) {
  // A row with any other id skips the token part and is just emptied.
  if (row.id == CRYPT_ENGINE_ETOKEN || row.id == CRYPT_ENGINE_EXTENDED_TOKEN || row.id == CRYPT_ENGINE_ISBC_TOKEN) {
    TokenContext& context = ContextOf(row.id);
    context.WipePin();
    context.module.Unload();
    context.extended = nullptr;
    context.row = nullptr;
    // Row 2 keeps a path set by control code 3 for the next Crypt_Initialize.
    if (row.id != CRYPT_ENGINE_ETOKEN) context.modulePath.clear();
  }
  // The row is emptied last because its id selects the context and decides above whether the
  // module path is kept.
  row = CryptEngine{};
}

}  // namespace vesk
