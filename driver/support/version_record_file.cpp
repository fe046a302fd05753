#include "driver/support/version_record.h"

#include "driver/support/byte_source.h"
#include "driver/support/elf_sections.h"

namespace halcyra {
namespace {

// Far above any real record; keeps a forged section header from making us read megabytes.
constexpr size_t kMaxRecordSize = 1u << 20;

}  // namespace

std::optional<VersionRecord> ReadVersionRecord(const std::string& file) {
  const auto source = FileByteSource::Open(file);
  if (!source) return std::nullopt;
  const auto section = ReadElfSection(*source, kVersionRecordSection, kMaxRecordSize);
  if (!section) return std::nullopt;
  return DecodeVersionRecord(*section);
}

}  // namespace halcyra
