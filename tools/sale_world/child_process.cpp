#include "tools/sale_world/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace sale_world {
namespace {

// Descriptors opened before fork, closed in the parent once the child has its copies.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenOutput(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
  return fd;
}

// This process's environment with the launch's variables laid over it.
std::vector<std::string> ChildEnvironment(const ChildLaunch& launch) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [extra, value] : launch.environment) replaced = replaced || extra == name;
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [name, value] : launch.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

// fork + exec rather than posix_spawn: the child must ask for SIGTERM when its parent dies. Only
// async-signal-safe calls between fork and exec; everything is prepared before.
ChildProcess::ChildProcess(ChildLaunch launch) {
  std::vector<std::string> environment = ChildEnvironment(launch);
  std::vector<char*> argv = Pointers(launch.args);
  std::vector<char*> envp = Pointers(environment);
  const Descriptor out(OpenOutput(launch.output));
  const Descriptor err(launch.errors.empty() ? -1 : OpenOutput(launch.errors));
  const Descriptor none(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the parent died before prctl took effect
    ::dup2(out.get(), STDOUT_FILENO);
    ::dup2(err.get() >= 0 ? err.get() : out.get(), STDERR_FILENO);
    if (none.get() >= 0) ::dup2(none.get(), STDIN_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Alive() {
  if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;  // reaped: never signal it again
  return pid_ > 0;
}

void ChildProcess::Stop(std::chrono::milliseconds patience) {
  if (!Alive()) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (Alive() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (Alive()) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

int ChildProcess::Wait() {
  if (pid_ > 0) {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
  }
  return ExitStatus(status_);
}

int RunToEnd(ChildLaunch launch) {
  ChildProcess child(std::move(launch));
  return child.Wait();
}

}  // namespace sale_world
