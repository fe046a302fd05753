#pragma once
// Finds a named section in an ELF file (32- or 64-bit, either byte order) by its section
// headers. The input is untrusted: every offset and size is checked against the source.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/support/byte_source.h"

namespace halcyra {

// The bytes of the first section called `name`; nullopt when the source is not an ELF file,
// is malformed or truncated, has no such section, the section has no bytes in the file, or it
// is larger than `maxSize`.
std::optional<std::vector<uint8_t>> ReadElfSection(const ByteSource& source, std::string_view name, size_t maxSize);

}  // namespace halcyra
