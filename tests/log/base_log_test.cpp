// The base log of the test executable itself: it is the first module of its process, so the
// log host, writing below the temporary data root.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "driver/log/base_log.h"
#include "driver/log/date_formats.h"
#include "driver/log/process_board.h"
#include "driver/support/system_info.h"
#include "driver/support/day_file_retention.h"
#include "tests/log/log_files.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using test::LinesWith;
using test::LocalTime;
using test::LogLines;

// Counts bytes, and leaves text that fills the width as it is. The Cyrillic case below therefore
// builds its blanks by hand: "Пуск" is 4 characters but 8 bytes in UTF-8, so this function would
// add 42 blanks where 46 are needed.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A column that fills its width keeps one blank after it.
std::string Column(std::string text, size_t width) { return text.size() >= width ? text + " " : Padded(text, width); }

// Tests call Start() themselves, so that they can first move the clock or put something in the way
// of the log folder.
class BaseLogTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the log stops while the test clock and the
  // temporary data root still exist. Tests that have stopped the log themselves reach
  // StopLogSystem a second time here.
  ~BaseLogTest() override {
    StopLogSystem();
    SetLogDateFormats({});
  }

  void Start() {
    StartLogSystem();
    ASSERT_TRUE(GLog());
  }

  std::string Folder() const { return test::HostFolderName(root_.LogsFolder() + "log_test"); }
  std::vector<std::string> Lines() const { return LogLines(Folder()); }

  test::DataRoot root_;
  test::TestClock clock_;
};

TEST_F(BaseLogTest, HostWritesIntoItsFolderBelowTheDataRoot) {
  Start();
  EXPECT_TRUE(IsLogHost());
  EXPECT_EQ(GLog()->LogFilePath(), Folder());
  // The file name comes from the test clock, which starts at 5 March 2026, not from the date of
  // the run.
  EXPECT_EQ(test::DailyFiles(Folder()), std::vector<std::string>{"2026-03-05.log"});
}

TEST_F(BaseLogTest, LineHasItsColumnsAndNothingIsCut) {
  Start();
  Dl_info info{};
  // Looks up the load address of the executable through one of its own functions, because the
  // first column shows that base and it can differ from run to run.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&StartLogSystem), &info), 0);
  const std::string columns = Column(HexText(reinterpret_cast<uintptr_t>(info.dli_fbase)), 10) +
                              Column(HexText(CurrentThreadId()), 10) + Column("MainThread", 20) +
                              Column("log_test", 20);
  // The clock stands still, so the stamp is exact: 15 characters for day, time and milliseconds,
  // then two blanks.
  const std::string stamp = "05 07:08:09:045  ";
  // 61 characters, 11 more than the 50 of the message column.
  const std::string longStr(61, 'x');
  struct Case {
    std::string str, data, expectedTail;
  } cases[] = {
      {"Short", "data", Padded("Short", 50) + "  data"},
      // Longer than its column: the data moves right, nothing is cut.
      {longStr, "data", longStr + "  data"},
      // The width counts characters, not bytes.
      {"Пуск", "данные", "Пуск" + std::string(46, ' ') + "  данные"},
      {"", "", std::string(50, ' ') + "  "},
      // Further lines of the data start at the beginning of the file's lines.
      {"Multi", "one\r\ntwo", Padded("Multi", 50) + "  one\r\ntwo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GLog()->MakeLogStr(c.str, c.data), stamp + columns + c.expectedTail) << c.str;
  }
  // MakeLogStr only builds the text; this sends the same message through the log and compares what
  // reached the file.
  LogMessage(longStr, "data");
  EXPECT_EQ(Lines().back(), stamp + columns + longStr + "  data");
}

TEST_F(BaseLogTest, StepDeltaIndentsTheMessageColumn) {
  Start();
  LogMessage("Enter", "", 4);  // indents the lines after it
  LogMessage("Inside", "");
  LogMessage("Leave", "", -4);  // takes effect on its own line
  const auto lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  const std::string inside = lines[lines.size() - 2];
  const std::string leave = lines.back();
  const size_t column = leave.find("Leave");
  EXPECT_EQ(lines[lines.size() - 3].find("Enter"), column);
  EXPECT_EQ(inside.find("Inside"), column + 4);
  EXPECT_EQ(inside.substr(column + 4), Padded("Inside", 46) + "  ");
}

TEST_F(BaseLogTest, HostHeadersAndStartInformation) {
  Start();
  WriteStartInfo();
  // The module changes its formats after the log has started: the stop line shows them.
  SetLogDateFormats({"DD.MM.YYYY", "DD.MM.YYYY HH:NN:SS", "HH:NN:SS"});
  StopLogSystem();
  const auto lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], ">>LOG_STARTED------[05.03.2026 07:08:09]" + std::string(64, '-'));
  // Start and stop times are equal because the test clock does not advance.
  EXPECT_EQ(lines.back(), ">>LOG_STOPPED------[05.03.2026 07:08:09 07:08:09]" + std::string(64, '-'));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Thread create", "ThreadId=" + HexText(CurrentThreadId()) + " ClassName=MainThread"},
      {"Computer", ComputerName()},
      {"User", UserName()},
      {"Filename", ExecutablePath()},
      {"Version", "9.1.0.7"},
      {"CurrentProcessId", HexText(static_cast<uint32_t>(::getpid()))},
      {"CurrentThreadId", HexText(CurrentThreadId())},
      {"ModuleName", ExecutablePath()},
      {"Version", "9.1.0.7"},
      {"LOG", "Запущен"},
      {"EDS", "Активация"},
      {"EDS", "Активация завершена"},
      {"Log", "StopLog"},
  };
  // The 3 are the empty first line, the start header and the stop header, none of which is in the
  // list: 13 + 3 = 16 lines.
  ASSERT_EQ(lines.size(), expected.size() + 3);
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = lines[i + 2];
    const std::string tail = Padded(expected[i].first, 50) + "  " + expected[i].second;
    ASSERT_GE(line.size(), tail.size());
    // Compares just the end of each line, message and data; the columns before it have their own
    // test.
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << i;
  }
}

