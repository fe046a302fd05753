// The named locks and the window-class board of the modules of one process, on the platform's
// own objects; a second process shows what is and what is not shared.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "driver/log/process_board.h"

namespace halcyra {
namespace {

// Runs the probe with `arguments`; its exit code, and its output in `output` when given.
DWORD RunProbe(const std::string& arguments, std::string* output = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 1000;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string command = "\"" BOARD_PROBE "\" " + arguments;
  const BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return 1001;
  }
  std::string text;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1002;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (output) *output = text;
  return code;
}

TEST(Board, FirstOwnerKeepsTheNameUntilTheLastHandleCloses) {
  const std::string name = TMutexNamer::GetMutexForThisInstance("_halcyra.test.lock");
  {
    TMutex first(name, true);
    TMutex second(name, true);
    EXPECT_TRUE(first.Owner());
    EXPECT_FALSE(first.AlreadyExists());
    EXPECT_FALSE(second.Owner());
    EXPECT_TRUE(second.AlreadyExists());
    EXPECT_TRUE(second.Usable());
    EXPECT_EQ(second.ToString(), "Mutex: [" + name + "] Owner: False AlreadyExists: True");
  }
  TMutex third(name, true);
  EXPECT_TRUE(third.Owner());
  EXPECT_EQ(third.ToString(), "Mutex: [" + name + "] Owner: True AlreadyExists: False");
}

TEST(Board, LockLeftByAnEndedThreadIsTakenOver) {
  const std::string name = TMutexNamer::GetMutexForThisInstance("_halcyra.test.abandoned");
  TMutex mine(name, false);
  std::thread([&name] {
    TMutex holder(name, false);
    holder.Wait();
    // Ends holding the lock; the handle stays open until the object goes.
  }).join();
  mine.Wait();  // abandoned: returns, and the lock is ours
  std::thread([&name] {
    // Held by this process's main thread now: another thread cannot have it.
    HANDLE same = OpenMutexA(SYNCHRONIZE, FALSE, BoardObjectName(name, 0).c_str());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(WaitForSingleObject(same, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(same);
  }).join();
  mine.Release();
}

TEST(Board, AnotherProcessSeesTheLockByName) {
  const std::string name = "_halcyra.test.shared_" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(RunProbe("exists " + name), 0u);
  TMutex lock(name, true);
  ASSERT_TRUE(lock.Owner());
  EXPECT_EQ(RunProbe("exists " + name), 1u);
}

TEST(Board, LockAProcessEndedHoldingIsTakenOver) {
  const std::string name = "_halcyra.test.dead_" + std::to_string(GetCurrentProcessId());
  TMutex lock(name, false);
  std::string output;
  ASSERT_EQ(RunProbe("hold " + name, &output), 0u);
  EXPECT_EQ(output, "held\r\n");
  HANDLE raw = OpenMutexA(SYNCHRONIZE, FALSE, BoardObjectName(name, 0).c_str());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(WaitForSingleObject(raw, 0), static_cast<DWORD>(WAIT_ABANDONED));
  ReleaseMutex(raw);
  CloseHandle(raw);
  lock.Wait();  // does not hang
  lock.Release();
}

TEST(Board, NamesCarryTheUserInTheSessionsNamespace) {
  EXPECT_TRUE(std::regex_match(BoardObjectName("lock_00ABCD", 0), std::regex(R"(Local\\lock_00ABCD_S-1-[0-9-]+)")));
  EXPECT_EQ(BoardObjectName("lock_00ABCD", 2), BoardObjectName("lock_00ABCD", 0) + ".2");
}

TEST(Board, NameTakenByAnotherObjectMovesTheLockToTheNextOne) {
  const std::string name = TMutexNamer::GetMutexForThisInstance("_halcyra.test.planted");
  // An object of another kind under the lock's first name: the name cannot be a mutex.
  HANDLE planted = CreateEventA(nullptr, TRUE, FALSE, BoardObjectName(name, 0).c_str());
  ASSERT_NE(planted, nullptr);
  {
    TMutex first(name, true);
    TMutex second(name, true);
    EXPECT_TRUE(first.Usable());
    EXPECT_TRUE(first.Owner());
    EXPECT_TRUE(second.AlreadyExists());
    HANDLE moved = OpenMutexA(SYNCHRONIZE, FALSE, BoardObjectName(name, 1).c_str());
    EXPECT_NE(moved, nullptr);
    if (moved) CloseHandle(moved);
  }
  CloseHandle(planted);
}

TEST(Board, PublishedRecordIsReadBackReplacedAndWithdrawn) {
  EXPECT_FALSE(ReadFolderRecord());
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("C:\\logs\\one.log")));
  const auto record = ReadFolderRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(FolderRecordText(*record), "C:\\logs\\one.log");
  // The board is a window class of this process: another process sees none.
  EXPECT_EQ(RunProbe("record"), 0u);
  // Published again without a withdrawal in between (a host that stopped without it).
  ASSERT_TRUE(PublishFolderRecord(MakeFolderRecord("C:\\logs\\two.log")));
  EXPECT_EQ(FolderRecordText(*ReadFolderRecord()), "C:\\logs\\two.log");
  WithdrawFolderRecord();
  EXPECT_FALSE(ReadFolderRecord());
}

TEST(Board, ClassPointingOutsideAnyModuleIsIgnored) {
  // Anything in the process may register the name; a pointer into the heap is not a record.
  auto planted = std::make_unique<char[]>(kFolderRecordSize);
  std::snprintf(planted.get(), kFolderRecordSize, "C:\\planted.log");
  WNDCLASSA board{};
  board.style = CS_GLOBALCLASS;
  board.lpfnWndProc = reinterpret_cast<WNDPROC>(planted.get());
  board.hInstance = GetModuleHandleA(nullptr);
  board.lpszClassName = kFolderRecordBase;
  ASSERT_NE(RegisterClassA(&board), 0);
  EXPECT_FALSE(ReadFolderRecord());
  UnregisterClassA(kFolderRecordBase, GetModuleHandleA(nullptr));
}

}  // namespace
}  // namespace halcyra
