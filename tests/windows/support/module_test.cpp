/*
 * Checks what a module can tell about itself: its path, version record and raw resources. A helper
 * library is loaded at run time and asked through its exports, while other tests read the same
 * library from outside by its path. The notes file is the reference for the resource bytes of both
 * the library and the test program. The last test covers generated identifiers and needs no
 * library.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/signing/shared_module.h"
#include "driver/support/module_info.h"
#include "driver/support/module_resources.h"
#include "driver/support/path_text.h"
#include "driver/support/version_record.h"
#include "platform/automation/guid.h"
#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;

// The versioned library lies beside the test program.
std::string VersionedModulePath() {
  // Built from the executable's own path, so the current directory of the test run does not
  // matter.
  return Utf8FromPath(PathFromUtf8(test::ExecutablePath()).parent_path() / VERSIONED_MODULE);
}

std::string Notes() {
  // Binary mode keeps the line ends as they are, since the text is compared byte for byte with the
  // embedded resource.
  std::ifstream in(MODULE_NOTES, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loaded by the signing binding's loader, the library names its own file and version.
TEST(WindowsModuleInfo, LibraryAnswersForItself) {
  SharedModule module = SharedModule::Load(VersionedModulePath());
  ASSERT_TRUE(module.IsLoaded());
  using Text = const char* (*)();
  using Resource = const char* (*)(const char*);
  // The casts cannot be checked by the compiler: the pointer types must match the signatures of
  // the library's exports.
  const auto path = reinterpret_cast<Text>(module.Symbol("VersionedModulePath"));
  const auto version = reinterpret_cast<Text>(module.Symbol("VersionedModuleVersionText"));
  const auto resource = reinterpret_cast<Resource>(module.Symbol("VersionedModuleResource"));
  ASSERT_TRUE(path && version && resource);
  EXPECT_EQ(module.Symbol("NoSuchExport"), nullptr);

  // The exports share one string inside the library, so a returned pointer holds only until the
  // next call. Each answer is copied into a string at once.
  EXPECT_EQ(std::string(path()), VersionedModulePath());
  EXPECT_EQ(std::string(version()), "4.1.2.345 тест");
  EXPECT_EQ(std::string(resource("notes")), Notes());
  EXPECT_EQ(std::string(resource("HELP")), "(none)");  // the executable's, not the library's

  // The function pointers lead into the library and must not be called after this.
  module.Reset();
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_FALSE(SharedModule::Load(VersionedModulePath() + ".none").IsLoaded());
}

TEST(WindowsVersionRecord, ReadsTheVersionResourceTheBuildEmbedded) {
  const auto record = ReadVersionRecord(VersionedModulePath());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->fileVersion, (std::array<uint16_t, 4>{4, 1, 2, 345}));
  // Pairs of language and code page: US English with Unicode, then Russian with 1251.
  const std::vector<VersionTranslation> translations{{0x0409, 0x04B0}, {0x0419, 0x04E3}};
  EXPECT_EQ(record->translations, translations);
  // Only the second translation has a block: the lookup passes over the first.
  EXPECT_EQ(FileVersionString(*record), "4.1.2.345 тест");
  EXPECT_EQ(VersionStringValue(*record, "ProductName"), "Halcyra");
  EXPECT_EQ(VersionStringValue(*record, "CompanyName"), "");
  // Keys join the language and code page as eight hex digits, so 0x0409 and 0x04B0 give 040904B0.
  // No value may appear under a translation that has no block.
  EXPECT_EQ(record->values.count("StringFileInfo\\040904B0\\FileVersion"), 0u);
}

TEST(WindowsVersionRecord, FilesWithoutAResourceGiveNothing) {
  // The first file exists but holds no version resource; the second does not exist.
  EXPECT_FALSE(ReadVersionRecord(MODULE_NOTES));
  EXPECT_FALSE(ReadVersionRecord(VersionedModulePath() + ".none"));
}

TEST(WindowsModuleResources, FoundByNameInAnyLetterCase) {
  const std::string notes = Notes();
  // With an empty reference the comparisons below would also pass for empty resources.
  ASSERT_FALSE(notes.empty());
  for (const char* name : {"HELP", "help", "Help"}) {
    const auto own = OwnModuleResource(name);
    ASSERT_TRUE(own) << name;
    EXPECT_EQ(std::string(own->begin(), own->end()), notes) << name;
  }
  // The library keeps the same bytes under another name, and they are read here by its path rather
  // than through its exports.
  const auto other = ReadModuleResource(VersionedModulePath(), "Notes");
  ASSERT_TRUE(other);
  EXPECT_EQ(std::string(other->begin(), other->end()), notes);
}

TEST(WindowsModuleResources, NamesThatAreNotPlainFindNothing) {
  // The resource functions read "#1" as the number 1, and a name cut at its null character would
  // turn "HELP\0X" into the existing "HELP". Both must be refused as names.
  for (const std::string& name :
       {std::string(""), std::string("MISSING"), std::string("#1"), std::string("HELP\0X", 6)}) {
    EXPECT_FALSE(OwnModuleResource(name)) << name;
    EXPECT_FALSE(ReadModuleResource(VersionedModulePath(), name)) << name;
  }
  EXPECT_FALSE(ReadModuleResource(MODULE_NOTES, "HELP"));
}

TEST(WindowsGuid, GeneratedIdentifiersAreFreshVersion4) {
  const automation::Guid a = automation::Guid::Generate();
  const automation::Guid b = automation::Guid::Generate();
  EXPECT_NE(a, b);
  // The top four bits of data3 hold the version. The top two bits of data4[0] are the variant and
  // must be 10, so that byte lies between 0x80 and 0xBF.
  EXPECT_EQ(a.data3 >> 12, 4);
  EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
  EXPECT_EQ(automation::Guid::Parse(a.ToString()), a);
}

}  // namespace
}  // namespace halcyra
