#include "driver/support/file_lock.h"

#include <thread>

namespace halcyra {
namespace {

// Often enough that a waiting host follows the holder closely, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kRetryPause{25};

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout,
                   const std::function<void()>& whileWaiting) {
  handle_ = OpenLockFile(path, error_);
  if (handle_ == kNoLockFile) return;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (TryLockFile(handle_, error_)) {
      outcome_ = Outcome::locked;
      return;
    }
    if (error_ != 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome_ = Outcome::timedOut;
      break;
    }
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(kRetryPause);
  }
  CloseLockFile(handle_);
  handle_ = kNoLockFile;
}

FileLock::~FileLock() {
  if (handle_ != kNoLockFile) CloseLockFile(handle_);
}

}  // namespace halcyra
