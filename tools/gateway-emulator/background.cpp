#include "tools/gateway-emulator/background.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace halcyra::emulator {
namespace {

void OntoNull(int fd) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, fd);
  ::close(null);
}

void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

int ChildStatus(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1;
}

int RunChild(int ready_fd, const std::function<int(const ReadyReport&)>& work) {
  ::setsid();
  OntoNull(STDIN_FILENO);
  OntoNull(STDOUT_FILENO);  // the caller's $(...) ends when the ready text is handed over
  bool reported = false;
  const ReadyReport report = [&](const std::string& text) {
    if (reported) return;
    reported = true;
    WriteAll(ready_fd, text);
    ::close(ready_fd);
    OntoNull(STDERR_FILENO);
  };
  const int status = work(report);
  if (!reported) ::close(ready_fd);
  return status;
}

}  // namespace

int RunInBackground(const std::function<int(const ReadyReport& report)>& work) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    std::cerr << "gateway-emulator: cannot make a pipe\n";
    return 1;
  }
  std::cout.flush();
  const pid_t child = ::fork();
  if (child < 0) {
    std::cerr << "gateway-emulator: cannot start in the background\n";
    return 1;
  }
  if (child == 0) {
    ::close(ends[0]);
    return RunChild(ends[1], work);
  }
  ::close(ends[1]);
  const std::string text = ReadAll(ends[0]);
  ::close(ends[0]);
  if (text.empty()) return ChildStatus(child);
  std::cout << text << std::flush;
  return 0;
}

}  // namespace halcyra::emulator
