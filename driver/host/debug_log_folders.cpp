#include "driver/host/debug_log_folders.h"

#include <utility>

#include "driver/host/debug_log.h"
#include "driver/host/debug_log_file.h"
#include "driver/support/folders.h"

namespace halcyra {
TDebugLogFolders::TDebugLogFolders(Prepare prepare) : prepare_(std::move(prepare)) {}

std::shared_ptr<const TPreparedFolder> TDebugLogFolders::Folder(int32_t day) {
  std::lock_guard guard(lock_);
  // Read as the folder lookup reads it: otherwise a root moved through the platform's own
  // environment block would keep the last root's folder.
  if (folder_ == nullptr || day != day_ || !IsDataRootSetting(root_)) {
    folder_ = nullptr;
    std::string root = DataRootSetting();
    auto prepared = std::make_shared<TPreparedFolder>();
    prepared->path = TDebugLog::DebugLogFolder();
    prepare_(prepared->path);
    OpenDebugLogFolder(prepared->path, prepared->folder);
    folder_ = std::move(prepared);
    root_ = std::move(root);
    day_ = day;
  }
  return folder_;
}

void TDebugLogFolders::Forget() {
  std::lock_guard guard(lock_);
  folder_ = nullptr;
}

namespace {

// Not a static object: objects of other modules may write lines while the process ends, after
// the module's statics are gone. It goes only with ReleaseProcess.
std::mutex gProcessLock;
TDebugLogFolders* gProcessFolders = nullptr;

}  // namespace

TDebugLogFolders& TDebugLogFolders::Process() {
  std::lock_guard guard(gProcessLock);
  if (gProcessFolders == nullptr) gProcessFolders = new TDebugLogFolders(PrepareDebugLogFolder);
  return *gProcessFolders;
}

void TDebugLogFolders::ReleaseProcess() {
  std::lock_guard guard(gProcessLock);
  delete gProcessFolders;
  gProcessFolders = nullptr;
}

}  // namespace halcyra
