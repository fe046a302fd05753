#pragma once
// Named raw-data resources a module carries: files the build embeds (halcyra_embed_resources in
// cmake/Resources.cmake) into the ELF section ".halcyra_resources" of the module.
//
// Byte layout, numbers little-endian; entries follow each other, zero bytes between entries
// (alignment padding of the linker) are skipped:
//   "HRS1"  nameLength (16-bit)  dataLength (32-bit)  name  data
// Names are compared without regard to ASCII letter case.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/support/module_local.h"

namespace halcyra {

inline constexpr std::string_view kResourceSection = ".halcyra_resources";

// The bytes of resource `name` in the section bytes; nullopt when absent or malformed.
std::optional<std::vector<uint8_t>> FindResourceInSection(std::span<const uint8_t> section, std::string_view name);

// The bytes of resource `name` in a module file; nullopt when the file, the section or the
// resource is missing.
std::optional<std::vector<uint8_t>> ReadModuleResource(const std::string& moduleFile, std::string_view name);

// The resource of the module that holds this code.
HALCYRA_MODULE_LOCAL std::optional<std::vector<uint8_t>> OwnModuleResource(std::string_view name);

}  // namespace halcyra
