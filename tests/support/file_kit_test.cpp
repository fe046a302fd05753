// The file kit against what another local user can plant in a shared folder: links, FIFOs,
// devices, endless files, files and folders she owns or may write to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/files/capped_read.h"
#include "platform/files/file_trust.h"
#include "platform/files/file_write.h"
#include "tests/support/file_mode.h"
#include "tests/support/temp_folder.h"

namespace halcyra::files {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The umask of a scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

struct PlantCase {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& folder)> plant;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

std::string PlantName(const testing::TestParamInfo<PlantCase>& info) { return info.param.name; }

// What no reader or writer of a shared folder may use, nor wait on.
const PlantCase kPlanted[] = {
    {"Fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
    {"LinkToDevZero", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }},
    {"LinkToPlainFile",
     [](const fs::path& at, const fs::path& folder) {
       std::ofstream(folder / "elsewhere") << "<catalog/>";
       fs::create_symlink(folder / "elsewhere", at);
     }},
    {"Folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
};

class PlantedName : public testing::TestWithParam<PlantCase> {
 protected:
  void SetUp() override { GetParam().plant(at_, folder_.path()); }
  TempFolder folder_;
  fs::path at_ = folder_.path() / "operators.xml";
};

TEST_P(PlantedName, IsNeitherReadNorWaitedOn) {
  std::string bytes = "left over";
  const Status status = ReadFileCapped(at_.string(), 1024, bytes);
  EXPECT_EQ(status.problem, Problem::NotRegular);
  EXPECT_TRUE(bytes.empty());
}

TEST_P(PlantedName, IsNeitherAppendedToNorWaitedOn) {
  Folder folder;
  ASSERT_TRUE(Folder::Open(folder_.path().string(), folder));
  bool created = true;
  EXPECT_EQ(AppendToFile(folder, "operators.xml", "line\n", kSharedFileMode, &created).problem, Problem::NotRegular);
  EXPECT_FALSE(created);
}

TEST_P(PlantedName, IsReplacedNeverWrittenThrough) {
  ASSERT_TRUE(ReplaceFile(at_.string(), "new", kSharedFileMode, false) || fs::is_directory(at_));
  if (fs::is_directory(at_)) return;  // a folder cannot be replaced by a file: its own test
  EXPECT_EQ(test::FileText(at_), "new");
  EXPECT_FALSE(fs::is_symlink(at_));
}

INSTANTIATE_TEST_SUITE_P(FileKit, PlantedName, testing::ValuesIn(kPlanted), PlantName);

TEST(FileKit, DevicesAndLinkedFoldersAreRefused) {
  std::string bytes;
  EXPECT_EQ(ReadFileCapped("/dev/zero", 1024, bytes).problem, Problem::NotRegular);
  TempFolder folder;
  fs::create_directory(folder.path() / "real");
  std::ofstream(folder.path() / "real" / "operators.xml") << "x";
  fs::create_directory_symlink(folder.path() / "real", folder.path() / "linked");
  EXPECT_EQ(ReadFileCapped((folder.path() / "linked" / "operators.xml").string(), 1024, bytes).problem,
            Problem::NotRegular);
  EXPECT_EQ(ReadFileCapped((folder.path() / "linked/" / "operators.xml").string(), 1024, bytes).problem,
            Problem::NotRegular);
  EXPECT_EQ(ReadFileCapped((folder.path() / "missing").string(), 1024, bytes).problem, Problem::System);
}

TEST(FileKit, ReadsUpToItsCapAndNoFurther) {
  TempFolder folder;
  const fs::path file = folder.path() / "category.xml";
  std::ofstream(file) << std::string(100, 'a');
  std::string bytes;
  ASSERT_TRUE(ReadFileCapped(file.string(), 100, bytes));
  EXPECT_EQ(bytes, std::string(100, 'a'));
  EXPECT_EQ(ReadFileCapped(file.string(), 99, bytes).problem, Problem::TooLarge);
  EXPECT_TRUE(bytes.empty());
  std::ofstream(file) << "";
  ASSERT_TRUE(ReadFileCapped(file.string(), 0, bytes));
  EXPECT_TRUE(bytes.empty());
}

// A file whose size says little: the cap holds for what is read, not only for what fstat says.
TEST(FileKit, CapHoldsForFilesLargerThanTheySay) {
  Folder folder;
  ASSERT_TRUE(Folder::Open("/proc/" + std::to_string(::getpid()), folder));
  File file;
  ASSERT_TRUE(File::OpenForReading(folder, "maps", file));  // regular, size 0, text follows
  ASSERT_EQ(file.facts().size, 0u);
  std::string bytes;
  EXPECT_EQ(ReadCapped(file, 8, bytes).problem, Problem::TooLarge);
  EXPECT_TRUE(bytes.empty());
}

TEST(FileKit, WrittenFilesGetTheirModeWhateverTheUmask) {
  ScopedUmask umask(022);
  TempFolder folder;
  Folder open;
  ASSERT_TRUE(Folder::Open(folder.path().string(), open));
  bool created = false;
  ASSERT_TRUE(AppendToFile(open, "2026-03-05.log", "one\n", kSharedFileMode, &created));
  EXPECT_TRUE(created);
  ASSERT_TRUE(AppendToFile(open, "2026-03-05.log", "two\n", kSharedFileMode, &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(test::FileText(folder.path() / "2026-03-05.log"), "one\ntwo\n");
  EXPECT_EQ(test::FileMode(folder.path() / "2026-03-05.log"), 0660u);

  // A file an older version left readable by everyone is narrowed by its owner's next write.
  std::ofstream(folder.path() / "old.log") << "old\n";
  fs::permissions(folder.path() / "old.log", fs::perms(0666));
  ASSERT_TRUE(AppendToFile(open, "old.log", "new\n", kSharedFileMode));
  EXPECT_EQ(test::FileMode(folder.path() / "old.log"), 0660u);

  ASSERT_TRUE(ReplaceFile((folder.path() / "secret.key").string(), "key", kPrivateFileMode, true));
  EXPECT_EQ(test::FileMode(folder.path() / "secret.key"), 0600u);
  ASSERT_TRUE(ReplaceFile((folder.path() / "request.txt").string(), "dump", kSharedFileMode, false));
  EXPECT_EQ(test::FileMode(folder.path() / "request.txt"), 0660u);
}

TEST(FileKit, ListsAndRemovesRegularFilesOnly) {
  TempFolder folder;
  std::ofstream(folder.path() / "a.log") << "a";
  std::ofstream(folder.path() / "b.log") << "b";
  fs::create_symlink(folder.path() / "a.log", folder.path() / "link.log");
  fs::create_directory(folder.path() / "inner.log");
  Folder open;
  ASSERT_TRUE(Folder::Open(folder.path().string(), open));
  std::vector<std::string> names;
  ASSERT_TRUE(RegularFileNames(open, names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.log", "b.log"}));
  ASSERT_TRUE(RemoveFromFolder(open, "link.log"));
  EXPECT_EQ(test::FileText(folder.path() / "a.log"), "a");
}

// ---- trust ----

// Who owns the file and its folder, relative to the rule's caller. The rule is built around the
// file's real owner, so the cases run the same as root and as anyone else.
enum class Owner { Caller, GroupMember, Stranger, Root };

struct TrustCase {
  const char* name;
  Owner fileOwner;
  Owner folderOwner;
  unsigned fileMode;
  unsigned folderMode;
  Problem expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }

std::string TrustName(const testing::TestParamInfo<TrustCase>& info) { return info.param.name; }

const TrustCase kTrustCases[] = {
    {"OwnFilePrivateFolder", Owner::Caller, Owner::Caller, 0600, 0700, Problem::None},
    {"GroupFileSharedFolder", Owner::Caller, Owner::Caller, 0660, 02770, Problem::None},
    {"ReadableByOthersIsNoChangeOfIt", Owner::Caller, Owner::Caller, 0644, 0755, Problem::None},
    {"GroupMembersFile", Owner::GroupMember, Owner::Caller, 0660, 02770, Problem::None},
    {"GroupMembersFolder", Owner::Caller, Owner::GroupMember, 0660, 02770, Problem::None},
    {"GroupMembersFileAndFolder", Owner::GroupMember, Owner::GroupMember, 0660, 02770, Problem::None},
    {"StrangersFileAndFolder", Owner::Stranger, Owner::Stranger, 0644, 0755, Problem::ForeignOwner},
    {"StrangersFile", Owner::Stranger, Owner::Caller, 0644, 0755, Problem::ForeignOwner},
    {"StrangersFolder", Owner::Caller, Owner::Stranger, 0644, 0755, Problem::FolderForeignOwner},
    {"FileWritableByOthers", Owner::Caller, Owner::Caller, 0666, 0700, Problem::WritableByOthers},
    {"FolderWritableByOthers", Owner::Caller, Owner::Caller, 0660, 0777, Problem::FolderWritableByOthers},
    {"StickyFolderWritableByOthers", Owner::Caller, Owner::Caller, 0660, 01777, Problem::FolderWritableByOthers},
    {"RootsFileInStrangersFolder", Owner::Root, Owner::Stranger, 0644, 0755, Problem::FolderForeignOwner},
    {"RootsFile", Owner::Root, Owner::Caller, 0644, 0755, Problem::None},
};

class TrustCheck : public testing::TestWithParam<TrustCase> {
 protected:
  // As root, files are handed to made-up accounts. Otherwise both stay with the tester, who
  // then plays the one role the case gives them, the rule's other accounts being made up.
  static constexpr uint32_t kMadeUp = 4242420;
  static bool AsRoot() { return ::geteuid() == 0; }
  static uint32_t Uid(Owner owner) {
    switch (owner) {
      case Owner::Root: return 0;
      case Owner::Caller: return kMadeUp;
      case Owner::GroupMember: return kMadeUp + 1;
      case Owner::Stranger: return kMadeUp + 2;
    }
    return kMadeUp + 3;
  }
  static bool Playable(const TrustCase& c) {
    return AsRoot() || (c.fileOwner == c.folderOwner && c.fileOwner != Owner::Root);
  }
  static TrustRule Rule(const TrustCase& c) {
    const uint32_t tester = static_cast<uint32_t>(::geteuid());
    TrustRule rule;
    uint32_t member = Uid(Owner::GroupMember);
    rule.caller = Uid(Owner::Caller);
    if (!AsRoot()) {
      rule.caller = c.fileOwner == Owner::Caller ? tester : kMadeUp;
      member = c.fileOwner == Owner::GroupMember ? tester : kMadeUp + 1;
    }
    rule.trustedOwner = [member](const AccountId& owner) { return owner == member; };
    return rule;
  }
};

TEST_P(TrustCheck, JudgesOwnerAndModesOnTheOpenHandles) {
  const TrustCase& c = GetParam();
  if (!Playable(c)) GTEST_SKIP() << "needs root to hand files to other accounts";
  TempFolder temp;
  const fs::path folderPath = temp.path() / "st_halcyra";
  fs::create_directory(folderPath);
  const fs::path file = folderPath / "pubkeys.key";
  std::ofstream(file) << "key";
  ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(folderPath.c_str(), c.folderMode), 0);
  if (AsRoot()) {
    ASSERT_EQ(::chown(file.c_str(), Uid(c.fileOwner), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown(folderPath.c_str(), Uid(c.folderOwner), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(folderPath.c_str(), c.folderMode), 0);  // chown clears setgid
  }
  Folder folder;
  ASSERT_TRUE(Folder::Open(folderPath.string(), folder));
  File open;
  ASSERT_TRUE(File::OpenForReading(folder, "pubkeys.key", open));
  EXPECT_EQ(CheckTrusted(folder, open, Rule(c)).problem, c.expected);

  std::string bytes;
  const TrustRule rule = Rule(c);
  const Status read = ReadFileCapped(file.string(), 1024, bytes, &rule);
  EXPECT_EQ(read.problem, c.expected);
  EXPECT_EQ(bytes, c.expected == Problem::None ? "key" : "");
}

INSTANTIATE_TEST_SUITE_P(FileKit, TrustCheck, testing::ValuesIn(kTrustCases), TrustName);

TEST(FileKit, TrustRuleTrustsTheGroupOfASharedRootOnly) {
  TempFolder temp;
  const fs::path shared = temp.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0700), 0);
  EXPECT_FALSE(TrustRuleFor(shared.string()).trustedOwner);
  ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
  const TrustRule rule = TrustRuleFor(shared.string());
  ASSERT_TRUE(rule.trustedOwner);
  EXPECT_EQ(rule.caller, static_cast<uint32_t>(::geteuid()));
  // The tester belongs to the group of a folder they made (it is their primary group).
  EXPECT_TRUE(rule.trustedOwner(static_cast<uint32_t>(::geteuid())));
  EXPECT_FALSE(rule.trustedOwner(4242429));  // no such account
}

}  // namespace
}  // namespace halcyra::files