TEST_F(BaseLogTest, DayChangeGivesTwoFiles) {
  // Set before Start, so that the log opens the December file, one millisecond before midnight.
  clock_.Set(LocalTime(2026, 12, 31, 23, 59, 59, 999));
  Start();
  LogMessage("Before", "midnight");
  clock_.Set(LocalTime(2027, 1, 1, 0, 0, 0, 1));
  LogMessage("After", "midnight");
  EXPECT_EQ(test::DailyFiles(Folder()), (std::vector<std::string>{"2026-12-31.log", "2027-01-01.log"}));
  const auto before = test::SplitLines(test::ReadFile(Folder() + "2026-12-31.log"));
  const auto after = test::SplitLines(test::ReadFile(Folder() + "2027-01-01.log"));
  EXPECT_EQ(LinesWith(before, "Before").size(), 1u);
  EXPECT_TRUE(LinesWith(before, "After").empty());
  // One line in all: the new day's file begins with the message itself, without a second start
  // header.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].substr(0, 17), "01 00:00:00:001  ");
  EXPECT_EQ(LinesWith(after, "After").size(), 1u);
}

// The base log holds customers' accounts: its files are the group's, nobody else's, and they
// are kept for the retention period only.
TEST_F(BaseLogTest, DayFilesAreGroupFilesKeptForTheRetentionPeriod) {
  test::ScopedEnvironment retention(kLogRetentionVariable, std::string("30"));
  std::filesystem::create_directories(Folder());
  for (const char* name : {"2026-11-30.log", "2026-12-01.log", "2026-12-30.log", "notes.txt"})
    std::ofstream(Folder() + name) << "old\r\n";
  clock_.Set(LocalTime(2026, 12, 31, 12, 0, 0));
  const mode_t oldMask = ::umask(0);
  Start();
  LogMessage("Day", "one");
  ::umask(oldMask);
  EXPECT_EQ(test::DailyFiles(Folder()),
            (std::vector<std::string>{"2026-12-01.log", "2026-12-30.log", "2026-12-31.log", "notes.txt"}));
  struct stat info {};
  ASSERT_EQ(::stat((Folder() + "2026-12-31.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// Another user's FIFO as the day's file held the host in open() for ever.
TEST_F(BaseLogTest, AFifoInPlaceOfTheDayFileIsNotWaitedOn) {
  clock_.Set(LocalTime(2026, 12, 31, 12, 0, 0));
  std::filesystem::create_directories(Folder());
  test::FifoWatch fifo(Folder() + "2026-12-31.log");
  Start();
  LogMessage("Day", "one");
  EXPECT_FALSE(fifo.Freed());
  ASSERT_TRUE(GLog());
  EXPECT_NE(GLog()->Text().find("Day"), std::string::npos);  // kept for a later flush
}

TEST_F(BaseLogTest, Counters) {
  Start();
  TLog& log = *GLog();
  clock_.SetTick(1000);
  log.StartCounter("Load");
  clock_.SetTick(1100);
  log.StartCounter("LOAD");  // running already, under any letter case: the first start counts
  clock_.SetTick(1250);
  // 1250 - 1000 = 250. Had the second start at 1100 counted, this would be 150.
  EXPECT_EQ(log.GetCounter("load"), 250u);
  log.TimeStampCounter("Load", "half way");
  log.StopCounter("Idle");  // not running: nothing written
  log.TimeStampCounter("Idle", "never");
  EXPECT_EQ(log.GetCounter("Idle"), 0u);
  clock_.SetTick(1500);
  log.StopCounter("Load");
  EXPECT_EQ(log.GetCounter("Load"), 0u);
  // Left running on purpose, so that StopLogSystem has a counter to complain about.
  log.StartCounter("Left");
  StopLogSystem();

  const auto lines = Lines();
  // One line for "Load" and one for "Left"; the repeated start as "LOAD" writes none.
  ASSERT_EQ(LinesWith(lines, ">>> Start counter").size(), 2u);
  const auto stamp = LinesWith(lines, "<<< TimeStamp counter [half way]");
  ASSERT_EQ(stamp.size(), 1u);
  EXPECT_TRUE(stamp[0].ends_with("  Load= 250ms."));
  const auto stop = LinesWith(lines, "<<< Stop counter");
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_TRUE(stop[0].ends_with("  Load= 500ms."));
  EXPECT_TRUE(LinesWith(lines, "<<< TimeStamp counter [never]").empty());
  const auto left = LinesWith(lines, "UnStopped counter");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].ends_with("  Left"));
}

TEST_F(BaseLogTest, DisableNestsAndEnableStopsAtZero) {
  Start();
  TLog& log = *GLog();
  // Were this call to take the count to -1, two Disable calls would bring it to 1, and the first
  // Enable below would already switch the log on. Held at 0, the count goes 2, 1, 0, and logging
  // resumes after the second Enable.
  log.Enable();  // at zero already: stays there
  log.Disable();
  log.Disable();
  LogMessage("Hidden", "1");
  log.Enable();
  EXPECT_FALSE(log.Enabled());
  LogMessage("Hidden", "2");
  log.Enable();
  EXPECT_TRUE(log.Enabled());
  LogMessage("Shown", "3");
  const auto lines = Lines();
  EXPECT_TRUE(LinesWith(lines, "Hidden").empty());
  EXPECT_EQ(LinesWith(lines, "Shown").size(), 1u);
}

TEST_F(BaseLogTest, ThreadRegistration) {
  Start();
  TLog& log = *GLog();
  uint32_t worker = 0;
  std::thread([&] {
    worker = CurrentThreadId();
    log.RegisterThread(worker, "TCatalogLoader", "Loader");
    log.RegisterThread(worker, "TOther", "Again");  // a second registration does nothing
    LogMessage("From", "worker");
  }).join();
  // The thread has ended by now, so this also shows that a registration outlives its thread.
  EXPECT_EQ(log.GetThreadClassName(worker), "Loader");
  EXPECT_EQ(log.GetThreadClassName(CurrentThreadId()), "MainThread");
  // A thread id that was not registered gives three dots instead of a name.
  EXPECT_EQ(log.GetThreadClassName(worker + 1000000), "...");
  const auto lines = Lines();
  const auto created = LinesWith(lines, "Thread create");
  // The first line is for the main thread, written when the log started; the worker adds one, and
  // its second registration adds none.
  ASSERT_EQ(created.size(), 2u);
  // The creation line shows the second argument, the class name, while GetThreadClassName and the
  // thread column show the third.
  EXPECT_TRUE(created[1].ends_with("  ThreadId=" + HexText(worker) + " ClassName=TCatalogLoader"));
  const auto from = LinesWith(lines, "From");
  ASSERT_EQ(from.size(), 1u);
  EXPECT_NE(from[0].find(" Loader "), std::string::npos);
}

// A writer that fails inside the log: the failure is neither reported (the log's own lock is
// held) nor passed to the caller, and the log goes on.
TEST_F(BaseLogTest, FailingWriterNeitherDeadlocksNorReachesTheCaller) {
  class FailingWriter : public TBaseLogWriter {
   public:
    void Write(const std::string&) override { throw std::runtime_error("writer failed"); }
  };
  Start();
  // Turns on exception tracking. Without it, the missing report checked at the end would prove
  // nothing.
  WriteStartInfo();
  TBaseLogger::Singleton()->AddWriter(std::make_shared<FailingWriter>());
  EXPECT_NO_THROW(LogMessage("First", "line"));
  // The second call shows that the lock was released after the first failure; a lock still held
  // would block here.
  EXPECT_NO_THROW(LogMessage("Second", "line"));
  const auto lines = Lines();
  EXPECT_EQ(LinesWith(lines, "First").size(), 1u);
  EXPECT_EQ(LinesWith(lines, "Second").size(), 1u);
  EXPECT_TRUE(LinesWith(lines, "EDS: ").empty());
}

TEST_F(BaseLogTest, LogMessageKeepsTheCallersErrno) {
  Start();
  errno = EAGAIN;
  LogMessage("Keep", "errno");
  EXPECT_EQ(errno, EAGAIN);
}

// Uses no fixture, so the log has not been started; BaseLogTest stops it after each of its tests,
// which keeps this valid in any test order.
TEST(BaseLogWithoutStart, LogMessageFailsWithTheAssertionText) {
  try {
    LogMessage("Early", "line");
    FAIL() << "no failure";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "GLog must be already assigned here");
  }
}

TEST_F(BaseLogTest, ThreadsLoggingTogetherTearNoLine) {
  Start();
  constexpr int kThreads = 6;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Gives each line its own data, such as "T2-17-end". The ending reveals a line cut short,
      // and the thread and line numbers reveal one lost or doubled.
      for (int i = 0; i < kLines; ++i) LogMessage("Worker", "T" + std::to_string(t) + "-" + std::to_string(i) + "-end");
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = LinesWith(Lines(), "Worker");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::set<std::string> seen;
  for (const auto& line : lines) {
    ASSERT_EQ(line.substr(0, 17), "05 07:08:09:045  ") << line;
    // The data holds no blanks, so the last pair of blanks in the line is the one just before it.
    const size_t data = line.rfind("  ");
    ASSERT_TRUE(line.ends_with("-end")) << line;
    seen.insert(line.substr(data + 2));
  }
  // 6 * 300 = 1800 different texts; the set drops duplicates, so a repeated line would make it
  // smaller.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(BaseLogTest, PublishingFailureKeepsTheHostLoggingInItsOwnFolder) {
  // Something that is not ours holds every name of the folder record.
  std::vector<std::string> taken;
  for (int slot = 0; slot < kBoardNameSlots; ++slot) {
    taken.push_back("/dev/shm" + BoardObjectName(TMutexNamer::GetMutexForThisInstance(kFolderRecordBase), slot));
    ASSERT_TRUE(std::filesystem::create_directory(taken.back()));
  }
  Start();
  for (const std::string& folder : taken) std::filesystem::remove(folder);
  EXPECT_TRUE(IsLogHost());
  EXPECT_FALSE(ReadFolderRecord());
  LogMessage("Still", "running");
  EXPECT_EQ(LinesWith(Lines(), "Still").size(), 1u);
}

// Board objects planted under this process's names before it starts, as another user can do for
// process ids still to come.
enum class Planter { OtherUsersMayWrite, AnotherUser };

struct PlantedCase {
  const char* name;
  std::vector<const char*> bases;  // the objects planted
  int slots;                       // how many of each one's names
  Planter planter;
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedObjects {
 public:
  explicit PlantedObjects(const PlantedCase& c) {
    for (const char* base : c.bases) {
      for (int slot = 0; slot < c.slots; ++slot)
        Plant(BoardObjectName(TMutexNamer::GetMutexForThisInstance(base), slot), c.planter);
    }
  }
  ~PlantedObjects() {
    for (const std::string& name : names_) ::shm_unlink(name.c_str());
  }
  PlantedObjects(const PlantedObjects&) = delete;
  PlantedObjects& operator=(const PlantedObjects&) = delete;

 private:
  void Plant(const std::string& name, Planter planter) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    names_.push_back(name);
    if (planter == Planter::OtherUsersMayWrite) {
      EXPECT_EQ(::fchmod(fd, 0666), 0);
    } else {
      EXPECT_EQ(::fchown(fd, 65534, 65534), 0);
    }
    ::close(fd);
  }

  std::vector<std::string> names_;
};

const std::vector<const char*> kAllBoardObjects = {kHostMutexBase, kCacheMutexBase, kFolderRecordBase};

class PlantedBoardTest : public BaseLogTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedBoardTest, LogStillGoesIntoTheHostFolder) {
  if (GetParam().planter == Planter::AnotherUser && ::geteuid() != 0)
    GTEST_SKIP() << "needs root to plant as another user";
  PlantedObjects planted(GetParam());
  Start();
  EXPECT_TRUE(IsLogHost());
  LogMessage("Planted", "still logged");
  EXPECT_EQ(LinesWith(Lines(), "Planted").size(), 1u);
  if (GetParam().slots < kBoardNameSlots) {
    // The other modules of the process find the folder, and flushes are still serialised.
    const auto record = ReadFolderRecord();
    ASSERT_TRUE(record);
    const std::string folder = Folder();
    EXPECT_EQ(FolderRecordText(*record), folder.substr(0, folder.size() - 1) + ".log");
    EXPECT_TRUE(TLogCacheMutex().Usable());
  }
  // Stopping leaves none of ours behind, past the planted names too.
  StopLogSystem();
  for (const char* base : kAllBoardObjects) {
    for (int slot = 0; slot < kBoardNameSlots; ++slot) {
      const std::string object = BoardObjectName(TMutexNamer::GetMutexForThisInstance(base), slot);
      const int fd = ::shm_open(object.c_str(), O_RDONLY, 0);
      if (fd < 0) continue;
      struct stat info {};
      ::fstat(fd, &info);
      ::close(fd);
      EXPECT_TRUE(info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0) << object << " left behind";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BaseLog, PlantedBoardTest,
    ::testing::Values(PlantedCase{"HostLockOthersMayWrite", {kHostMutexBase}, 1, Planter::OtherUsersMayWrite},
                      PlantedCase{"CacheLockOthersMayWrite", {kCacheMutexBase}, 1, Planter::OtherUsersMayWrite},
                      PlantedCase{"RecordOthersMayWrite", {kFolderRecordBase}, 1, Planter::OtherUsersMayWrite},
                      PlantedCase{"AllOthersMayWrite", kAllBoardObjects, 3, Planter::OtherUsersMayWrite},
                      PlantedCase{"EveryNameOthersMayWrite", kAllBoardObjects, kBoardNameSlots,
                                  Planter::OtherUsersMayWrite},
                      PlantedCase{"AllAnotherUser", kAllBoardObjects, 2, Planter::AnotherUser},
                      PlantedCase{"EveryNameAnotherUser", kAllBoardObjects, kBoardNameSlots, Planter::AnotherUser}),
    halcyra::test::ByCaseName());

TEST_F(BaseLogTest, LinkedLogFolderIsNotFollowed) {
  test::TempFolder elsewhere;
  std::filesystem::create_directories(root_.LogsFolder());
  const std::string folder = Folder();
  // Folder() ends in a slash, which is cut off so that the link itself gets the folder's name. The
  // link has to exist before Start.
  std::filesystem::create_directory_symlink(elsewhere.path(), folder.substr(0, folder.size() - 1));
  Start();
  LogMessage("Kept", "in the cache");
  // Nothing was written through the link, and the next check finds the message still held in
  // memory.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  EXPECT_NE(GLog()->Text().find("in the cache"), std::string::npos);
}

TEST_F(BaseLogTest, UnwritableFolderKeepsABoundedCache) {
  // A file where the log folder should be: every flush fails.
  std::filesystem::create_directories(root_.LogsFolder());
  const std::string folder = Folder();
  { std::ofstream(folder.substr(0, folder.size() - 1)) << "not a folder"; }
  Start();
  // 10050 messages go over the limit of 10000 lines. The last one, 10049, must still be there, so
  // the newest lines are not the ones dropped.
  for (int i = 0; i < 10050; ++i) LogMessage("Line", std::to_string(i));
  const auto cached = test::SplitLines(GLog()->Text());
  ASSERT_EQ(cached.size(), 10000u);
  EXPECT_TRUE(cached.back().ends_with("  10049"));
  GLog()->ClearCache();
  EXPECT_EQ(GLog()->Text(), "");
}

}  // namespace
}  // namespace halcyra
