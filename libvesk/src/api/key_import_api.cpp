// Importing keys into an engine's key store, read as the open calls read them.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/wipe.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_reading.h"

namespace vesk {
namespace {

// Reads a key into a temporary record and hands it to the engine row's import operation; no handle
// is involved. The exported calls differ only in the reader they pass in, which runs after the
// engine has been checked and fills the record. The record is wiped on every way out, including
// when the reader or the engine throws.
template <typename Reader>
int ImportSecret(int engine, Reader&& read) {
  const CryptEngine& row = RequireOperation<&CryptEngine::import_secret>(engine);
  KeyRecord record{};
  WipeOnExit<KeyRecord> wipe(record);
  read(record);
  return row.import_secret(record);
}

template <typename Reader>
int ImportPublic(int engine, const CryptKeyHandle* certifier, Reader&& read) {
  const CryptEngine& row = RequireOperation<&CryptEngine::import_public>(engine);
  // The reader uses the certifier, so its engine has to be present before any text is read.
  if (certifier != nullptr) RequirePresentEngine(certifier->engine);
  // A "public" text may carry an unprotected secret key packet, read into the record too.
  KeyRecord record{};
  WipeOnExit<KeyRecord> wipe(record);
  read(record);
  return row.import_public(record);
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_ImportSecretKey(int engine, const char* text, int length, const char* passphrase) {
  return Guarded([&] {
    // TextLength is called inside the reader, so the text is not measured until the engine is
    // known to support the import.
    return ImportSecret(
        engine, [&](KeyRecord& record) { ReadSecretKeyText(text, TextLength(text, length), passphrase, record); });
  });
}

int Crypt_ImportSecretKeyFromFile(int engine, const char* path, const char* passphrase) {
  return Guarded([&] {
    WipedBuffer text(kSecretKeyFileLimit);
    // The file is read before ImportSecret checks the engine, so if both are wrong, the file's
    // error is the one reported.
    const size_t length = ReadKeyFile(path, text.chars(), text.size());
    return ImportSecret(engine,
                        [&](KeyRecord& record) { ReadSecretKeyText(text.chars(), length, passphrase, record); });
  });
}

int Crypt_ImportPublicKey(int engine, const char* text, int length, uint32_t serial, const CryptKeyHandle* certifier) {
  return Guarded([&] {
    return ImportPublic(engine, certifier, [&](KeyRecord& record) {
      ReadPublicKeyText(text, TextLength(text, length), serial, certifier, record);
    });
  });
}

int Crypt_ImportPublicKeyFromFile(int engine, const char* path, uint32_t serial, const CryptKeyHandle* certifier) {
  return Guarded([&] {
    // Wiped like the secret key's buffer, since this text too may hold an unprotected secret key.
    WipedBuffer text(kPublicKeyFileLimit);
    const size_t length = ReadKeyFile(path, text.chars(), text.size());
    return ImportPublic(engine, certifier,
                        [&](KeyRecord& record) { ReadPublicKeyText(text.chars(), length, serial, certifier, record); });
  });
}

}  // extern "C"
