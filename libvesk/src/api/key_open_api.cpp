// Opening keys: from key file texts, key files, bare armored blocks and engine key stores.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/wipe.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_handle.h"
#include "libvesk/src/keys/key_reading.h"

namespace vesk {
namespace {

// Clears the handle, checks the engine, reads the record and opens it on the engine.
template <typename Reader>
int OpenSecret(int engine, CryptKeyHandle* handle, Reader&& read) {
  // Comes first so that any later failure leaves an empty handle, not an old key. It also runs
  // before the null check below, so ClearHandle has to accept null.
  ClearHandle(handle);
  const CryptEngine& row = RequireOperation<&CryptEngine::open_secret>(engine);
  // Checked after the engine, so a bad engine number is reported ahead of a null handle.
  RequireArguments(handle);
  KeyRecord record{};
  // Declared before the reader runs, so a passphrase or format error halfway through still wipes
  // what was already read.
  WipeOnExit<KeyRecord> wipe(record);
  read(record);
  // Has to follow the read, which supplies serial and name, and precede open_secret, which
  // receives the prepared handle.
  PrepareKeyHandle(*handle, engine, CRYPT_KEY_SECRET, record.serial, record.name);
  return row.open_secret(record, *handle);
}

// Same order as OpenSecret, with the certifier's engine checked before anything is read. A null
// certifier skips that check.
template <typename Reader>
int OpenPublic(int engine, CryptKeyHandle* handle, const CryptKeyHandle* certifier, Reader&& read) {
  ClearHandle(handle);
  const CryptEngine& row = RequireOperation<&CryptEngine::open_public>(engine);
  if (certifier != nullptr) RequirePresentEngine(certifier->engine);
  RequireArguments(handle);
  // A "public" text may carry an unprotected secret key packet, read into the record too.
  KeyRecord record{};
  WipeOnExit<KeyRecord> wipe(record);
  read(record);
  // Takes the whole record, as a public handle can also carry a creation time and flags.
  PreparePublicHandle(*handle, engine, record);
  return row.open_public(record, *handle);
}

// The store calls hand the engine a record that carries only the serial.
template <auto OpenOperation>
int OpenFromStore(int engine, uint32_t serial, uint16_t kind, CryptKeyHandle* handle) {
  ClearHandle(handle);
  const CryptEngine& row = RequireOperation<OpenOperation>(engine);
  RequireArguments(handle);
  // Not wiped on exit, unlike the records above, because only the serial is put in here.
  KeyRecord record{};
  record.serial = serial;
  // The name stays empty, as a serial is all the caller gives.
  PrepareKeyHandle(*handle, engine, kind, serial, "");
  // The same template argument picks the operation that is checked and the one that is called, so
  // the two cannot differ. The kind is a separate argument, and callers must pass the one that
  // matches.
  return (row.*OpenOperation)(record, *handle);
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_OpenSecretKey(int engine, const char* text, int length, const char* passphrase, CryptKeyHandle* key) {
  return Guarded([&] {
    return OpenSecret(
        engine, key, [&](KeyRecord& record) { ReadSecretKeyText(text, TextLength(text, length), passphrase, record); });
  });
}

int Crypt_OpenSecretKeyFromFile(int engine, const char* path, const char* passphrase, CryptKeyHandle* key) {
  return Guarded([&] {
    // OpenSecret clears the handle too, but it is not reached when the file cannot be read.
    ClearHandle(key);
    WipedBuffer text(kSecretKeyFileLimit);
    const size_t length = ReadKeyFile(path, text.chars(), text.size());
    return OpenSecret(engine, key,
                      [&](KeyRecord& record) { ReadSecretKeyText(text.chars(), length, passphrase, record); });
  });
}

int Crypt_OpenSecretKeyFromStore(int engine, uint32_t serial, CryptKeyHandle* key) {
  return Guarded([&] { return OpenFromStore<&CryptEngine::open_secret>(engine, serial, CRYPT_KEY_SECRET, key); });
}

int Crypt_OpenSecretKey2(int engine, const char* block, int length, const char* passphrase, CryptKeyHandle* key) {
  return Guarded([&] {
    // Takes a bare armored block through ReadKeyBlock, where Crypt_OpenSecretKey takes a key
    // file's text.
    return OpenSecret(engine, key,
                      [&](KeyRecord& record) { ReadKeyBlock(block, TextLength(block, length), passphrase, record); });
  });
}

int Crypt_OpenPublicKey(int engine, const char* text, int length, uint32_t serial, CryptKeyHandle* key,
                        const CryptKeyHandle* certifier) {
  return Guarded([&] {
    return OpenPublic(engine, key, certifier, [&](KeyRecord& record) {
      ReadPublicKeyText(text, TextLength(text, length), serial, certifier, record);
    });
  });
}

int Crypt_OpenPublicKeyFromFile(int engine, const char* path, uint32_t serial, CryptKeyHandle* key,
                                const CryptKeyHandle* certifier) {
  return Guarded([&] {
    ClearHandle(key);
    // The buffer has to outlive OpenPublic, whose reader refers to it by reference.
    WipedBuffer text(kPublicKeyFileLimit);
    const size_t length = ReadKeyFile(path, text.chars(), text.size());
    return OpenPublic(engine, key, certifier,
                      [&](KeyRecord& record) { ReadPublicKeyText(text.chars(), length, serial, certifier, record); });
  });
}

int Crypt_OpenPublicKeyFromStore(int engine, uint32_t serial, CryptKeyHandle* key) {
  return Guarded([&] { return OpenFromStore<&CryptEngine::open_public>(engine, serial, CRYPT_KEY_PUBLIC, key); });
}

int Crypt_OpenPublicKey2(int engine, const char* block, int length, CryptKeyHandle* key) {
  return Guarded([&] {
    // The first null means that no certifier's engine is checked, the second that there is no
    // passphrase. With no serial parameter, the caller cannot choose among several keys, as
    // Crypt_OpenPublicKey allows.
    return OpenPublic(engine, key, nullptr,
                      [&](KeyRecord& record) { ReadKeyBlock(block, TextLength(block, length), nullptr, record); });
  });
}

}  // extern "C"
