#include "tests/support/running_emulator.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: a loaded 2-core machine may take long to start a process and make its key.
constexpr auto kReadyWait = 120s;
constexpr auto kStopWait = 5s;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// fork + exec rather than posix_spawn: the child must ask for SIGTERM when its parent dies, so a
// test process killed by a crash or time-out leaves no emulator behind. Only async-signal-safe
// calls between fork and exec; everything is prepared before.
pid_t Start(std::vector<std::string> args, const fs::path& stdout_file) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int out = ::open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) throw std::runtime_error("cannot create " + stdout_file.string());
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the parent died before prctl took effect
    ::dup2(out, STDOUT_FILENO);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(out);
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

}  // namespace

std::string EmulatorProgram() { return HALCYRA_GATEWAY_EMULATOR; }

RunningEmulator::RunningEmulator(EmulatorLaunch launch) {
  if (launch.folder.empty()) {
    own_folder_.emplace();
    folder_ = own_folder_->path();
  } else {
    folder_ = launch.folder;
  }
  fs::create_directories(folder_);
  const fs::path state = folder_ / "state";
  const fs::path ready_file = state / "ready.json";
  std::error_code ignored;
  fs::remove(ready_file, ignored);  // a stale one from an earlier run in the same folder

  std::vector<std::string> args = {launch.program.empty() ? EmulatorProgram() : launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  args.insert(args.end(), {"--state-dir", state.string()});
  pid_ = Start(std::move(args), folder_ / "stdout.txt");

  // The ready file is written whole (renamed into place) once both ports listen.
  const auto deadline = std::chrono::steady_clock::now() + kReadyWait;
  while (ready_.is_null()) {
    if (fs::exists(ready_file)) {
      ready_ = nlohmann::json::parse(ReadWhole(ready_file), nullptr, false);
      if (ready_.is_discarded()) ready_ = nullptr;
    }
    if (ready_.is_null()) {
      if (!Alive() || std::chrono::steady_clock::now() > deadline) {
        Stop();
        throw std::runtime_error("the gateway emulator did not get ready: " + ReadWhole(folder_ / "stdout.txt"));
      }
      std::this_thread::sleep_for(20ms);
    }
  }
}

RunningEmulator::~RunningEmulator() { Stop(); }

bool RunningEmulator::Alive() {
  int status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // reaped: never signal it again
  return pid_ > 0;
}

void RunningEmulator::Stop() {
  if (!Alive()) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  while (Alive() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  if (Alive()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

ControlAnswer RunningEmulator::Control(const std::string& method, const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", http_port());
  client.set_connection_timeout(20, 0);
  client.set_read_timeout(20, 0);
  httplib::Result result = method == "POST"  ? client.Post(path.c_str(), body, "text/plain")
                           : method == "PUT" ? client.Put(path.c_str(), body, "application/xml")
                                             : client.Get(path.c_str());
  ControlAnswer answer;
  if (!result) {
    answer.error = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.body = result->body;
  return answer;
}

void RunningEmulator::Fault(const std::string& fault_text) {
  const ControlAnswer answer = Control("POST", "/control/fault", fault_text);
  if (answer.status != 200) throw std::runtime_error("fault " + fault_text + " refused: " + answer.error + answer.body);
}

void RunningEmulator::Clear() {
  const ControlAnswer answer = Control("POST", "/control/clear");
  if (answer.status != 200) throw std::runtime_error("cannot clear the faults: " + answer.error + answer.body);
}

}  // namespace halcyra::test
