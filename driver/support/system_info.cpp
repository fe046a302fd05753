/*
 * Answers who and where the process is from POSIX calls and the Linux proc file system. The host
 * name is kept after the first success, while the account and session are asked for again on each
 * call. Only the host name reports failure by throwing; the other two fall back to a substitute
 * value.
 */
#include "driver/support/system_info.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

namespace halcyra {
namespace {

constexpr uint32_t kNoAuditSession = 0xFFFFFFFF;  // the kernel's "unset"

std::string ReadComputerName() {
  struct utsname names {};
  if (::uname(&names) != 0) throw std::system_error(errno, std::generic_category(), "cannot read the computer name");
  return names.nodename;
}

}  // namespace

std::string ComputerName() {
  // If the first read throws, the static stays uninitialised and the next call tries again.
  static const std::string name = ReadComputerName();
  return name;
}

std::string UserName() {
  const uid_t uid = ::geteuid();
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit: the buffer doubles from 1024 up to 1048576 bytes, after
    // which the numeric id is used.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A missing account shows as error 0 with a null found. The name points into buffer, so it is
    // copied into the returned string before buffer goes.
    if (error == 0 && found != nullptr && found->pw_name != nullptr) return found->pw_name;
    return std::to_string(uid);
  }
}

uint32_t SessionNumber() {
  std::ifstream in("/proc/self/sessionid");
  uint64_t session = 0;
  // Reading into 64 bits lets one comparison reject both the unset value and numbers too large for
  // the result.
  if (!(in >> session) || session >= kNoAuditSession) return kUnknownSession;
  return static_cast<uint32_t>(session);
}

}  // namespace halcyra
