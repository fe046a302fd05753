// libvesk's Windows-only layer: the replacement writer on the Windows file API, the reader that
// does not follow links, the code page conversion of token PINs, module loading, random bytes.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/crypto/random_generator.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/replacement_file.h"
#include "libvesk/src/platform/code_page.h"
#include "libvesk/src/platform/shared_library.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("vesk-win-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(root_));
  }
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(root_)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Names in the folder besides the ones given: temporary files left behind.
  std::vector<std::string> Others(const std::string& expected) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      if (entry.path().filename() != expected) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path root_;
};

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const VeskError& error) {
    return error.code();
  }
  return CRYPT_OK;
}

using ReplacementWriter = Folder;

// The bytes land only at Commit, over an old file or where there was none, with nothing left
// beside them; without Commit the old file stays as it was.
TEST_F(ReplacementWriter, ReplacesOnlyOnCommit) {
  struct Case {
    const char* what;
    bool oldFile;
    bool commit;
    const char* expected;
  };
  const Case cases[] = {
      {"new file", false, true, "new\r\nbytes"},
      {"old file replaced", true, true, "new\r\nbytes"},
      {"old file kept without commit", true, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = Path("key.txt");
    fs::remove(target);
    if (c.oldFile) Write(target, "old");
    {
      ReplacementFile file(target.c_str(), NewFileAccess::Usual);
      file.Write("new\r\n", 5);
      file.Write("bytes", 5);
      EXPECT_EQ(file.written(), 10u);
      EXPECT_EQ(file.lastByte(), 's');
      EXPECT_TRUE(fs::exists(file.temporaryPath()));
      if (c.commit) file.Commit();
    }
    if (c.oldFile || c.commit) {
      EXPECT_EQ(Read(target), c.expected);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_TRUE(Others("key.txt").empty());
  }
}

TEST_F(ReplacementWriter, RefusesWhatCannotBeWrittenInPlace) {
  const std::string readOnly = Path("read-only.txt");
  Write(readOnly, "kept");
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string folder = Path("folder");
  fs::create_directory(folder);
  const std::string missingFolder = Path("missing\\key.txt");

  for (const std::string& target : {readOnly, folder, missingFolder}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ErrorOf([&] { ReplacementFile file(target.c_str(), NewFileAccess::Usual); }), CRYPT_ERR_FILE_CREATE);
  }
  EXPECT_EQ(Read(readOnly), "kept");
}

// The users a file's access list grants anything, as SID texts.
std::vector<std::string> Grantees(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::vector<std::string> granted;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return {"unreadable"};
  }
  for (WORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    char* sid = nullptr;
    if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        ConvertSidToStringSidA(&ace->SidStart, &sid)) {
      granted.push_back(sid);
      LocalFree(sid);
    }
  }
  LocalFree(descriptor);
  return granted;
}

std::string CurrentUser() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  unsigned char buffer[256];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  char* sid = nullptr;
  ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
  const std::string text = sid;
  LocalFree(sid);
  return text;
}

// A new secret key file is the caller's alone (the system account aside, which every file
// grants); a new public key file takes what the folder gives everyone.
TEST_F(ReplacementWriter, NewSecretFileIsTheCallersAlone) {
  const std::string user = CurrentUser();
  const std::string system = "S-1-5-18";
  for (const NewFileAccess access : {NewFileAccess::OwnerOnly, NewFileAccess::Usual}) {
    const std::string target = Path(access == NewFileAccess::OwnerOnly ? "secret.txt" : "public.txt");
    {
      ReplacementFile file(target.c_str(), access);
      file.Write("key", 3);
      file.Commit();
    }
    const std::vector<std::string> granted = Grantees(target);
    EXPECT_NE(std::find(granted.begin(), granted.end(), user), granted.end());
    const bool others = std::any_of(granted.begin(), granted.end(),
                                    [&](const std::string& sid) { return sid != user && sid != system; });
    EXPECT_EQ(others, access == NewFileAccess::Usual) << testing::PrintToString(granted);
    EXPECT_EQ(Read(target), "key");
  }
}

using KeyFileReader = Folder;

TEST_F(KeyFileReader, OpenIfPresentTellsAbsentFromUnreadable) {
  Write(Path("present.txt"), "abc");
  fs::create_directory(Path("folder"));

  InputFile absent = InputFile::OpenIfPresent(Path("absent.txt").c_str(), CRYPT_ERR_FILE_WRITE);
  EXPECT_FALSE(absent.present());
  char buffer[8];
  EXPECT_EQ(absent.Read(buffer, sizeof buffer), 0u);

  InputFile present = InputFile::OpenIfPresent(Path("present.txt").c_str(), CRYPT_ERR_FILE_WRITE);
  EXPECT_TRUE(present.present());
  EXPECT_EQ(present.Read(buffer, sizeof buffer), 3u);

  EXPECT_EQ(ErrorOf([&] { InputFile::OpenIfPresent(Path("folder").c_str(), CRYPT_ERR_FILE_WRITE); }),
            CRYPT_ERR_FILE_WRITE);
  EXPECT_EQ(ErrorOf([&] { InputFile::Open(Path("absent.txt").c_str()); }), CRYPT_ERR_FILE_NOT_FOUND);
}

// The PIN of the token that takes code page 1251: converted character by character and cut
// where a character does not convert or the room ends.
TEST(CodePage, Utf8ToCp1251) {
  struct Case {
    const char* text;
    size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"1234", 15, "1234"},
      {"\xd0\x9f\xd0\xb8\xd0\xbd \xd1\x91", 15, "\xcf\xe8\xed \xb8"},  // Cyrillic, with yo
      {"ab\xe2\x82\xac", 15, "ab\x88"},                                // the euro sign has a byte
      {"ab\xe2\x9c\x93"
       "cd",
       15, "ab"},  // a check mark has none
      {"a\xff"
       "b",
       15, "a"},           // not UTF-8
      {"a\xd0", 15, "a"},  // cut sequence
      {"abcdef", 3, "abc"},
      {"", 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[16] = {};
    const size_t written = Utf8ToCp1251(c.text, out, c.limit);
    EXPECT_EQ(std::string(out, written), c.expected);
  }
}

TEST(SharedLibrary, LoadsAndLooksUpByName) {
  void* kernel = OpenSharedLibrary("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(FindExport(kernel, "GetTickCount"), nullptr);
  EXPECT_EQ(FindExport(kernel, "NoSuchExport"), nullptr);
  CloseSharedLibrary(kernel);
  EXPECT_EQ(OpenSharedLibrary("Z:\\no\\such\\module.dll"), nullptr);
}

TEST(SystemRandomBytes, FillsLargeAndSmallRequests) {
  std::vector<uint8_t> first(1 << 20), second(1 << 20);
  ASSERT_TRUE(SystemRandom(first.data(), first.size()));
  ASSERT_TRUE(SystemRandom(second.data(), second.size()));
  EXPECT_NE(first, second);
  // A megabyte of zeros in the last kilobyte would mean the end was never written.
  EXPECT_NE(std::vector<uint8_t>(first.end() - 1024, first.end()), std::vector<uint8_t>(1024, 0));
  uint8_t one = 0;
  EXPECT_TRUE(SystemRandom(&one, 1));
  EXPECT_TRUE(SystemRandom(nullptr, 0));
}

// The layout the driver allocates on each architecture.
TEST(KeyHandle, SizeIsFortyBytesAndAPointer) { EXPECT_EQ(sizeof(CryptKeyHandle), 40 + sizeof(void*)); }

}  // namespace
}  // namespace vesk::test
