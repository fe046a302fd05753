#include "tools/sale_world/emulator_process.h"

#include <stdexcept>
#include <system_error>
#include <thread>

#include "tools/sale_world/file_text.h"

namespace sale_world {

namespace fs = std::filesystem;

EmulatorProcess::EmulatorProcess(EmulatorLaunch launch) {
  if (launch.folder.empty()) {
    own_folder_.emplace("gateway-emulator");
    folder_ = own_folder_->path();
  } else {
    folder_ = launch.folder;
  }
  fs::create_directories(folder_);
  const fs::path state = folder_ / "state";
  std::error_code ignored;
  fs::remove(state / "ready.json", ignored);  // a stale one from an earlier run in the same folder

  std::vector<std::string> args = {launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  args.insert(args.end(), {"--state-dir", state.string()});
  process_ = std::make_unique<ChildProcess>(
      ChildLaunch{.args = std::move(args), .output = folder_ / "stdout.txt", .errors = folder_ / "stderr.txt"});
  WaitReady(launch.readyWait);
}

EmulatorProcess::~EmulatorProcess() { Stop(); }

// The ready record is written whole (renamed into place) once both ports listen.
void EmulatorProcess::WaitReady(std::chrono::seconds limit) {
  const fs::path file = folder_ / "state" / "ready.json";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ready_.is_null()) {
    if (fs::exists(file)) {
      ready_ = nlohmann::json::parse(FileBytes(file), nullptr, false);
      if (ready_.is_discarded()) ready_ = nullptr;
    }
    if (!ready_.is_null()) return;
    if (!Alive() || std::chrono::steady_clock::now() > deadline) {
      Stop();
      throw std::runtime_error("the gateway emulator did not get ready: " + Output());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string EmulatorProcess::Output() const {
  return FileBytes(folder_ / "stderr.txt") + FileBytes(folder_ / "stdout.txt");
}

bool EmulatorProcess::Alive() { return process_ && process_->Alive(); }

void EmulatorProcess::Stop() {
  if (process_) process_->Stop();
}

}  // namespace sale_world
