// Key files in a folder that every user may write: who can read a file while and after it is
// written, what is refused, and files that must read back as written.
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every write into a plain file is seen here with that file's mode at the moment of the write:
// the library's writes go through this (the symbol is taken from the program first).
std::atomic<bool> watchingWrites{false};
std::atomic<unsigned> widestWriteMode{0};

}  // namespace

extern "C" ssize_t write(int descriptor, const void* data, size_t length) {
  if (watchingWrites) {
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
      widestWriteMode |= info.st_mode & 07777;
    }
  }
  return syscall(SYS_write, descriptor, data, length);
}

namespace vesk::test {
namespace {

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

class KeyFileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &Keys();
    savedMask_ = umask(022);
  }
  void TearDown() override { umask(savedMask_); }

  std::string PublicText(const CryptKeyHandle& key) {
    char out[2048];
    const int written = Crypt_ExportPublicKey(out, sizeof out, &key, nullptr);
    EXPECT_GT(written, 0);
    return written > 0 ? std::string(out, static_cast<size_t>(written)) : "";
  }

  // The largest mode a file had while the call wrote into it.
  mode_t ModeWhileWriting(const std::function<int()>& call, int& result) {
    widestWriteMode = 0;
    watchingWrites = true;
    result = call();
    watchingWrites = false;
    return widestWriteMode;
  }

  const TestKeys* keys_ = nullptr;
  mode_t savedMask_ = 0;
  TempFolder folder_;
};

// The three calls that write a file, each as a function of the target path.
struct FileWriter {
  const char* what;
  std::function<int(const std::string& path, const TestKeys& keys)> write;
};

const FileWriter kWriters[] = {
    {"secret key file",
     [](const std::string& path, const TestKeys& keys) {
       return Crypt_ExportSecretKeyToFile(path.c_str(), "", &keys.ownerSecret);
     }},
    {"public key file",
     [](const std::string& path, const TestKeys& keys) {
       return Crypt_ExportPublicKeyToFile(path.c_str(), &keys.ownerPublic, nullptr);
     }},
    {"key card", [](const std::string& path,
                    const TestKeys&) { return Crypt_GenKeyCardToFile(path.c_str(), "Sidorov", kOwnerSerial); }},
};

TEST_F(KeyFileSafety, NewSecretKeyFileIsTheOwnersFromTheFirstByte) {
  umask(0);
  const std::string path = folder_.Path("secret.key");
  int result = 0;
  const mode_t whileWriting =
      ModeWhileWriting([&] { return Crypt_ExportSecretKeyToFile(path.c_str(), "", &keys_->ownerSecret); }, result);
  ASSERT_GT(result, 0);
  EXPECT_EQ(whileWriting, 0600u);
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(KeyFileSafety, NewPublicKeyFileAndKeyCardFollowTheUmask) {
  for (const FileWriter& writer : {kWriters[1], kWriters[2]}) {
    const std::string path = folder_.Path(std::string(writer.what) + ".new");
    ASSERT_GT(writer.write(path, *keys_), 0) << writer.what;
    EXPECT_EQ(ModeOf(path), 0644u) << writer.what;
  }
}

// A replaced file keeps its mode and its owner, but while the new contents (which may be a
// secret key in clear, or the old file's) are written only the owner may read them.
TEST_F(KeyFileSafety, ReplacedFilesKeepModeAndOwnerAndArePrivateWhileWritten) {
  for (const FileWriter& writer : kWriters) {
    const std::string path = folder_.Path(std::string(writer.what) + ".old");
    WriteBytes(path, PublicText(keys_->issuerPublic) + "\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }

    int result = 0;
    const mode_t whileWriting = ModeWhileWriting([&] { return writer.write(path, *keys_); }, result);
    ASSERT_GT(result, 0) << writer.what;
    EXPECT_EQ(whileWriting, 0600u) << writer.what;
    EXPECT_EQ(ModeOf(path), 0640u) << writer.what;
    if (root) {
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, kNobody) << writer.what;
      EXPECT_EQ(info.st_gid, kNobody) << writer.what;
    }
  }
}

// A link planted in the data folder would have the key written wherever its maker chose.
TEST_F(KeyFileSafety, SymbolicLinksAreNotWrittenThrough) {
  for (const FileWriter& writer : kWriters) {
    const std::string victim = folder_.Path(std::string(writer.what) + ".victim");
    const std::string link = folder_.Path(std::string(writer.what) + ".link");
    WriteBytes(victim, "victim");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(writer.write(link, *keys_), CRYPT_ERR_FILE_CREATE) << writer.what;
    EXPECT_TRUE(IsLink(link)) << writer.what;
    EXPECT_EQ(ReadBytes(victim), "victim") << writer.what;

    // A link to nowhere is not followed to create its target either.
    const std::string nowhere = folder_.Path(std::string(writer.what) + ".nowhere");
    const std::string dangling = folder_.Path(std::string(writer.what) + ".dangling");
    ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
    EXPECT_EQ(writer.write(dangling, *keys_), CRYPT_ERR_FILE_CREATE) << writer.what;
    EXPECT_TRUE(IsLink(dangling)) << writer.what;
    EXPECT_FALSE(Exists(nowhere)) << writer.what;
  }
}

// Runs the check as an ordinary user (in a child process when the tests run as root, who may
// write any file) and reports whether it held.
bool HoldsForAnOrdinaryUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped = setgid(kNobody) == 0 && setuid(kNobody) == 0;
    _exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(KeyFileSafety, ReadOnlyFilesAreRefusedAsOpeningThemForWritingWould) {
  // The folder lets everyone create and rename files; only the file itself is read-only.
  ASSERT_EQ(chmod(folder_.Path("").c_str(), 0777), 0);
  for (const FileWriter& writer : kWriters) {
    const std::string path = folder_.Path(std::string(writer.what) + ".readonly");
    const std::string original = PublicText(keys_->issuerPublic) + "\r\n";
    WriteBytes(path, original);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const TestKeys& keys = *keys_;
    EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
      return writer.write(path, keys) == CRYPT_ERR_FILE_CREATE && ReadBytes(path) == original;
    })) << writer.what;
    EXPECT_EQ(ModeOf(path), 0444u) << writer.what;
  }
}

