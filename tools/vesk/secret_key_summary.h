#pragma once
// What a listing shows of a secret key file without its passphrase: the key packet's clear
// head (serial, creation time, modulus size) and whether the rest is protected. The key itself
// is only ever opened by libvesk.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesktool {

struct SecretKeySummary {
  uint32_t serial = 0;
  uint32_t created = 0;  // seconds since 1970, UTC
  uint32_t bits = 0;     // of the modulus
  bool protected_by_passphrase = false;
};

// Reads the radix-64 text section of a secret key envelope; nothing when it is damaged or holds
// no secret key packet first.
std::optional<SecretKeySummary> SummariseSecretKey(std::string_view armored_text);

// The radix-64 armor's bytes, with its CRC-24 checked; nothing for any fault.
std::optional<std::string> Unarmor(std::string_view text);

}  // namespace vesktool
