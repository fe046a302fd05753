#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/support/byte_source.h"
#include "driver/support/file_status.h"
#include "driver/support/replace_file.h"
#include "driver/support/system_random.h"
#include "tests/windows/support/windows_temp.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::WindowsTempFolder;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A symbolic link, when the system can make one: Wine 8 answers success and makes nothing.
bool Link(const fs::path& target, const fs::path& at) {
  return CreateSymbolicLinkW(at.c_str(), target.c_str(), 0) != 0 &&
         GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SystemMakesLinks() {
  WindowsTempFolder folder;
  return Link(folder.path() / L"target", folder.path() / L"probe");
}

TEST(WindowsReplaceFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  WindowsTempFolder folder;
  const fs::path victim = folder.path() / L"жертва";
  std::ofstream(victim) << "keep";
  const bool links = SystemMakesLinks();
  struct Case {
    const char* name;
    bool (*plant)(const fs::path& victim, const fs::path& at);
    bool symbolic;
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, false},
      {"old file", [](const fs::path&, const fs::path& at) { return !!(std::ofstream(at) << "old, longer"); }, false},
      {"symbolic link", [](const fs::path& v, const fs::path& at) { return Link(v, at); }, true},
      {"dangling link", [](const fs::path& v, const fs::path& at) { return Link(v.wstring() + L".none", at); }, true},
      {"hard link",
       [](const fs::path& v, const fs::path& at) { return CreateHardLinkW(at.c_str(), v.c_str(), nullptr) != 0; },
       false},
  };
  for (const Case& c : cases) {
    if (c.symbolic && !links) continue;
    const fs::path target = folder.path() / L"выписка.txt";
    ASSERT_TRUE(c.plant(victim, target)) << c.name << " " << GetLastError();
    ASSERT_TRUE(ReplaceFileContents(Utf8FromPath(target), "new", true)) << c.name;
    EXPECT_EQ(Read(target), "new") << c.name;
    EXPECT_FALSE(fs::is_symlink(target)) << c.name;
    EXPECT_EQ(Read(victim), "keep") << c.name;
    EXPECT_EQ(Entries(folder.path()), 2u) << c.name;
    fs::remove(target);
  }
}

TEST(WindowsReplaceFile, FailuresNameTheirStepAndLeaveNothingBehind) {
  WindowsTempFolder folder;
  const ReplaceFileResult missing = ReplaceFileContents(folder.Utf8(L"нет\\файла"), "x");
  EXPECT_EQ(missing.failed, ReplaceFileResult::Step::Create);
  EXPECT_EQ(missing.error, ERROR_PATH_NOT_FOUND);

  fs::create_directories(folder.path() / L"busy" / L"inside");
  const ReplaceFileResult busy = ReplaceFileContents(folder.Utf8(L"busy"), "x");
  EXPECT_EQ(busy.failed, ReplaceFileResult::Step::Rename);
  EXPECT_NE(busy.error, 0);
  EXPECT_EQ(Entries(folder.path()), 1u);
  EXPECT_FALSE(SystemErrorText(busy.error).empty());
}

TEST(WindowsFileStatus, TellsKindsWithoutFollowingLinks) {
  WindowsTempFolder folder;
  const fs::path file = folder.path() / L"ключ.txt";
  std::ofstream(file) << "12345";
  fs::create_directory(folder.path() / L"папка");
  const bool links = Link(file, folder.path() / L"ссылка");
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
    ASSERT_EQ(status.has_value(), c.kind.has_value()) << path;
    if (status) {
      EXPECT_EQ(status->kind, *c.kind) << path;
    }
    EXPECT_EQ(IsPlainFile(path), c.kind == FileKind::Regular) << path;
  }
  EXPECT_EQ(NameStatus(Utf8FromPath(file))->identity.size, 5);
}

TEST(WindowsFileStatus, IdentityChangesWhenTheFileIsReplaced) {
  WindowsTempFolder folder;
  const std::string path = folder.Utf8(L"secret.key");
  ASSERT_TRUE(ReplaceFileContents(path, "first"));
  const FileIdentity first = NameStatus(path)->identity;
  EXPECT_EQ(NameStatus(path)->identity, first);
  ASSERT_TRUE(ReplaceFileContents(path, "other"));  // same size, another file
  EXPECT_NE(NameStatus(path)->identity, first);
}

TEST(WindowsFileStatus, MakeWritableAndRemoveNameActOnTheNameItself) {
  WindowsTempFolder folder;
  const fs::path file = folder.path() / L"каталог.xml";
  std::ofstream(file) << "x";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(NameStatus(Utf8FromPath(file))->readOnly);
  EXPECT_EQ(MakeWritable(Utf8FromPath(file)), 0);
  EXPECT_FALSE(NameStatus(Utf8FromPath(file))->readOnly);
  EXPECT_EQ(MakeWritable(Utf8FromPath(file)), 0);  // already writable

  EXPECT_EQ(MakeWritable(folder.Utf8()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MakeWritable(folder.Utf8(L"нет")), ERROR_FILE_NOT_FOUND);

  const fs::path link = folder.path() / L"ссылка";
  if (!Link(file, link)) GTEST_SKIP() << "this system makes no symbolic links";
  EXPECT_EQ(MakeWritable(Utf8FromPath(link)), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RemoveName(Utf8FromPath(link)), 0);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(RemoveName(Utf8FromPath(link)), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(SystemErrorText(ERROR_FILE_NOT_FOUND), "error 2");
}

TEST(WindowsByteSource, ReadsRangesOfARegularFileOnly) {
  WindowsTempFolder folder;
  const fs::path file = folder.path() / L"данные.bin";
  std::ofstream(file, std::ios::binary) << "0123456789";
  auto source = FileByteSource::Open(Utf8FromPath(file));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Size(), 10u);
  std::vector<uint8_t> out(4);
  ASSERT_TRUE(source->ReadAt(6, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "6789");
  ASSERT_TRUE(source->ReadAt(0, out));  // the position of the last read does not matter
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123");
  EXPECT_FALSE(source->ReadAt(7, out));
  EXPECT_FALSE(source->ReadAt(UINT64_MAX - 1, out));
  EXPECT_FALSE(FileByteSource::Open(folder.Utf8()));
  EXPECT_FALSE(FileByteSource::Open(folder.Utf8(L"нет")));
}

TEST(WindowsSystemRandom, FillsEveryByte) {
  std::vector<uint8_t> a(64), b(64);
  ASSERT_TRUE(SystemRandomBytes(a));
  ASSERT_TRUE(SystemRandomBytes(b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(SystemRandomBytes({}));
}

}  // namespace
}  // namespace halcyra
