#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Two lowercase digits per byte, most significant nibble first; writes 2 * count characters
// and no terminator.
void WriteHex(const uint8_t* bytes, size_t count, char* output);

// Reads length / 2 bytes from an even number of digits (0-9, a-f, A-F). False, with the output
// in an unspecified state, for an odd length or any other character.
bool ReadHex(const char* text, size_t length, uint8_t* output);

}  // namespace vesk
