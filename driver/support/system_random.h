#pragma once
// Bytes from the operating system's random source, for names and numbers that must not be
// guessed (temporary file names, session numbers, class identifiers).
#include <cstdint>
#include <span>

namespace halcyra {

// Fills `out` completely; false when the system's source fails.
bool SystemRandomBytes(std::span<uint8_t> out);

}  // namespace halcyra