// The last envelope of a file may end without a line end (hand-edited, or written by another
// program); an appended key must still be found.
TEST_F(KeyFileSafety, AppendingAfterAnEnvelopeWithoutLineEnd) {
  const std::string path = folder_.Path("pubkeys.key");
  const std::string first = PublicText(keys_->issuerPublic);
  WriteBytes(path, first);
  const int appended = Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->ownerPublic, nullptr);
  const std::string file = ReadBytes(path);
  EXPECT_EQ(appended, static_cast<int>(file.size() - first.size()));
  EXPECT_EQ(file.substr(0, first.size() + 2), first + "\r\n");
  for (const uint32_t serial : {kIssuerSerial, kOwnerSerial}) {
    CryptKeyHandle key{};
    EXPECT_EQ(Crypt_OpenPublicKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), serial, &key, nullptr), CRYPT_OK)
        << serial;
    Crypt_CloseKey(&key);
  }
}

// A key store without key material (engine 0 keeps none) gives handles that name a serial
// only; a file written from one could never be read back.
TEST_F(KeyFileSafety, KeysWithoutMaterialAreNotExported) {
  CryptKeyHandle secretKey{}, publicKey{};
  ASSERT_EQ(Crypt_OpenSecretKeyFromStore(CRYPT_ENGINE_SOFTWARE, 77, &secretKey), CRYPT_OK);
  ASSERT_EQ(Crypt_OpenPublicKeyFromStore(CRYPT_ENGINE_SOFTWARE, 77, &publicKey), CRYPT_OK);
  char out[4096];
  EXPECT_EQ(Crypt_ExportSecretKey(out, sizeof out, "pw", &secretKey), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(Crypt_ExportPublicKey(out, sizeof out, &publicKey, nullptr), CRYPT_ERR_KEY_UNUSABLE);
  const std::string secretPath = folder_.Path("secret.key");
  const std::string publicPath = folder_.Path("pubkeys.key");
  EXPECT_EQ(Crypt_ExportSecretKeyToFile(secretPath.c_str(), "pw", &secretKey), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(Crypt_ExportPublicKeyToFile(publicPath.c_str(), &publicKey, nullptr), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_FALSE(Exists(secretPath));
  EXPECT_FALSE(Exists(publicPath));
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
}

// The reader takes the owner's name from the envelope without its trailing spaces; the
// certification must cover that name, also when cutting to 20 characters ends in a space.
TEST_F(KeyFileSafety, CertifiedNamesWithTrailingSpacesVerify) {
  struct Named {
    const char* handleName;
    const char* readName;
  };
  for (const Named& named : {Named{"Sidorov   ", "Sidorov"}, Named{"Abcdefghijklmnopqrs ta", "Abcdefghijklmnopqrs"}}) {
    CryptKeyHandle owner = keys_->ownerPublic;
    std::memset(owner.name, 0, sizeof owner.name);
    std::strcpy(owner.name, named.handleName);
    char out[2048];
    ASSERT_GT(Crypt_ExportPublicKey(out, sizeof out, &owner, &keys_->issuerSecret), 0);
    CryptKeyHandle key{};
    ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, out, -1, kOwnerSerial, &key, &keys_->issuerPublic), CRYPT_OK)
        << named.handleName;
    EXPECT_STREQ(key.name, named.readName);
    EXPECT_EQ(SignAndVerify(keys_->ownerSecret, key), CRYPT_OK);
    Crypt_CloseKey(&key);
  }
}

}  // namespace
}  // namespace vesk::test
