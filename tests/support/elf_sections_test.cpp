/*
 * Tests ReadElfSection, which looks up a section by name and returns its bytes or nothing. Each
 * test builds a small valid image with ElfImage, may overwrite single header fields or cut the
 * bytes short, and then runs the lookup on the result. Valid variants must yield the payload, and
 * damaged ones an empty optional.
 */
#include "driver/support/elf_sections.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/elf_image.h"

namespace halcyra {
namespace {

using test::ElfImage;

const std::vector<uint8_t> kPayload = {'p', 'a', 'y', 'l', 'o', 'a', 'd'};
// The null section takes index 0 and ".text" index 1, so ".wanted" is 2; reordering the list in
// MakeImage changes this.
constexpr size_t kTarget = 2;  // section header index of ".wanted" in MakeImage

ElfImage MakeImage(bool is64 = true, bool bigEndian = false) {
  // ".wanted2" begins with the whole of ".wanted", so a reader that compares only a prefix can be
  // caught.
  return ElfImage(is64, bigEndian, {{".text", {0x90, 0x90}}, {".wanted", kPayload}, {".wanted2", {1}}});
}

std::optional<std::vector<uint8_t>> Find(ElfImage& image, std::string_view name = ".wanted", size_t max = 4096) {
  return ReadElfSection(MemoryByteSource(image.bytes()), name, max);
}

TEST(ElfSections, FindsSectionInEveryClassAndByteOrder) {
  for (bool is64 : {false, true}) {
    for (bool bigEndian : {false, true}) {
      ElfImage image = MakeImage(is64, bigEndian);
      EXPECT_EQ(Find(image), kPayload) << "64-bit " << is64 << ", big-endian " << bigEndian;
      EXPECT_EQ(Find(image, ".wanted2"), std::vector<uint8_t>{1});
    }
  }
}

TEST(ElfSections, NameMustMatchWhole) {
  ElfImage image = MakeImage();
  EXPECT_FALSE(Find(image, ".want"));
  EXPECT_FALSE(Find(image, ".wanted22"));
  EXPECT_FALSE(Find(image, ""));
}

TEST(ElfSections, RefusesSectionsWithoutFileBytesOrTooLarge) {
  ElfImage image = MakeImage();
  // The limit is 6 bytes against a payload of 7; the section is refused, not shortened.
  EXPECT_FALSE(Find(image, ".wanted", kPayload.size() - 1));
  image.SetSectionType(kTarget, 8);  // SHT_NOBITS
  EXPECT_FALSE(Find(image));
}

// ELF's escape for large section counts: a header count of 0 sends the reader to the size field of
// section 0, and a names index of 0xFFFF to its link field. Here those hold 5 and 4, for the null
// section, three named ones and ".shstrtab".
TEST(ElfSections, ReadsExtendedSectionNumbering) {
  ElfImage image = MakeImage();
  image.SetSectionSize(0, image.SectionCount());
  image.SetSectionLink(0, image.NamesIndex());
  image.SetSectionCount(0);
  image.SetNamesIndex(0xFFFF);
  EXPECT_EQ(Find(image), kPayload);
}

TEST(ElfSections, MalformedImagesGiveNothing) {
  const struct {
    const char* what;
    std::function<void(ElfImage&)> damage;
  } cases[] = {
      {"no section table", [](ElfImage& i) { i.SetSectionTableOffset(0); }},
      {"table past the end", [](ElfImage& i) { i.SetSectionTableOffset(i.bytes().size()); }},
      {"table offset wraps", [](ElfImage& i) { i.SetSectionTableOffset(UINT64_MAX - 8); }},
      {"header size too small", [](ElfImage& i) { i.SetSectionHeaderSize(39); }},
      {"names index out of range", [](ElfImage& i) { i.SetNamesIndex(i.SectionCount()); }},
      {"extended count absurd",
       [](ElfImage& i) {
         i.SetSectionCount(0);
         i.SetSectionSize(0, UINT64_MAX);
       }},
      {"names table past the end", [](ElfImage& i) { i.SetSectionOffset(i.NamesIndex(), i.bytes().size()); }},
      {"names table size wraps", [](ElfImage& i) { i.SetSectionSize(i.NamesIndex(), UINT64_MAX); }},
      {"name offset past names", [](ElfImage& i) { i.SetSectionName(kTarget, 0xFFFFFFFF); }},
      {"section past the end", [](ElfImage& i) { i.SetSectionOffset(kTarget, i.bytes().size()); }},
      {"section size wraps", [](ElfImage& i) { i.SetSectionOffset(kTarget, UINT64_MAX - 2); }},
      {"not ELF", [](ElfImage& i) { i.bytes()[1] = 'X'; }},
      {"unknown class", [](ElfImage& i) { i.bytes()[4] = 3; }},
      {"unknown byte order", [](ElfImage& i) { i.bytes()[5] = 0; }},
  };
  // Each case damages a fresh image, so faults never add up. The wrapping values aim at bounds
  // checks that add before comparing: in the 64-bit image, offset UINT64_MAX - 2 plus the 7
  // payload bytes overflows to 4, which looks well inside the file.
  for (const auto& c : cases) {
    for (bool is64 : {false, true}) {
      ElfImage image = MakeImage(is64);
      c.damage(image);
      EXPECT_FALSE(Find(image)) << c.what << ", 64-bit " << is64;
    }
  }
}

TEST(ElfSections, EveryTruncationGivesNothing) {
  ElfImage image = MakeImage();
  const std::vector<uint8_t>& whole = image.bytes();
  // Stops one byte short of the whole image, so even losing the last byte must make the lookup
  // fail.
  for (size_t length = 0; length < whole.size(); ++length) {
    const std::span<const uint8_t> prefix(whole.data(), length);
    EXPECT_FALSE(ReadElfSection(MemoryByteSource(prefix), ".wanted", 4096)) << length;
  }
}

}  // namespace
}  // namespace halcyra
