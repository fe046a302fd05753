#include "driver/host/debug_log_folders.h"

#include <cstdlib>
#include <utility>

#include "driver/host/debug_log.h"
#include "driver/host/debug_log_file.h"
#include "driver/support/folders.h"

namespace halcyra {
namespace {

// The variable that moves every data folder (tests, portable installations).
std::string DataRootSetting() {
  const char* value = std::getenv(kDataRootVariable);
  return value != nullptr ? value : "";
}

}  // namespace

TDebugLogFolders::TDebugLogFolders(Prepare prepare) : prepare_(std::move(prepare)) {}

std::string TDebugLogFolders::Folder(int32_t day) {
  std::lock_guard guard(lock_);
  std::string root = DataRootSetting();
  if (!prepared_ || day != day_ || root != root_) {
    prepared_ = false;
    std::string folder = TDebugLog::DebugLogFolder();
    prepare_(folder);
    folder_ = std::move(folder);
    root_ = std::move(root);
    day_ = day;
    prepared_ = true;
  }
  return folder_;
}

void TDebugLogFolders::Forget() {
  std::lock_guard guard(lock_);
  prepared_ = false;
}

TDebugLogFolders& TDebugLogFolders::Process() {
  // Never destroyed: objects of other modules may write lines while the process ends.
  static auto* folders = new TDebugLogFolders(PrepareDebugLogFolder);
  return *folders;
}

}  // namespace halcyra
