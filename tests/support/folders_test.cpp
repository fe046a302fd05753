/*
 * Runs the folder functions on a real file system and checks that data folders open to their group
 * and close to others. The fixture points the data root at a folder that does not exist yet, below
 * a fresh temporary one, so a test starts with nothing created. Access is judged by permission
 * bits, by the stored access lists and by files made afterwards, because a default list shows its
 * effect only on new entries. The temporary folder must therefore lie on a file system with POSIX
 * access lists.
 */
#include "driver/support/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/file_mode.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;
using test::TempFolder;

// The stored access lists and the change time: all an unchanged folder must keep.
struct AccessSnapshot {
  std::string access, defaults;
  timespec changed{};
  static AccessSnapshot Of(const fs::path& path) {
    AccessSnapshot snapshot;
    snapshot.access = Attribute(path, "system.posix_acl_access");
    snapshot.defaults = Attribute(path, "system.posix_acl_default");
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The change time moves on a chmod or a setxattr even when the same values are written again,
    // so it reveals a needless rewrite that the lists alone would hide.
    snapshot.changed = st.st_ctim;
    return snapshot;
  }
  // Returns the raw bytes, or an empty string when the attribute is absent, cannot be read or
  // exceeds the buffer. Two empty results therefore prove nothing by themselves.
  static std::string Attribute(const fs::path& path, const char* name) {
    char buffer[1024];
    const ssize_t n = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
  }
};

// The stored form of "default:user::rwx, default:group::rwx, default:other::rwx".
constexpr char kEveryoneDefaultAcl[] = {2,  0, 0, 0,  // version
                                        1,  0, 7, 0, char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                        4,  0, 7, 0, char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                        32, 0, 7, 0, char(0xFF), char(0xFF), char(0xFF), char(0xFF)};

class Folders : public ::testing::Test {
 protected:
  TempFolder temp_;
  // Built from temp_, so it must stay declared after it, and dataRoot_ after both.
  fs::path root_ = temp_.path() / "data";
  ScopedEnvironment dataRoot_{kDataRootVariable, root_.string()};
};

TEST_F(Folders, CommonAppDataFolderIsTheOverrideCreatedOnlyWhenForced) {
  // The trailing slash is part of the result: names are appended to it directly, as in logs +
  // "day.log" below.
  EXPECT_EQ(GetFolder(kFolderCommonAppData, false), root_.string() + "/");
  EXPECT_FALSE(fs::exists(root_));
  EXPECT_EQ(CommonAppDataFolder(), root_.string() + "/");
  EXPECT_TRUE(fs::is_directory(root_));
}

