#include "driver/host/debug_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "driver/host/debug_log_file.h"
#include "driver/host/debug_log_folders.h"
#include "driver/host/driver_error.h"
#include "driver/support/day_file_retention.h"
#include "driver/support/folder_access.h"
#include "tests/support/file_mode.h"
#include "tests/host/host_fixture.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

using namespace std::chrono;

system_clock::time_point At(int y, unsigned m, unsigned d, int hour, int minute, int second, int ms) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute} + seconds{second} + milliseconds{ms};
}

class DebugLogTest : public test::DataFolderTest {
 protected:
  system_clock::time_point now = At(2024, 12, 31, 23, 59, 59, 999);
  TDebugLog log{[this] { return now; }};
};

TEST_F(DebugLogTest, LineFormatOfNormalAndRawLines) {
  log.WriteLine("{ID}", "driver ver.", "4.1.27", false);
  log.WriteLine("{ID}", std::string(40, ' '), "ignored", true);
  log.WriteLine("{ID}", "", "", false);
  const std::string file = LogFolder() + "Debug_2024.12.31.log";
  EXPECT_EQ(ReadFile(file),
            "2024.12.31 23:59:59.999 Inst.: {ID}\tdriver ver.: \t4.1.27\r\n"
            "2024.12.31 23:59:59.999 Inst.: {ID}\t" +
                std::string(40, ' ') +
                "\r\n"
                "2024.12.31 23:59:59.999 Inst.: {ID}\t: \t\r\n");
}

TEST_F(DebugLogTest, FolderIsNamedAfterTheModuleAndOpenToItsGroupOnly) {
  const mode_t oldMask = ::umask(0);  // the creator's umask decides nothing
  log.WriteLine("{ID}", "c", "t", false);
  ::umask(oldMask);
  EXPECT_EQ(LogFolder(), data_root_ + "/host_test/");
  EXPECT_TRUE(IsOpenToGroup(LogFolder()));
  EXPECT_EQ(test::FileMode(LogFolder()) & 0777, 0770u);
  // The lines hold customers' accounts: the group reads them, nobody else.
  EXPECT_EQ(test::FileMode(LogFolder() + "Debug_2024.12.31.log"), 0660u);
}

// Another user's FIFO as the day's file held the host in open() for ever.
TEST_F(DebugLogTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  std::filesystem::create_directories(LogFolder());
  test::FifoWatch fifo(LogFolder() + "Debug_2024.12.31.log");
  EXPECT_THROW(log.WriteLine("{ID}", "c", "t", false), DriverError);
  EXPECT_FALSE(fifo.Freed());
}

// Day files past the retention period go when a new day's file begins; the day is the one in
// the new file's name.
struct RetentionCase {
  const char* name;
  const char* retention;  // HALCYRA_LOG_RETENTION_DAYS, or null
  std::vector<std::string> removed;
  std::vector<std::string> kept;
  friend void PrintTo(const RetentionCase& c, std::ostream* out) { *out << c.name; }
};

class DebugLogRetention : public DebugLogTest, public testing::WithParamInterface<RetentionCase> {};

