#pragma once
// What the support and log tests ask of the platform, so that one test source runs in the Linux
// suite and, built for Windows, under Wine: temporary folders, environment variables, links,
// the system's error codes and names as the system itself gives them. platform_fixture.cpp
// answers with POSIX, platform_fixture_win.cpp with the Windows API.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace halcyra::test {

// A fresh, empty folder below the temporary folder.
std::filesystem::path MakeTempFolder();
// The driver's UTF-8 text of a path (a plain string() is the system's narrow encoding).
inline std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> VariableValue(const std::string& name);
// Sets `name` to `value`, or removes it when `value` is nullopt.
void SetVariable(const std::string& name, const std::optional<std::string>& value);

// Links at `at`; false where the system makes none (Wine answers success and makes nothing).
bool MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& at);
bool MakeHardLink(const std::filesystem::path& target, const std::filesystem::path& at);

// The system's code for a path whose folder does not exist.
int MissingFolderError();

// The names the system gives this process: its machine, its account, its login session.
struct SystemNames {
  std::string computer;
  std::string user;
  uint32_t session = 0;
};
SystemNames ProcessSystemNames();

// The running program's file, its real path.
std::string ExecutablePath();
// This process's identifier.
uint32_t ProcessId();

// A path as the system writes it (Windows: with backslashes).
std::string NativePath(const std::string& utf8);
// A text as the platform's logs hold it: UTF-8 on Linux, the ANSI code page on Windows.
std::string InSystemCodePage(const std::string& utf8);

}  // namespace halcyra::test
