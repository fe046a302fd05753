#include "driver/support/elf_sections.h"

#include <array>
#include <cstring>

namespace halcyra {
namespace {

constexpr uint8_t kClass32 = 1, kClass64 = 2;
constexpr uint8_t kLittleEndian = 1, kBigEndian = 2;
constexpr uint32_t kSectionNoBits = 8;       // SHT_NOBITS: occupies no bytes in the file
constexpr uint16_t kExtendedIndex = 0xFFFF;  // SHN_XINDEX: real index kept in section 0
// Extended numbering keeps the count in section 0; a real module has far fewer sections.
constexpr uint64_t kMaxSections = 1u << 20;

// Where the fields this reader needs sit in each ELF class.
struct ElfLayout {
  // Members ending in At are byte positions: the first groups count from the start of the file
  // header, the last row from the start of a section header. wordSize is the width of offsets and
  // sizes, 4 or 8 bytes.
  size_t headerSize;
  size_t sectionTableOffsetAt, wordSize;
  size_t sectionHeaderSizeAt, sectionCountAt, namesIndexAt;
  size_t sectionHeaderSize;
  size_t nameAt, typeAt, offsetAt, sizeAt, linkAt;
};
constexpr ElfLayout kElf32{52, 0x20, 4, 0x2E, 0x30, 0x32, 40, 0x00, 0x04, 0x10, 0x14, 0x18};
constexpr ElfLayout kElf64{64, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 0x00, 0x04, 0x18, 0x20, 0x28};

struct SectionHeader {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

// Keeps references to the source and the layout, so both must outlive it.
class ElfFile {
 public:
  ElfFile(const ByteSource& source, const ElfLayout& layout, bool bigEndian)
      : source_(source), layout_(layout), bigEndian_(bigEndian) {}

  bool ReadHeader() {
    std::array<uint8_t, 64> header{};
    // The buffer fits the larger header; the span is cut to 52 bytes for a 32-bit file, so that no
    // more than its own header has to be present.
    const std::span<uint8_t> bytes(header.data(), layout_.headerSize);
    if (!source_.ReadAt(0, bytes)) return false;
    tableOffset_ = Field(bytes, layout_.sectionTableOffsetAt, layout_.wordSize);
    entrySize_ = Field(bytes, layout_.sectionHeaderSizeAt, 2);
    count_ = Field(bytes, layout_.sectionCountAt, 2);
    namesIndex_ = Field(bytes, layout_.namesIndexAt, 2);
    // Entries may be larger than the known layout, since Section steps by the file's own entry
    // size. Smaller ones are refused, because the fields would run into the next entry.
    if (tableOffset_ == 0 || entrySize_ < layout_.sectionHeaderSize) return false;
    if (count_ == 0 || namesIndex_ == kExtendedIndex) {
      // Section uses only the table offset and entry size, which are already set and checked at
      // this point, so it can supply the missing count or name index.
      const auto first = Section(0);
      if (!first) return false;
      if (count_ == 0) count_ = first->size;
      if (namesIndex_ == kExtendedIndex) namesIndex_ = first->link;
    }
    return count_ > 0 && count_ <= kMaxSections && namesIndex_ < count_;
  }

  std::optional<std::vector<uint8_t>> Find(std::string_view name, size_t maxSize) const {
    const auto names = Section(namesIndex_);
    // With this range proven, NameMatches can add a name offset to the table's offset without
    // overflow.
    if (!names || names->type == kSectionNoBits || !RangeInside(names->offset, names->size, source_.Size()))
      return std::nullopt;
    // Entry 0 is reserved by the format and never describes a real section.
    for (uint64_t i = 1; i < count_; ++i) {
      const auto section = Section(i);
      if (!section) return std::nullopt;
      if (!NameMatches(*names, section->name, name)) continue;
      // The first section with the name settles the result, even when it is unusable. The size
      // limit is applied before the allocation, so a false size in the header cannot demand a huge
      // buffer.
      if (section->type == kSectionNoBits || section->size > maxSize) return std::nullopt;
      std::vector<uint8_t> content(static_cast<size_t>(section->size));
      if (!source_.ReadAt(section->offset, content)) return std::nullopt;
      return content;
    }
    return std::nullopt;
  }

 private:
  uint64_t Field(std::span<const uint8_t> bytes, size_t at, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      // Bytes are taken from the most significant down. For the little-endian bytes 34 12 the one
      // at `at + 1` comes first, giving 0x12 and then 0x1234.
      const uint8_t byte = bytes[bigEndian_ ? at + i : at + width - 1 - i];
      value = (value << 8) | byte;
    }
    return value;
  }

  std::optional<SectionHeader> Section(uint64_t index) const {
    // index < kMaxSections and entrySize_ < 65536, so the product cannot overflow.
    const uint64_t relative = index * entrySize_;
    // The table offset comes from the file and may be near the top of the 64-bit range, so the sum
    // is checked before it is formed.
    if (tableOffset_ > UINT64_MAX - relative) return std::nullopt;
    std::array<uint8_t, 64> raw{};
    const std::span<uint8_t> bytes(raw.data(), layout_.sectionHeaderSize);
    if (!source_.ReadAt(tableOffset_ + relative, bytes)) return std::nullopt;
    SectionHeader header;
    header.name = static_cast<uint32_t>(Field(bytes, layout_.nameAt, 4));
    header.type = static_cast<uint32_t>(Field(bytes, layout_.typeAt, 4));
    header.offset = Field(bytes, layout_.offsetAt, layout_.wordSize);
    header.size = Field(bytes, layout_.sizeAt, layout_.wordSize);
    header.link = static_cast<uint32_t>(Field(bytes, layout_.linkAt, 4));
    return header;
  }

  // Compares the NUL-terminated name at `nameOffset` of the name table with `wanted`.
  bool NameMatches(const SectionHeader& names, uint32_t nameOffset, std::string_view wanted) const {
    // One byte more than the name is read so that the terminator is compared too: looking for
    // ".text" reads 6 bytes, and ".text2" fails because its sixth byte is not zero.
    const uint64_t length = wanted.size() + 1;
    if (!RangeInside(nameOffset, length, names.size)) return false;
    std::vector<uint8_t> stored(length);
    if (!source_.ReadAt(names.offset + nameOffset, stored)) return false;
    return stored.back() == 0 && std::memcmp(stored.data(), wanted.data(), wanted.size()) == 0;
  }

  const ByteSource& source_;
  const ElfLayout& layout_;
  bool bigEndian_;
  uint64_t tableOffset_ = 0;
  uint64_t entrySize_ = 0;
  uint64_t count_ = 0;
  uint64_t namesIndex_ = 0;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadElfSection(const ByteSource& source, std::string_view name, size_t maxSize) {
  std::array<uint8_t, 16> ident{};
  if (!source.ReadAt(0, ident)) return std::nullopt;
  if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') return std::nullopt;
  const uint8_t elfClass = ident[4], byteOrder = ident[5];
  if ((elfClass != kClass32 && elfClass != kClass64) || (byteOrder != kLittleEndian && byteOrder != kBigEndian))
    return std::nullopt;
  ElfFile file(source, elfClass == kClass64 ? kElf64 : kElf32, byteOrder == kBigEndian);
  if (!file.ReadHeader()) return std::nullopt;
  return file.Find(name, maxSize);
}

}  // namespace halcyra
