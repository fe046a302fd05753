// The locks and the folder record the modules of one process share.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "driver/log/process_board.h"

namespace halcyra {
namespace {

std::string RecordObject() { return BoardObjectName(TMutexNamer::GetMutexForThisInstance(kFolderRecordBase), 0); }

TEST(ProcessBoard, FirstOwnerHoldsTheLockUntilItLetsGo) {
  const std::string name = TMutexNamer::GetMutexForThisInstance("_halcyra.test.lock");
  {
    TMutex first(name, true);
    // The lock shuts out a second object even in the same process, which is how two modules loaded
    // side by side tell who came first.
    TMutex second(name, true);
    EXPECT_TRUE(first.Owner());
    EXPECT_FALSE(first.AlreadyExists());
    EXPECT_FALSE(second.Owner());
    EXPECT_TRUE(second.AlreadyExists());
    EXPECT_EQ(second.ToString(), "Mutex: [" + name + "] Owner: False AlreadyExists: True");
  }
  // The object is still there, but nobody holds it: the next one owns it.
  TMutex third(name, true);
  EXPECT_TRUE(third.Owner());
  EXPECT_EQ(third.ToString(), "Mutex: [" + name + "] Owner: True AlreadyExists: False");
  third.Unlink();
}

TEST(ProcessBoard, PublishedRecordIsReadBackAndWithdrawn) {
  EXPECT_FALSE(ReadFolderRecord());
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("/logs/one.log")));
  const auto record = ReadFolderRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(FolderRecordText(*record), "/logs/one.log");
  // A record left by a dead process of the same id is replaced.
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("/logs/two.log")));
  EXPECT_EQ(FolderRecordText(*ReadFolderRecord()), "/logs/two.log");
  WithdrawFolderRecord();
  EXPECT_FALSE(ReadFolderRecord());
}

TEST(ProcessBoard, RecordThatOthersCouldWriteIsIgnored) {
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("/logs/planted.log")));
  const int fd = ::shm_open(RecordObject().c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchmod(fd, 0666), 0);
  ::close(fd);
  EXPECT_FALSE(ReadFolderRecord());
  // Not ours any more: withdrawing leaves it alone.
  WithdrawFolderRecord();
  EXPECT_EQ(::access(("/dev/shm" + RecordObject()).c_str(), F_OK), 0);
  ::shm_unlink(RecordObject().c_str());
}

TEST(ProcessBoard, PlantedNameMovesTheLockToTheNextOne) {
  const std::string name = TMutexNamer::GetMutexForThisInstance("_halcyra.test.planted");
  const int planted = ::shm_open(BoardObjectName(name, 0).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(planted, 0);
  ASSERT_EQ(::fchmod(planted, 0666), 0);
  ::close(planted);
  {
    TMutex first(name, true);
    TMutex second(name, true);
    EXPECT_TRUE(first.Usable());
    EXPECT_TRUE(first.Owner());
    EXPECT_TRUE(second.AlreadyExists());
    first.Unlink();
  }
  EXPECT_EQ(::access(("/dev/shm" + BoardObjectName(name, 1)).c_str(), F_OK), -1);
  EXPECT_EQ(::access(("/dev/shm" + BoardObjectName(name, 0)).c_str(), F_OK), 0);
  ::shm_unlink(BoardObjectName(name, 0).c_str());
}

// Another user's object in the first name, gone again before we clean up.
class PassingPlant {
 public:
  explicit PassingPlant(const std::string& name) : object_(BoardObjectName(name, 0)) {
    const int fd = ::shm_open(object_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::fchmod(fd, 0666), 0);
    ::close(fd);
  }
  void Leave() { ::shm_unlink(object_.c_str()); }
  ~PassingPlant() { Leave(); }

 private:
  std::string object_;
};

bool Exists(const std::string& name, int slot) {
  return ::access(("/dev/shm" + BoardObjectName(name, slot)).c_str(), F_OK) == 0;
}

TEST(ProcessBoard, OursPastAPlantedNameStayFoundAndGoWhenThePlantHasGone) {
  const std::string record = TMutexNamer::GetMutexForThisInstance(kFolderRecordBase);
  PassingPlant recordPlant(record);
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("/logs/moved.log")));
  ASSERT_TRUE(Exists(record, 1));
  recordPlant.Leave();
  const auto found = ReadFolderRecord();
  ASSERT_TRUE(found);
  EXPECT_EQ(FolderRecordText(*found), "/logs/moved.log");
  WithdrawFolderRecord();
  EXPECT_FALSE(Exists(record, 1));

  const std::string lock = TMutexNamer::GetMutexForThisInstance("_halcyra.test.passing");
  PassingPlant lockPlant(lock);
  TMutex held(lock, true);
  ASSERT_TRUE(Exists(lock, 1));
  lockPlant.Leave();
  // As the log's stop does it: a new object of the name removes it.
  TMutex(lock, false).Unlink();
  EXPECT_FALSE(Exists(lock, 1));
  EXPECT_FALSE(Exists(lock, 0));
}

TEST(ProcessBoard, NamesCarryTheUserAndTheSlot) {
  const std::string uid = std::to_string(::geteuid());
  EXPECT_EQ(BoardObjectName("lock_00ABCD", 0), "/lock_00ABCD_u" + uid);
  EXPECT_EQ(BoardObjectName("lock_00ABCD", 3), "/lock_00ABCD_u" + uid + ".3");
}

TEST(ProcessBoard, ShortRecordIsIgnored) {
  // Mode 0600 leaves the length as the reason for refusal: 5 bytes, where a record has at least
  // 261.
  const int fd = ::shm_open(RecordObject().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "/logs", 5), 5);
  ::close(fd);
  EXPECT_FALSE(ReadFolderRecord());
  WithdrawFolderRecord();
}

}  // namespace
}  // namespace halcyra
