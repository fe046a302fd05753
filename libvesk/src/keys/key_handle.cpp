/*
 * Fills records and handles, zeroing the target first so that no old field survives and a
 * shortened name is still followed by zero bytes.
 */
#include "libvesk/src/keys/key_handle.h"

#include "libvesk/src/keys/check_value.h"

#include <cstring>

namespace vesk {

namespace {
constexpr size_t kFileNameLength = 20;
}  // namespace

void SetRecordName(KeyRecord& record, const char* name) {
  // The name must not point into this record, as it would be cleared before the copy.
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name, strnlen(name, kFileNameLength));
}

void ClearHandle(CryptKeyHandle* handle) {
  if (handle != nullptr) std::memset(handle, 0, sizeof *handle);
}

void PrepareKeyHandle(CryptKeyHandle& handle, int engine, uint16_t kind, uint32_t serial, const char* name) {
  std::memset(&handle, 0, sizeof handle);
  handle.engine = static_cast<int16_t>(engine);
  handle.kind = kind;
  handle.serial = serial;
  // Copies at most one byte less than the field holds, so the last stays zero as terminator.
  std::memcpy(handle.name, name, strnlen(name, sizeof handle.name - 1));
}

void PreparePublicHandle(CryptKeyHandle& handle, int engine, const KeyRecord& record) {
  // Clears the whole handle, so it must come before the time and the flag.
  PrepareKeyHandle(handle, engine, CRYPT_KEY_PUBLIC, record.serial, record.name);
  handle.created = record.created;
  if (IsTokenExport(record)) handle.flags |= CRYPT_KEY_FLAG_TOKEN_EXPORT;
}

}  // namespace vesk
