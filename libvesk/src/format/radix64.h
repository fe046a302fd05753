#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Radix-64 armor: base64 in lines of 64 characters with CR LF, then "=" and the CRC-24 in four
// characters, no line end after it; a zero byte follows in the output, not counted.
// Characters written, or -1 when the output cannot hold the next piece.
int Armor(const uint8_t* data, size_t length, char* output, size_t outputSize);

// Bytes decoded, or -1 for any fault: a character with the top bit set, a malformed group,
// no room for the next group, a partial group at the end, a missing or wrong checksum.
int Unarmor(const char* text, size_t length, uint8_t* output, size_t outputSize);

// A 24-bit checksum as four radix-64 characters, most significant byte first.
void EncodeChecksum(uint32_t crc, char (&out)[4]);
// The reverse; false when the four characters are not a full group of the alphabet.
bool DecodeChecksum(const char (&in)[4], uint32_t& crc);

}  // namespace vesk