TEST_P(DebugLogRetention, OldDayFilesGoWhenANewDayBegins) {
  const RetentionCase& c = GetParam();
  test::ScopedEnvironment retention(kLogRetentionVariable,
                                    c.retention ? std::optional<std::string>(c.retention) : std::nullopt);
  std::filesystem::create_directories(LogFolder());
  for (const auto* names : {&c.removed, &c.kept}) {
    for (const std::string& name : *names) std::ofstream(LogFolder() + name) << "old\r\n";
  }
  log.WriteLine("{ID}", "c", "t", false);
  for (const std::string& name : c.removed) EXPECT_FALSE(std::filesystem::exists(LogFolder() + name)) << name;
  for (const std::string& name : c.kept) EXPECT_TRUE(std::filesystem::exists(LogFolder() + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    DebugLog, DebugLogRetention,
    testing::Values(RetentionCase{"NinetyDaysByDefault",
                                  nullptr,
                                  {"Debug_2024.10.01.log", "Debug_2023.12.31.log"},
                                  {"Debug_2024.10.02.log", "Debug_2024.12.30.log", "Debug_2025.01.01.log", "notes.txt",
                                   "Debug_2024.13.01.log", "Debug_2024-01-01.log", "2024-01-01.log"}},
                    RetentionCase{"SetByTheVariable", "1", {"Debug_2024.12.29.log"}, {"Debug_2024.12.30.log"}},
                    RetentionCase{
                        "ANonsenseValueKeepsTheDefault", "-5", {"Debug_2024.10.01.log"}, {"Debug_2024.12.29.log"}}),
    [](const testing::TestParamInfo<RetentionCase>& info) { return std::string(info.param.name); });

TEST_F(DebugLogTest, AnExistingDayFileRemovesNothing) {
  std::filesystem::create_directories(LogFolder());
  std::ofstream(LogFolder() + "Debug_2024.12.31.log") << "earlier\r\n";
  std::ofstream(LogFolder() + "Debug_2020.01.01.log") << "old\r\n";
  log.WriteLine("{ID}", "c", "t", false);
  EXPECT_TRUE(std::filesystem::exists(LogFolder() + "Debug_2020.01.01.log"));
}

TEST_F(DebugLogTest, EachDayHasItsOwnFile) {
  log.WriteLine("{ID}", "old year", "", false);
  now = At(2025, 1, 1, 0, 0, 0, 5);
  log.WriteLine("{ID}", "new year", "", false);
  const auto files = LogFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename(), "Debug_2024.12.31.log");
  EXPECT_EQ(files[1].filename(), "Debug_2025.01.01.log");
  EXPECT_EQ(ReadFile(files[1]), "2025.01.01 00:00:00.005 Inst.: {ID}\tnew year: \t\r\n");
}

// Longer than a line kept on the stack: a trace of a long list.
TEST_F(DebugLogTest, ALongLineIsWrittenWhole) {
  const std::string text(5000, 'x');
  log.WriteLine("{ID}", "< GetServiceCodes", text, false);
  EXPECT_EQ(ReadFile(LogFolder() + "Debug_2024.12.31.log"),
            "2024.12.31 23:59:59.999 Inst.: {ID}\t< GetServiceCodes: \t" + text + "\r\n");
}

TEST_F(DebugLogTest, AnExistingFileIsAppendedTo) {
  std::filesystem::create_directories(LogFolder());
  const std::string file = LogFolder() + "Debug_2024.12.31.log";
  std::ofstream(file, std::ios::binary) << "earlier line\r\n";
  log.WriteLine("{ID}", "c", "t", false);
  EXPECT_EQ(ReadFile(file), "earlier line\r\n2024.12.31 23:59:59.999 Inst.: {ID}\tc: \tt\r\n");
}

// A link planted as the day's file is not followed.
TEST_F(DebugLogTest, ALinkInPlaceOfTheFileIsNotFollowed) {
  std::filesystem::create_directories(LogFolder());
  const std::string target = data_root_ + "/elsewhere.txt";
  std::ofstream(target, std::ios::binary) << "kept";
  std::filesystem::create_symlink(target, LogFolder() + "Debug_2024.12.31.log");
  EXPECT_THROW(log.WriteLine("{ID}", "c", "t", false), DriverError);
  EXPECT_EQ(ReadFile(target), "kept");
}

TEST_F(DebugLogTest, TimesBeforeTheEpochSecondKeepTheirMilliseconds) {
  now = system_clock::time_point{} - milliseconds{1};
  log.WriteLine("{ID}", "c", "t", false);
  EXPECT_EQ(LogLines().at(0).substr(0, 23), "1969.12.31 23:59:59.999");
}

TEST_F(DebugLogTest, ProcessesAppendingTogetherNeverSplitALine) {
  constexpr int kProcesses = 4;
  constexpr int kLines = 250;
  const std::string payload(300, 'x');
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        TDebugLog child_log([this] { return now; });
        for (int i = 0; i < kLines; ++i)
          child_log.WriteLine("{P" + std::to_string(p) + "}", std::to_string(i), payload, false);
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::regex line(R"(2024\.12\.31 23:59:59\.999 Inst\.: \{P(\d)\}\t(\d+): \tx{300})");
  std::map<int, int> next_per_process;
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kProcesses * kLines));
  for (const auto& text : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text.substr(0, 80);
    // each process's lines keep their order
    EXPECT_EQ(std::stoi(match[2]), next_per_process[std::stoi(match[1])]++);
  }
}

// Finding and preparing the folder (making it, reading and setting its access list) is done once
// per folder and day, not for every line; what changes the folder is noticed at the next line.
class DebugLogPreparation;

struct PreparationCase {
  const char* name;
  std::function<void(DebugLogPreparation&)> between;  // between the first lines and the last
  int preparations;
  friend void PrintTo(const PreparationCase& c, std::ostream* out) { *out << c.name; }
};

class DebugLogPreparation : public test::DataFolderTest, public testing::WithParamInterface<PreparationCase> {
 public:
  system_clock::time_point now = At(2024, 12, 31, 12, 0, 0, 0);
  int preparations = 0;
  TDebugLogFolders folders{[this](const std::string& folder) {
    ++preparations;
    PrepareDebugLogFolder(folder);
  }};
  TDebugLog log{[this] { return now; }, &folders};
  std::optional<test::TempFolder> other_root;
  std::optional<test::ScopedEnvironment> other_env;
};

TEST_P(DebugLogPreparation, HappensOncePerFolderAndDay) {
  for (int i = 0; i < 3; ++i) log.WriteLine("{ID}", "before", std::to_string(i), false);
  GetParam().between(*this);
  log.WriteLine("{ID}", "after", "", false);
  log.WriteLine("{ID}", "after", "", false);
  EXPECT_EQ(preparations, GetParam().preparations);
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.back().find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    DebugLog, DebugLogPreparation,
    testing::Values(PreparationCase{"SameDay", [](DebugLogPreparation&) {}, 1},
                    PreparationCase{"NextDay", [](DebugLogPreparation& t) { t.now += hours{24}; }, 2},
                    PreparationCase{
                        "FolderRemoved",
                        [](DebugLogPreparation&) { std::filesystem::remove_all(TDebugLog::DebugLogFolder()); }, 2},
                    PreparationCase{"DataRootMoved",
                                    [](DebugLogPreparation& t) {
                                      t.other_root.emplace();
                                      t.other_env.emplace(kDataRootVariable, t.other_root->path().string());
                                    },
                                    2}),
    [](const testing::TestParamInfo<PreparationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halcyra
