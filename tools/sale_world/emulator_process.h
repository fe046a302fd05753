#pragma once
// The gateway emulator as a child process: free loopback ports, its state in a folder of the
// caller's or a temporary one of its own, ready once its ready record is there, and stopped
// whichever way its owner ends (destructor, a failed start, or this process dying without
// unwinding).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/sale_world/child_process.h"
#include "tools/sale_world/temporary_folder.h"

namespace sale_world {

struct EmulatorLaunch {
  // Options after the program name; --state-dir is added (folder/state).
  std::vector<std::string> args;
  // Where its state and its output (stdout.txt, stderr.txt) go; empty: a temporary folder removed
  // with the object. A failed start throws with that output.
  std::filesystem::path folder;
  // The gateway-emulator program.
  std::string program;
  // Generous: a loaded 2-core machine may take long to start a process and make its key.
  std::chrono::seconds readyWait{120};
};

class EmulatorProcess {
 public:
  explicit EmulatorProcess(EmulatorLaunch launch);
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  // The emulator's ready record: ports, origins, the gateway key and the environment for clients.
  const nlohmann::json& ready() const { return ready_; }
  int https_port() const { return ready_["https_port"].get<int>(); }
  int http_port() const { return ready_["http_port"].get<int>(); }
  const std::filesystem::path& folder() const { return folder_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  // Reaps the child when it has exited.
  bool Alive();
  // SIGTERM, then SIGKILL when it does not end within a few seconds; idempotent.
  void Stop();

 private:
  // Throws with the emulator's words when it ends or the wait runs out first.
  void WaitReady(std::chrono::seconds limit);
  std::string Output() const;

  std::optional<TemporaryFolder> own_folder_;
  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> process_;
  nlohmann::json ready_;
};

}  // namespace sale_world
