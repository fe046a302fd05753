/*
 * Answers the tests' questions about the system with POSIX calls and /proc, independently of the
 * driver code whose results are compared with them. The functions keep no state of their own, but
 * SetVariable changes the environment of the whole process.
 */
#include "tests/support/platform_fixture.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace halcyra::test {

namespace fs = std::filesystem;

fs::path MakeTempFolder() {
  // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
  // holds the real name.
  std::string pattern = (fs::temp_directory_path() / "halcyra-support-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::optional<std::string> VariableValue(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

bool MakeSymbolicLink(const fs::path& target, const fs::path& at) {
  // The error_code overload turns a refused link into false instead of an exception.
  std::error_code failed;
  fs::create_symlink(target, at, failed);
  return !failed;
}

bool MakeHardLink(const fs::path& target, const fs::path& at) {
  std::error_code failed;
  fs::create_hard_link(target, at, failed);
  return !failed;
}

int MissingFolderError() { return ENOENT; }

SystemNames ProcessSystemNames() {
  SystemNames names;
  utsname system{};
  if (::uname(&system) == 0) names.computer = system.nodename;
  const passwd* account = ::getpwuid(::geteuid());
  // An account without a passwd entry is named by its number.
  names.user = account ? std::string(account->pw_name) : std::to_string(::geteuid());
  // The audit session of the login; a process outside any (a service, a container) has 9999.
  uint64_t audit = 0xFFFFFFFF;
  std::ifstream("/proc/self/sessionid") >> audit;
  // The starting value survives when the file cannot be opened, so a missing file and an unset
  // session both give 9999, while a session of 7 stays 7.
  names.session = audit >= 0xFFFFFFFF ? 9999u : static_cast<uint32_t>(audit);
  return names;
}

std::string ExecutablePath() { return fs::canonical("/proc/self/exe").string(); }

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

std::string NativePath(const std::string& utf8) { return utf8; }

std::string InSystemCodePage(const std::string& utf8) { return utf8; }

}  // namespace halcyra::test
