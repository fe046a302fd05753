// The daily file's folder and append on the platform's file API: the system's 8-bit code page,
// appending, and no link followed in a folder every user may write.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/log/log_platform.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("halcyra-log-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(root_));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // `utf8` in the system's ANSI code page, as the platform converts it.
  static std::string InAnsi(const std::string& utf8) {
    wchar_t wide[256];
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, 256);
    char ansi[512];
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, sizeof ansi, nullptr, nullptr);
    return std::string(ansi, static_cast<size_t>(bytes));
  }

  fs::path root_;
};

TEST_F(LogFileTest, TextIsAppendedInTheSystemCodePage) {
  int made = 0;
  const auto text = [&made](std::string value) {
    return [&made, value] {
      ++made;
      return value;
    };
  };
  ASSERT_TRUE(AppendToLogFile(Path(""), "2026-03-05.log", text("first\r\n")));
  ASSERT_TRUE(AppendToLogFile(root_.string() + "\\", "2026-03-05.log", text("Запущен\r\n")));
  EXPECT_EQ(Read(Path("2026-03-05.log")), "first\r\n" + InAnsi("Запущен") + "\r\n");
  // Nothing to write is no failure, and no file.
  EXPECT_TRUE(AppendToLogFile(Path(""), "empty.log", text("")));
  EXPECT_EQ(made, 3);
}

// As the processes of one session do with their shared daily file: nothing lost, nothing torn.
TEST_F(LogFileTest, WritersAppendingTogetherLoseNoLine) {
  constexpr int kWriters = 4;
  constexpr int kLines = 150;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([this, w] {
      for (int i = 0; i < kLines; ++i) {
        AppendToLogFile(Path(""), "shared.log", [w, i] {
          return "W" + std::to_string(w) + "-" + std::to_string(i) + std::string(200, '.') + "\r\n";
        });
      }
    });
  }
  for (auto& writer : writers) writer.join();
  const std::string text = Read(Path("shared.log"));
  std::set<std::string> seen;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    ASSERT_TRUE(line.ends_with(std::string(200, '.'))) << line.substr(0, 40);
    seen.insert(line);
    at = end + 2;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kLines));
}

TEST_F(LogFileTest, MissingFolderFailsBeforeTheTextIsMade) {
  bool made = false;
  EXPECT_FALSE(AppendToLogFile(Path("absent"), "x.log", [&made] {
    made = true;
    return std::string("line");
  }));
  EXPECT_FALSE(made);
}

TEST_F(LogFileTest, FoldersAreCreatedWithTheirParents) {
  const std::string folder = Path("LOGs\\st_halcyrav41_pos1_3\\");
  CreateLogFolder(folder);
  ASSERT_TRUE(fs::is_directory(folder));
  CreateLogFolder(folder);  // there already: nothing happens
  EXPECT_TRUE(AppendToLogFile(folder, "a.log", [] { return std::string("x"); }));
  // Cyrillic components reach the system as they are, not through the 8-bit code page.
  const std::string named = Path("") + "\\Журнал\\день";
  CreateLogFolder(named);
  EXPECT_NE(GetFileAttributesW(
                (root_.wstring() + L"\\\u0416\u0443\u0440\u043d\u0430\u043b\\\u0434\u0435\u043d\u044c").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST_F(LogFileTest, OnlyAPlainFileIsRemoved) {
  std::ofstream(Path("old.log")) << "x";
  fs::create_directory(Path("folder.log"));
  RemoveLogFile(Path("old.log"));
  RemoveLogFile(Path("folder.log"));
  RemoveLogFile(Path("absent.log"));
  EXPECT_FALSE(fs::exists(Path("old.log")));
  EXPECT_TRUE(fs::is_directory(Path("folder.log")));
}

TEST_F(LogFileTest, LinksAreNotFollowed) {
  fs::create_directory(Path("elsewhere"));
  fs::create_directory(Path("logs"));
  const std::wstring elsewhere = (root_ / "elsewhere").wstring();
  const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW((root_ / "linked").wstring().c_str(), elsewhere.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged) ||
      !CreateSymbolicLinkW((root_ / "logs" / "2026-03-05.log").wstring().c_str(),
                           (root_ / "elsewhere" / "target.log").wstring().c_str(), unprivileged)) {
    GTEST_SKIP() << "no symbolic links here: " << GetLastError();
  }
  std::ofstream(Path("elsewhere\\target.log")) << "kept";
  const auto line = [] { return std::string("line\r\n"); };
  EXPECT_FALSE(AppendToLogFile(Path("linked"), "2026-03-05.log", line));
  // Refused on Windows; Wine opens the link as a file of its own. The target is never written.
  AppendToLogFile(Path("logs"), "2026-03-05.log", line);
  EXPECT_EQ(Read(Path("elsewhere\\target.log")), "kept");
  EXPECT_FALSE(fs::exists(Path("elsewhere\\2026-03-05.log")));
}

}  // namespace
}  // namespace halcyra
