#pragma once

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"

#include <cstdint>

namespace vesk {

// The record's name as key files carry it: at most 20 characters, zero bytes after them.
void SetRecordName(KeyRecord& record, const char* name);

// Zeroes the caller's handle when there is one.
void ClearHandle(CryptKeyHandle* handle);

// An all-zero handle of the engine and kind, carrying the serial and the name (cut to fit).
void PrepareKeyHandle(CryptKeyHandle& handle, int engine, uint16_t kind, uint32_t serial, const char* name);

// A public key's handle from its record: serial, name, creation time and the token-export
// flag of its check value.
void PreparePublicHandle(CryptKeyHandle& handle, int engine, const KeyRecord& record);

}  // namespace vesk
