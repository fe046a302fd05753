/*
 * Runs the file helpers and the random source against real files in a temporary folder. Most names
 * are Cyrillic, so a path that lost its characters on the way between UTF-8 and the wide API would
 * not find its file. Each file test makes its own folder and shares nothing with the others.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "driver/support/byte_source.h"
#include "driver/support/file_status.h"
#include "driver/support/path_text.h"
#include "driver/support/replace_file.h"
#include "driver/support/system_random.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(WindowsFileStatus, TellsKindsWithoutFollowingLinks) {
  TempFolder folder;
  const fs::path file = folder.path() / L"ключ.txt";
  std::ofstream(file) << "12345";
  fs::create_directory(folder.path() / L"папка");
  // The system may refuse to make links; the link case is then passed over and the other kinds are
  // still checked.
  const bool links = test::MakeSymbolicLink(file, folder.path() / L"ссылка");
  struct Case {
    const wchar_t* name;
    std::optional<FileKind> kind;
  } cases[] = {{L"ключ.txt", FileKind::Regular},
               {L"папка", FileKind::Folder},
               {L"ссылка", FileKind::Link},
               {L"нет", std::nullopt}};
  for (const Case& c : cases) {
    if (c.kind == FileKind::Link && !links) continue;
    const std::string path = folder.Utf8(c.name);
    const auto status = NameStatus(path);
    // An assertion, because `*c.kind` below may be read only when both sides have a value. For the
    // missing name both are empty, and an empty kind never equals Regular, so IsPlainFile must say
    // false.
    ASSERT_EQ(status.has_value(), c.kind.has_value()) << path;
    if (status) {
      EXPECT_EQ(status->kind, *c.kind) << path;
    }
    EXPECT_EQ(IsPlainFile(path), c.kind == FileKind::Regular) << path;
  }
  EXPECT_EQ(NameStatus(Utf8FromPath(file))->identity.size, 5);
}

TEST(WindowsFileStatus, IdentityChangesWhenTheFileIsReplaced) {
  TempFolder folder;
  const std::string path = folder.Utf8(L"secret.key");
  ASSERT_TRUE(ReplaceFileContents(path, "first"));
  const FileIdentity first = NameStatus(path)->identity;
  // Two looks at an untouched file must agree; otherwise the difference after the replacement
  // would prove nothing.
  EXPECT_EQ(NameStatus(path)->identity, first);
  ASSERT_TRUE(ReplaceFileContents(path, "other"));  // same size, another file
  EXPECT_NE(NameStatus(path)->identity, first);
}

TEST(WindowsFileStatus, MakeWritableAndRemoveNameActOnTheNameItself) {
  TempFolder folder;
  const fs::path file = folder.path() / L"каталог.xml";
  std::ofstream(file) << "x";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(NameStatus(Utf8FromPath(file))->readOnly);
  EXPECT_EQ(MakeWritable(Utf8FromPath(file)), 0);
  EXPECT_FALSE(NameStatus(Utf8FromPath(file))->readOnly);
  EXPECT_EQ(MakeWritable(Utf8FromPath(file)), 0);  // already writable

  // A folder, and the link further down, are refused as the wrong kind of name, while a missing
  // name gives the system's own error.
  EXPECT_EQ(MakeWritable(folder.Utf8()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MakeWritable(folder.Utf8(L"нет")), ERROR_FILE_NOT_FOUND);

  const fs::path link = folder.path() / L"ссылка";
  // The skip leaves the test here, so the checks above have run and the ones below have not.
  if (!test::MakeSymbolicLink(file, link)) GTEST_SKIP() << "this system makes no symbolic links";
  EXPECT_EQ(MakeWritable(Utf8FromPath(link)), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RemoveName(Utf8FromPath(link)), 0);
  // Removing the link must leave the file it points to.
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(RemoveName(Utf8FromPath(link)), ERROR_FILE_NOT_FOUND);
  // ERROR_FILE_NOT_FOUND is 2, so "error 2" would be the bare number instead of the system's
  // words.
  EXPECT_NE(SystemErrorText(ERROR_FILE_NOT_FOUND), "error 2");
}

TEST(WindowsByteSource, ReadsRangesOfARegularFileOnly) {
  TempFolder folder;
  const fs::path file = folder.path() / L"данные.bin";
  std::ofstream(file, std::ios::binary) << "0123456789";
  auto source = FileByteSource::Open(Utf8FromPath(file));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Size(), 10u);
  std::vector<uint8_t> out(4);
  // Each digit equals its offset. Four bytes from 6 end exactly at the size of 10; from 7 they
  // would end at 11, and the read is refused rather than shortened.
  ASSERT_TRUE(source->ReadAt(6, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "6789");
  ASSERT_TRUE(source->ReadAt(0, out));  // the position of the last read does not matter
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123");
  EXPECT_FALSE(source->ReadAt(7, out));
  // Adding the four bytes to this offset wraps round to 2, which a plain comparison of the sum
  // with the size would let through.
  EXPECT_FALSE(source->ReadAt(UINT64_MAX - 1, out));
  EXPECT_FALSE(FileByteSource::Open(folder.Utf8()));
  EXPECT_FALSE(FileByteSource::Open(folder.Utf8(L"нет")));
}

TEST(WindowsSystemRandom, FillsEveryByte) {
  std::vector<uint8_t> a(64), b(64);
  ASSERT_TRUE(SystemRandomBytes(a));
  ASSERT_TRUE(SystemRandomBytes(b));
  EXPECT_NE(a, b);
  // A request for no bytes succeeds.
  EXPECT_TRUE(SystemRandomBytes({}));
}

}  // namespace
}  // namespace halcyra