// The folders were 0777 with a default access list granting everyone rwx: any local user could
// rewrite the catalog and the keys. Now the group that shares the data root, and nobody else.
TEST_F(Folders, BaseLogFolderIsCreatedAndOpenedToItsGroupOnly) {
  const std::string logs = BaseLogFolder();
  EXPECT_EQ(logs, root_.string() + "/OktalEquipment/LOGs/");
  ASSERT_TRUE(fs::is_directory(logs));
  EXPECT_TRUE(IsOpenToGroup(logs));
  // The leading 2 is setgid: what is created inside takes the folder's group instead of the
  // creator's.
  EXPECT_EQ(test::FileMode(logs), 02770u);

  // New files and folders inherit the group's access and nothing for others, whatever the
  // creator's umask.
  const mode_t oldMask = ::umask(077);
  // With a default access list the umask is not applied. The requested 0666 is cut by the list
  // instead, giving 0660, where the umask alone would have left 0600.
  const int fd = ::open((logs + "day.log").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
  ::close(fd);
  fs::create_directory(logs + "inner");
  ::umask(oldMask);
  EXPECT_EQ(test::FileMode(logs + "day.log"), 0660u);
  // A new folder also inherits setgid and the default list, so the same access carries on to
  // deeper levels.
  EXPECT_EQ(test::FileMode(logs + "inner"), 02770u);
  EXPECT_TRUE(IsOpenToGroup(logs + "inner"));
}

// A folder an older version opened to everyone is closed to others at its next use.
TEST_F(Folders, AFolderOpenToEveryoneIsClosedToOthers) {
  const fs::path logs = root_ / "OktalEquipment" / "LOGs";
  fs::create_directories(logs);
  // Set by chmod, since the umask would have trimmed the mode at creation.
  ASSERT_EQ(::chmod(logs.c_str(), 0777), 0);
  ASSERT_EQ(::setxattr(logs.c_str(), "system.posix_acl_default", kEveryoneDefaultAcl, sizeof kEveryoneDefaultAcl, 0),
            0);
  EXPECT_FALSE(IsOpenToGroup(logs.string()));
  // Called for its effect on the existing folder; the path it returns is not needed.
  BaseLogFolder();
  EXPECT_TRUE(IsOpenToGroup(logs.string()));
  EXPECT_EQ(test::FileMode(logs) & 0007, 0u);
  // The folder's own mode says nothing of its default list. A new file shows whether the planted
  // list still grants others access.
  const int fd = ::open((logs / "new.log").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
  ::close(fd);
  EXPECT_EQ(test::FileMode(logs / "new.log") & 0007, 0u);
}

TEST_F(Folders, FolderAlreadyOpenKeepsItsAccessListsUnchanged) {
  const std::string logs = BaseLogFolder();
  const AccessSnapshot before = AccessSnapshot::Of(logs);
  // Without a stored default list the comparisons below would match empty with empty.
  ASSERT_FALSE(before.defaults.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick

  // Both ways in are tried, the direct call and the one through BaseLogFolder, and neither may
  // write to a folder that is already right.
  OpenToGroup(logs);
  EXPECT_EQ(BaseLogFolder(), logs);

  const AccessSnapshot after = AccessSnapshot::Of(logs);
  EXPECT_EQ(after.access, before.access);
  EXPECT_EQ(after.defaults, before.defaults);
  EXPECT_EQ(after.changed.tv_sec, before.changed.tv_sec);
  EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec);
}

TEST_F(Folders, OpeningAClosedFolderOrFile) {
  const fs::path folder = temp_.path() / "closed";
  const fs::path file = temp_.path() / "closed.txt";
  fs::create_directory(folder);
  ::close(::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  ::chmod(folder.c_str(), 0700);
  ::chmod(file.c_str(), 0600);
  EXPECT_FALSE(IsOpenToGroup(folder));
  EXPECT_FALSE(IsOpenToGroup(file));

  OpenToGroup(folder);
  OpenToGroup(file);
  EXPECT_TRUE(IsOpenToGroup(folder));
  EXPECT_TRUE(IsOpenToGroup(file));
  EXPECT_EQ(test::FileMode(folder), 02770u);
  EXPECT_EQ(test::FileMode(file), 0660u);  // files are not made executable
}

TEST_F(Folders, OpeningAMissingFolderRaisesTheSystemError) {
  const fs::path missing = temp_.path() / "missing";
  // Caught by hand because the error code and the path in its message are both checked.
  try {
    OpenToGroup(missing);
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
  // Asking about a missing path gives false, while opening it throws.
  EXPECT_FALSE(IsOpenToGroup(missing));
}

TEST_F(Folders, PerUserAndTemporaryFolders) {
  const fs::path xdg = temp_.path() / "xdg";
  {
    ScopedEnvironment data("XDG_DATA_HOME", xdg.string());
    EXPECT_EQ(GetFolder(kFolderAppData, true), xdg.string() + "/");
    EXPECT_TRUE(fs::is_directory(xdg));
    EXPECT_EQ(test::FileMode(xdg), 0700u);  // the user's own, whatever the umask
  }
  {
    // A relative value is passed over, and the answer falls back to the folder below HOME.
    ScopedEnvironment data("XDG_DATA_HOME", "relative/ignored");
    ScopedEnvironment home("HOME", temp_.path().string());
    EXPECT_EQ(GetFolder(kFolderLocalAppData, false), temp_.path().string() + "/.local/share/");
    EXPECT_EQ(GetFolder(kFolderProfile, false), temp_.path().string() + "/");
  }
  ScopedEnvironment tmp("TMPDIR", temp_.path().string());
  EXPECT_EQ(GetFolder(kFolderTemp, false), temp_.path().string() + "/");
}

// An unknown number throws, so no caller goes on with an empty path.
TEST_F(Folders, UnknownShellFolderIsAnError) { EXPECT_THROW(GetFolder(5, false), std::runtime_error); }

}  // namespace
}  // namespace halcyra
