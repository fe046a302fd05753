#pragma once
// A program run as a child of this process: its input empty, its output in a file, and its life
// tied to ours (the kernel sends it SIGTERM when this process dies, so a crash or a killed test
// leaves no child behind).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sale_world {

struct ChildLaunch {
  // The program's path first, then its arguments.
  std::vector<std::string> args;
  // Where its standard output and error go (the same file when `errors` is empty).
  std::filesystem::path output;
  std::filesystem::path errors;
  // Variables the child alone sees, besides this process's environment.
  std::vector<std::pair<std::string, std::string>> environment;
};

class ChildProcess {
 public:
  explicit ChildProcess(ChildLaunch launch);
  // Stops it when it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reaps the child when it has ended.
  bool Alive();
  // SIGTERM, then SIGKILL when it does not end within `patience`; idempotent.
  void Stop(std::chrono::milliseconds patience = std::chrono::seconds(5));
  // Waits for its end: its exit status, or 128 + the signal that ended it.
  int Wait();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Runs a program to its end: its exit status, or 128 + the signal that ended it.
int RunToEnd(ChildLaunch launch);

}  // namespace sale_world
