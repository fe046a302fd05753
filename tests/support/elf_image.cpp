/*
 * Lays out an image from front to back: ELF header, section bytes, padding to a multiple of 8,
 * then the section header table. Offsets are noted as the bytes are appended, and the header
 * fields are filled in last, through the same setters the tests use to damage an image.
 */
#include "tests/support/elf_image.h"

namespace halcyra::test {

ElfImage::ElfImage(bool is64, bool bigEndian, const std::vector<ElfSectionSpec>& sections)
    : is64_(is64), bigEndian_(bigEndian) {
  const size_t headerSize = is64 ? 64 : 52;
  bytes_.assign(headerSize, 0);
  bytes_[0] = 0x7F, bytes_[1] = 'E', bytes_[2] = 'L', bytes_[3] = 'F';
  bytes_[4] = is64 ? 2 : 1;
  bytes_[5] = bigEndian ? 2 : 1;
  bytes_[6] = 1;

  std::vector<ElfSectionSpec> all = sections;
  // The leading NUL makes offset 0 the empty name, which the null section uses. A first section
  // ".text" gets offset 1 and the next one offset 7.
  std::string names(1, '\0');
  std::vector<size_t> nameOffsets, dataOffsets;
  for (const auto& section : all) {
    nameOffsets.push_back(names.size());
    names += section.name + '\0';
  }
  nameOffsets.push_back(names.size());
  // The table must contain its own name before its bytes are copied into the section list.
  names += std::string(".shstrtab") + '\0';
  all.push_back({".shstrtab", std::vector<uint8_t>(names.begin(), names.end()), 3});

  for (const auto& section : all) {
    dataOffsets.push_back(bytes_.size());
    // Type 8, SHT_NOBITS, occupies no file bytes, though its offset and size are still recorded.
    if (section.type != 8) bytes_.insert(bytes_.end(), section.bytes.begin(), section.bytes.end());
  }
  while (bytes_.size() % 8 != 0) bytes_.push_back(0);

  count_ = all.size() + 1;
  tableOffset_ = bytes_.size();
  // The table must have its place and size before the setters run, because they write at offsets
  // derived from tableOffset_ and do not grow the image.
  bytes_.resize(tableOffset_ + count_ * (is64 ? 64 : 40), 0);
  SetSectionTableOffset(tableOffset_);
  SetSectionHeaderSize(is64 ? 64 : 40);
  SetSectionCount(count_);
  SetNamesIndex(NamesIndex());
  for (size_t i = 0; i < all.size(); ++i) {
    SetSectionName(i + 1, nameOffsets[i]);
    SetSectionType(i + 1, all[i].type);
    SetSectionOffset(i + 1, dataOffsets[i]);
    SetSectionSize(i + 1, all[i].bytes.size());
  }
}

void ElfImage::Put(size_t at, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) {
    // With width 2 and value 0x0102, little-endian order writes 02 01 and big-endian order 01 02.
    const size_t shift = 8 * (bigEndian_ ? width - 1 - i : i);
    bytes_.at(at + i) = static_cast<uint8_t>(value >> shift);
  }
}

}  // namespace halcyra::test
