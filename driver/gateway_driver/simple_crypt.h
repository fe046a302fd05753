#pragma once
// The scrambled form in which the secret-key passphrase (or the token PIN) is kept among the
// settings. It is obfuscation against a glance at the settings, not encryption: anyone with
// the driver can undo it, so the value is treated as a secret all the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/support/secret_bytes.h"

namespace halcyra {

// The three constants of the key sequence, fixed once: the settings page, the driver and every
// stored setting depend on them.
inline constexpr uint32_t kScrambleStartKey = 0x5A3C96E1u;
inline constexpr uint32_t kScrambleMultiplier = 0x2C9277B5u;
inline constexpr uint32_t kScrambleAddend = 0x7F4A7C15u;

// Each byte is XORed with bits 8..15 of the key; the key then advances with the scrambled
// byte: key := (c + key) * multiplier + addend (mod 2^32). With `hex` the result is written as
// two upper-case hexadecimal digits per byte.
std::string Scramble(std::string_view text, bool hex);
// The inverse, into secret storage: the bytes exactly as they were scrambled (8-bit text). With
// `hex` the text is first read as hexadecimal digit pairs (either case); a text that is not (odd
// length, other characters) gives an empty result.
SecretBytes Unscramble(std::string_view text, bool hex);

}  // namespace halcyra
