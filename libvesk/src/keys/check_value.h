#pragma once

#include "libvesk/src/core/key_record.h"

#include <cstdint>

namespace vesk {

// Start values of a key's check value: one marks keys exported by the token engines 2 and 4,
// the other every other engine.
inline constexpr uint16_t kCheckStartTokenExport = 0xBD63;
inline constexpr uint16_t kCheckStartOther = 0xF7D6;

uint16_t CheckStartFor(int engine);

// CRC-16/ARC (reflected, polynomial 0xA001, no final inversion) over the first 20 bytes of
// the record's name, the zero bytes after the name included.
uint16_t KeyCheckValue(const KeyRecord& record, uint16_t start);

// True when the record's check value was made with the token-export start value.
bool IsTokenExport(const KeyRecord& record);

}  // namespace vesk
