/*
 * Tests version records in two ways. The first tests encode, decode and query a record built in
 * memory by SampleRecord, with no file involved. The later ones read records from real files: a
 * module with known values, the test executable itself, and files that hold no record, for which
 * the reader must return an empty result.
 */
#include "driver/support/version_record.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/support/module_info.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;

// Two translations are listed, but only the second has a block of values. The lookup tests depend
// on that gap.
VersionRecord SampleRecord() {
  VersionRecord record;
  record.fileVersion = {4, 1, 0, 77};
  record.translations = {{0x0409, 0x04B0}, {0x0419, 0x04E3}};
  record.values = {{"StringFileInfo\\041904E3\\FileVersion", "4.1.0.77 рус"},
                   {"StringFileInfo\\041904E3\\ProductName", "Halcyra"}};
  return record;
}

TEST(VersionRecord, EncodesAndDecodes) {
  const VersionRecord record = SampleRecord();
  std::vector<uint8_t> bytes = EncodeVersionRecord(record);
  EXPECT_EQ(DecodeVersionRecord(bytes), record);
  bytes.insert(bytes.end(), {0, 0, 0});  // section padding after the record
  EXPECT_EQ(DecodeVersionRecord(bytes), record);
}

TEST(VersionRecord, EveryTruncationAndForeignMagicAreRefused) {
  std::vector<uint8_t> bytes = EncodeVersionRecord(SampleRecord());
  // Tries every prefix from zero bytes to one short of the whole, so a cut inside any field is
  // covered.
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(DecodeVersionRecord(std::span(bytes.data(), length))) << length;
  // The length stays right and only the fourth byte differs, so the refusal is due to the magic
  // alone.
  bytes[3] = '2';
  EXPECT_FALSE(DecodeVersionRecord(bytes));
}

// Each half takes four digits with leading zeros: 0x0409 and 0xFDE9 give "0409FDE9", and two zeros
// still give eight digits.
TEST(VersionRecord, BlockNamesAreFixedWidthUpperCaseHex) {
  const struct {
    VersionTranslation translation;
    const char* block;
  } cases[] = {
      {{0x0419, 0x04E3}, "041904E3"},
      {{0x0409, 0x04B0}, "040904B0"},
      {{0x0409, 0xFDE9}, "0409FDE9"},
      {{0x0000, 0x0000}, "00000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringBlockName(c.translation), c.block);
}

TEST(VersionRecord, FileVersionComesFromTheFirstTranslationWhoseBlockHasIt) {
  VersionRecord record = SampleRecord();
  EXPECT_EQ(FileVersionString(record), "4.1.0.77 рус");  // 0409 04B0 has no block
  EXPECT_EQ(VersionStringValue(record, "ProductName"), "Halcyra");
  // A value that is absent reads as an empty string.
  EXPECT_EQ(VersionStringValue(record, "CompanyName"), "");

  // The first translation now has a block with this value, so it wins over the second, which was
  // used before.
  record.values["StringFileInfo\\040904B0\\FileVersion"] = "english";
  EXPECT_EQ(FileVersionString(record), "english");

  // Blocks are reached through the translations only: the values are still in the record, but
  // nothing leads to them.
  record.translations.clear();
  EXPECT_EQ(FileVersionString(record), "");
}

// The module built by tests/support/CMakeLists.txt with halcyra_embed_version_record.
TEST(VersionRecordFile, ReadsTheRecordTheBuildEmbedded) {
  const auto record = ReadVersionRecord(VERSIONED_MODULE);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->fileVersion, (std::array<uint16_t, 4>{4, 1, 2, 345}));
  EXPECT_EQ(record->translations, (std::vector<VersionTranslation>{{0x0409, 0x04B0}, {0x0419, 0x04E3}}));
  EXPECT_EQ(FileVersionString(*record), "4.1.2.345 тест");
  EXPECT_EQ(VersionStringValue(*record, "ProductName"), "Halcyra");
  EXPECT_EQ(record->values.size(), 2u);  // only block 041904E3 was asked for
}

TEST(VersionRecordFile, ExecutableCarriesItsOwnRecord) {
  const auto record = ReadVersionRecord(ModulePath());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->fileVersion, (std::array<uint16_t, 4>{1, 2, 3, 4}));
  // The suffix is not part of the four numbers, so the text must come from the record's string
  // value.
  EXPECT_EQ(ModuleVersionText(), "1.2.3.4-exe");
}

// Finds the library that holds dlerror, as an example of a valid shared library without a record.
std::string SystemLibraryPath() {
  Dl_info info{};
  EXPECT_NE(::dladdr(reinterpret_cast<void*>(&::dlerror), &info), 0);
  return info.dli_fname;
}

void WriteFile(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(VersionRecordFile, FilesWithoutARecordGiveNothing) {
  test::TempFolder temp;
  std::ifstream module(VERSIONED_MODULE, std::ios::binary);
  const std::vector<char> moduleBytes((std::istreambuf_iterator<char>(module)), std::istreambuf_iterator<char>());
  // Half of a module that does carry a record: its beginning is intact, but much of what it refers
  // to is cut off.
  WriteFile(temp.path() / "truncated.so",
            std::vector<char>(moduleBytes.begin(), moduleBytes.begin() + moduleBytes.size() / 2));
  WriteFile(temp.path() / "garbage.so", std::vector<char>(4096, '\x7F'));
  WriteFile(temp.path() / "empty.so", {});

  // Besides the files written above, the list has a path that does not exist and a folder. Each
  // has to give an empty result, not an exception.
  for (const std::string& file :
       {SystemLibraryPath(), (temp.path() / "truncated.so").string(), (temp.path() / "garbage.so").string(),
        (temp.path() / "empty.so").string(), (temp.path() / "missing.so").string(), temp.path().string()}) {
    EXPECT_FALSE(ReadVersionRecord(file)) << file;
  }
}

}  // namespace
}  // namespace halcyra
