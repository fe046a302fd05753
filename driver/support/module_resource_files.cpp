#include "driver/support/module_resources.h"

#include "driver/support/byte_source.h"
#include "driver/support/elf_sections.h"
#include "driver/support/module_info.h"

namespace halcyra {
namespace {

// The manual and its pictures; anything larger is not a resource of ours.
constexpr size_t kMaxSectionSize = 64u << 20;

}  // namespace

std::optional<std::vector<uint8_t>> ReadModuleResource(const std::string& moduleFile, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto source = FileByteSource::Open(moduleFile);
  if (!source) return std::nullopt;
  const auto section = ReadElfSection(*source, kResourceSection, kMaxSectionSize);
  if (!section) return std::nullopt;
  return FindResourceInSection(*section, name);
}

std::optional<std::vector<uint8_t>> OwnModuleResource(std::string_view name) {
  return ReadModuleResource(ModulePath(), name);
}

}  // namespace halcyra
