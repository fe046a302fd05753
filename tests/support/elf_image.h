#pragma once
// Builds small ELF images in memory (either class, either byte order) for the reader's tests,
// with a way to overwrite single header fields afterwards.
#include <cstdint>
#include <string>
#include <vector>

namespace halcyra::test {

struct ElfSectionSpec {
  std::string name;
  std::vector<uint8_t> bytes;
  uint32_t type = 1;  // SHT_PROGBITS
};

class ElfImage {
 public:
  ElfImage(bool is64, bool bigEndian, const std::vector<ElfSectionSpec>& sections);

  std::vector<uint8_t>& bytes() { return bytes_; }
  // Section headers: index 0 is the null section, then `sections` in order, then ".shstrtab".
  size_t SectionCount() const { return count_; }
  size_t NamesIndex() const { return count_ - 1; }

  // Header fields.
  void SetSectionTableOffset(uint64_t value) { Put(is64_ ? 0x28 : 0x20, is64_ ? 8 : 4, value); }
  void SetSectionHeaderSize(uint64_t value) { Put(is64_ ? 0x3A : 0x2E, 2, value); }
  void SetSectionCount(uint64_t value) { Put(is64_ ? 0x3C : 0x30, 2, value); }
  void SetNamesIndex(uint64_t value) { Put(is64_ ? 0x3E : 0x32, 2, value); }
  // Fields of section header `index`.
  void SetSectionName(size_t index, uint64_t value) { Put(HeaderAt(index), 4, value); }
  void SetSectionType(size_t index, uint64_t value) { Put(HeaderAt(index) + 4, 4, value); }
  void SetSectionOffset(size_t index, uint64_t value) { Put(HeaderAt(index) + (is64_ ? 0x18 : 0x10), Word(), value); }
  void SetSectionSize(size_t index, uint64_t value) { Put(HeaderAt(index) + (is64_ ? 0x20 : 0x14), Word(), value); }
  void SetSectionLink(size_t index, uint64_t value) { Put(HeaderAt(index) + (is64_ ? 0x28 : 0x18), 4, value); }

 private:
  size_t Word() const { return is64_ ? 8 : 4; }
  size_t HeaderAt(size_t index) const { return tableOffset_ + index * (is64_ ? 64 : 40); }
  void Put(size_t at, size_t width, uint64_t value);

  bool is64_;
  bool bigEndian_;
  size_t count_ = 0;
  size_t tableOffset_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace halcyra::test
