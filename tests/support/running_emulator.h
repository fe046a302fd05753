#pragma once
// The gateway emulator as a child process for tests and benchmarks: free loopback ports, its
// state in a folder of the caller's or a temporary one of its own, ready once its ready file is
// there, and stopped whichever way the test ends (destructor, a failed start, or the test process
// dying without unwinding).
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"

namespace halcyra::test {

// The built gateway-emulator program.
std::string EmulatorProgram();

struct EmulatorLaunch {
  // Options after the program name; --state-dir is added (folder/state).
  std::vector<std::string> args;
  // Where its state and standard output go; empty: a temporary folder removed with the object.
  std::filesystem::path folder;
  // Empty: EmulatorProgram().
  std::string program;
};

struct ControlAnswer {
  int status = -1;    // -1: no HTTP answer at all
  std::string error;  // the client's error when there was none
  std::string body;
};

class RunningEmulator {
 public:
  explicit RunningEmulator(EmulatorLaunch launch);
  ~RunningEmulator();
  RunningEmulator(const RunningEmulator&) = delete;
  RunningEmulator& operator=(const RunningEmulator&) = delete;

  const nlohmann::json& ready() const { return ready_; }
  int https_port() const { return ready_["https_port"].get<int>(); }
  int http_port() const { return ready_["http_port"].get<int>(); }
  const std::filesystem::path& folder() const { return folder_; }
  pid_t pid() const { return pid_; }
  // Reaps the child when it has exited.
  bool Alive();
  // SIGTERM, then SIGKILL when it does not end within a few seconds; idempotent.
  void Stop();

  // The control interface on the plain-HTTP port.
  ControlAnswer Control(const std::string& method, const std::string& path, const std::string& body = "");
  void Fault(const std::string& fault_text);  // throws when refused
  void Clear();

 private:
  std::optional<TempFolder> own_folder_;
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  nlohmann::json ready_;
};

}  // namespace halcyra::test
