// Feeds arbitrary bytes to the module-file reader: first as an ELF file holding the version
// record section, then as a bare record.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/support/byte_source.h"
#include "driver/support/elf_sections.h"
#include "driver/support/version_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (const auto section =
          halcyra::ReadElfSection(halcyra::MemoryByteSource(input), halcyra::kVersionRecordSection, 1u << 20)) {
    if (const auto record = halcyra::DecodeVersionRecord(*section)) (void)halcyra::FileVersionString(*record);
  }
  if (const auto record = halcyra::DecodeVersionRecord(input)) (void)halcyra::FileVersionString(*record);
  return 0;
}
